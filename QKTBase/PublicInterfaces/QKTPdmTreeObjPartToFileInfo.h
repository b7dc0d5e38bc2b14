// At an object pattern of a PDM tree: the related objects of the file classes are the CATIA
// files of the given type of a part of the part classes (element "pdmTreeObjPartToFileInfo").
#ifndef QKTPdmTreeObjPartToFileInfo_h
#define QKTPdmTreeObjPartToFileInfo_h

#include "CATListOfCATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class QKTPdmTreeObjPartToFileInfo : public QKTSchemaElementBase {
 public:
  QKTPdmTreeObjPartToFileInfo();
  QKTPdmTreeObjPartToFileInfo(const QKTPdmTreeObjPartToFileInfo& iOther) = default;
  QKTPdmTreeObjPartToFileInfo& operator=(const QKTPdmTreeObjPartToFileInfo& iOther) = default;
  ~QKTPdmTreeObjPartToFileInfo() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;
  HRESULT ToXmlString(CATUnicodeString* pusXmlString) override;
  // The info on one line, for the trace.
  virtual HRESULT ToString(CATUnicodeString* pusString);

  const CATUnicodeString& GetFileType() const { return m_usFileType; }
  const CATUnicodeString& GetPartClassString() const { return m_usPartClass; }
  const CATUnicodeString& GetFileClassString() const { return m_usFileClass; }
  // Copies of the class texts split at "|" (split on first use and kept).
  HRESULT GetPartClassNames(CATListValCATUnicodeString* pPartClassNames);
  HRESULT GetFileClassNames(CATListValCATUnicodeString* pFileClassNames);

  static QKTSchemaElementBase* CreateObject();

 private:
  CATListValCATUnicodeString m_PartClassNames;
  CATListValCATUnicodeString m_FileClassNames;
  CATUnicodeString m_usFileType;
  CATUnicodeString m_usPartClass;
  CATUnicodeString m_usFileClass;
};

CATLISTP_DECLARE(QKTPdmTreeObjPartToFileInfo)

#endif
