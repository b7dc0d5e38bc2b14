// Expands one schema relation below a rep node of a PDM window, one level ("expand") or all the
// levels the server returns ("multiExpand"), merges the answer into the PDM graph, rebuilds the
// rep tree below the node and, when the relation asks for it, lists the objects found through
// the result-list hook (QKTExpandSeam). The server work runs as the command's progress task.
//
// The node expanded: the start node given to the creator; else the expand source rep node that
// the query dialog stored (taken and cleared when the command is made, so it serves one command
// and never outlives it); else the single rep node selected in a PDM window.
#ifndef QKTExpandCmd_h
#define QKTExpandCmd_h

#include <memory>

#include "CATListOfCATBaseUnknown.h"
#include "QKTCmd.h"
#include "QKTICommunicationServices.h"
#include "QKTIRepNode.h"

class CATIProgressTaskUI;
class CATString;
class QKTExpDlgRelExpandInfo;

class QKTExpandCmd : public QKTCmd {
  CATDeclareClass
 public:
  // From a header: the header owns the expand information and outlives the command. With
  // ibStart the command asks the host for its activation.
  QKTExpandCmd(QKTExpDlgRelExpandInfo* ipExpandInfo, const unsigned char& ibStart);
  // With an explicit start node; the command keeps its own copy of the expand information.
  QKTExpandCmd(const QKTExpDlgRelExpandInfo& iExpandInfo, const QKTIRepNode_var& ispStartRepNode,
               const unsigned char& ibStart);
  ~QKTExpandCmd() override;
  QKTExpandCmd(const QKTExpandCmd&) = delete;
  QKTExpandCmd& operator=(const QKTExpandCmd&) = delete;

  HRESULT Execute() override;

  // The progress task (CATIProgressTask through the class's own TIE): the expand or
  // multi-expand of the start node; its catalog and icon.
  HRESULT PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void* ipUserData);
  HRESULT GetCatalogName(CATString* oCatalogName);
  HRESULT GetIcon(CATString* oIconName);

  // The relation's class, relationship name, direction text, expected object class (only
  // for a right-to-left expand: the relation's first left object) and info. Null outs are
  // not written.
  HRESULT GetRelationInfo(QKTExpDlgRelExpandInfo* pExpandInfo, CATUnicodeString* pusRelationClass,
                          CATUnicodeString* pusRelationship, CATUnicodeString* pusDirection,
                          CATUnicodeString* pusExpectedObjectClass, CATUnicodeString* pusRelationInfo);
  HRESULT ExpandRelationOnNode(const QKTIRepNode_var& spIRepNode, QKTExpDlgRelExpandInfo* pExpandInfo);
  HRESULT MultiExpandRelationOnNode(const QKTIRepNode_var& spIRepNode, QKTExpDlgRelExpandInfo* pExpandInfo);

  // The node this run expands: the explicit start node, the stored source node taken at
  // construction, else the selected rep node; empty when there is none.
  HRESULT GetStartRepNode(QKTIRepNode_var* pspIRepNode);

 private:
  HRESULT RunExpand(const unsigned char& ibMulti, const QKTIRepNode_var& spIRepNode, QKTExpDlgRelExpandInfo* pExpandInfo);
  HRESULT ShowResultInListView();
  // Runs the command's progress task on a new task controller.
  HRESULT RunTask();

  std::unique_ptr<QKTExpDlgRelExpandInfo> m_OwnExpandInfo;  // set by the explicit-start constructor
  QKTExpDlgRelExpandInfo* m_pExpandInfo = nullptr;          // the header's, or m_OwnExpandInfo
  QKTIRepNode_var m_spIRepNodeOnSelectedNode;
  QKTIRepNode_var m_spIRepNodeOnStartNode;   // explicit, or the stored source node
  QKTICommunicationServices_var m_spICommunicationServicesOnComm;
  CATListValCATBaseUnknown_var m_NewRelationRepNodes;
  CATListValCATBaseUnknown_var m_NewObjectRepNodes;
};

#endif
