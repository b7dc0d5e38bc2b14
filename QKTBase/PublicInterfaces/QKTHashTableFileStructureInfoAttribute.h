// Keyed-table entry describing one CATIA file: its name, the product nodes and the rep nodes
// that show it.
#ifndef QKTHashTableFileStructureInfoAttribute_h
#define QKTHashTableFileStructureInfoAttribute_h

#include "CATDataType.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTHashTableAttribute.h"

class QKTHashTableFileStructureInfoAttribute : public QKTHashTableAttribute {
 public:
  explicit QKTHashTableFileStructureInfoAttribute(const CATUnicodeString& iKey);
  QKTHashTableFileStructureInfoAttribute(const CATUnicodeString& iKey, const CATUnicodeString& iFileName);
  QKTHashTableFileStructureInfoAttribute(const QKTHashTableFileStructureInfoAttribute& iOther);
  QKTHashTableFileStructureInfoAttribute& operator=(const QKTHashTableFileStructureInfoAttribute& iOther);
  // Empties both handle lists, releasing every handle.
  ~QKTHashTableFileStructureInfoAttribute() override;

  void SetFilename(const CATUnicodeString& iFileName) { m_usFileName = iFileName; }
  // Appends a product handle (a CATIProduct); duplicates are not checked.
  void AddPsnNode(const CATBaseUnknown_var& ispProduct);
  // Appends a rep-node handle (a QKTIRepNode); duplicates are not checked.
  void AddRepNode(const CATBaseUnknown_var& ispRepNode);
  // Copies the file name and both lists out.
  HRESULT GetData(CATUnicodeString* pusFileName, CATListValCATBaseUnknown_var* pPsnNodeList,
                  CATListValCATBaseUnknown_var* pRepNodeList) const;
  // Trace line of the entry.
  void Print() const;

  static unsigned int Hash(QKTHashTableFileStructureInfoAttribute* pAttr);
  static int Compare(QKTHashTableFileStructureInfoAttribute* pAttr1, QKTHashTableFileStructureInfoAttribute* pAttr2);

 private:
  CATUnicodeString m_usFileName;
  CATListValCATBaseUnknown_var m_PsnNodes;
  CATListValCATBaseUnknown_var m_FileRepNodes;
};

CATHTAB_DECLARE_DERIVED(QKTHashTableFileStructureInfoAttribute, QKTHashTableAttribute)

#endif
