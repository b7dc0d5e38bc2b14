// The parts of one request grouped by the filtered-models PDM tree that says where their CATIA
// files are found: one QKTPartToFilePdmTreeInfo per tree, in order of the tree's first
// appearance. QKTPartToFileInfo writes the groups as the request fragment "partToFileInfo".
#ifndef QKTPartToFileInfo_h
#define QKTPartToFileInfo_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"

class QKTPdmTree;
class QKTIPdmObjNode_var;
class QKTIRepNode_var;

class QKTPartToFilePdmTreeInfo {
 public:
  explicit QKTPartToFilePdmTreeInfo(const CATUnicodeString& iusPdmTreeName = CATUnicodeString());
  QKTPartToFilePdmTreeInfo(const QKTPartToFilePdmTreeInfo& iOther) = default;
  QKTPartToFilePdmTreeInfo& operator=(const QKTPartToFilePdmTreeInfo& iOther) = default;
  virtual ~QKTPartToFilePdmTreeInfo();

  HRESULT GetPdmTreeName(CATUnicodeString* pusPdmTreeName) const;
  // The tree of that name in the current schema, resolved on the first call and kept (the
  // schema owns it). *ppPdmTree must be null on entry.
  HRESULT GetPdmTreePtr(QKTPdmTree** ppPdmTree);
  HRESULT AppendPdmObjNode(const QKTIPdmObjNode_var& spIPdmObjNode);
  HRESULT GetPdmObjNodes(CATListValCATBaseUnknown_var* pPdmObjNodes) const;
  HRESULT AppendRepNode(const QKTIRepNode_var& spIRepNode);
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pRepNodes) const;
  // <partToFilePdmTreeInfo pdmTreeName="..."> with an "o" element (key and class attribute) per
  // PDM object node and the tree's "pdmTree" element; rep nodes are not written.
  HRESULT ToXmlString(CATUnicodeString* pusXmlString);

  // Groups are equal when their tree names are equal.
  int operator==(const QKTPartToFilePdmTreeInfo& iOther) const;
  int operator!=(const QKTPartToFilePdmTreeInfo& iOther) const;

 private:
  CATUnicodeString m_usPdmTreeName;
  QKTPdmTree* m_pPdmTree;  // not owned
  CATListValCATBaseUnknown_var m_PdmObjNodes;
  CATListValCATBaseUnknown_var m_RepNodes;
};

CATLISTV_DECLARE(QKTPartToFilePdmTreeInfo)

class QKTPartToFileInfo {
 public:
  QKTPartToFileInfo();
  QKTPartToFileInfo(const QKTPartToFileInfo& iOther) = default;
  QKTPartToFileInfo& operator=(const QKTPartToFileInfo& iOther) = default;
  virtual ~QKTPartToFileInfo();

  // Adds the parts (all PDM object nodes or all rep nodes, as the first one is) to the groups
  // of their filtered-models trees; a part without a fitting tree is left out with a warning in
  // the information list. Groups already held keep their parts.
  HRESULT SetPartNodes(const CATListValCATBaseUnknown_var& PartNodes);
  HRESULT GetPartToFilePdmTreeInfoList(CATListValQKTPartToFilePdmTreeInfo* pPdmTreeInfos) const;
  // <partToFileInfo> with every group's element, no white space between elements.
  HRESULT ToXmlString(CATUnicodeString* pusXmlString);

 private:
  CATListValQKTPartToFilePdmTreeInfo m_PartToFilePdmTreeInfos;
};

#endif
