// The name of an attribute that holds an embedded object, with the names of the embedded
// object's attributes to write, in the order of addition (a name may occur more than once).
// Entries are equal when the name is not empty and both names are equal; an entry with an empty
// name equals no entry, itself included.
#ifndef QKTEmbObjInfo_h
#define QKTEmbObjInfo_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTEmbObjInfo {
 public:
  QKTEmbObjInfo() = default;
  QKTEmbObjInfo(const QKTEmbObjInfo& iOther) = default;
  QKTEmbObjInfo& operator=(const QKTEmbObjInfo& iOther) = default;
  ~QKTEmbObjInfo() = default;

  void SetEmbObjName(const CATUnicodeString& iusEmbObjName) { m_usEmbObjName = iusEmbObjName; }
  void AppendEmbObjAttr(const CATUnicodeString& iusEmbObjAttr) { m_ListOfEmbObjAttrs.Append(iusEmbObjAttr); }
  CATUnicodeString GetEmbObjName() const { return m_usEmbObjName; }
  CATListValCATUnicodeString GetEmbObjAttrList() const { return m_ListOfEmbObjAttrs; }

  int operator==(const QKTEmbObjInfo& iOther) const;
  int operator!=(const QKTEmbObjInfo& iOther) const;

  // With tracing on: "<name>:<count>", then "<position>.:<attribute>" per attribute name.
  void Print() const;

 private:
  CATUnicodeString m_usEmbObjName;
  CATListValCATUnicodeString m_ListOfEmbObjAttrs;
};

CATLISTV_DECLARE(QKTEmbObjInfo)

// Attribute names grouped by embedded object: one entry per non-empty object attribute name, in
// the order the names first appeared; an empty name makes an entry of its own at every call.
class QKTEmbObjInfoList {
 public:
  QKTEmbObjInfoList() = default;
  QKTEmbObjInfoList(const QKTEmbObjInfoList& iOther) = default;
  QKTEmbObjInfoList& operator=(const QKTEmbObjInfoList& iOther) = default;
  ~QKTEmbObjInfoList() = default;

  // Adds the embedded attribute to the entry of the object attribute (a new entry at the end
  // when there is none). Always succeeds.
  HRESULT AddInfo(const CATUnicodeString& iusEmbObjName, const CATUnicodeString& iusEmbObjAttr);
  // Replaces the list by a copy of the entries.
  HRESULT GetInfoList(CATListValQKTEmbObjInfo* pInfoList) const;
  // With tracing on: "QKTEmbObjInfoList::Print", then per entry "i:<position>" and its lines,
  // then two empty lines.
  void Print() const;

 private:
  CATListValQKTEmbObjInfo m_ListOfEmbObjInfos;
};

#endif
