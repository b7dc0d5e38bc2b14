// The record of one field of a schema-driven form: the widget that shows it, how the schema's
// form attribute configured it, the value it holds, its data source, and the in-arguments of
// the server methods (data-source methods of other fields, the form's OKAY method) that take
// its value.
//
// The record owns its texts and lists only. The parent frame, the widget, the data-source
// container, every object of the six pointer lists and the preceding form are borrowed: a copy
// shares them with its source, and the destructor frees none of them.
#ifndef QKTDialogElementContainer_h
#define QKTDialogElementContainer_h

#include <memory>

#include "CATBaseUnknown.h"
#include "CATCollec.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTInArg.h"

class CATDialog;
class CATDlgFrame;
class QKTDataSourceContainer;
class QKTInvokeMethodContainer;
class QKTOKAYContainer;
class QKTSchemaAttribute;
class QKTFormAttrListCont;

CATLISTP_DECLARE(QKTDataSourceContainer)
CATLISTP_DECLARE(QKTOKAYContainer)
CATLISTP_DECLARE(QKTInvokeMethodContainer)

// A link to the form container of a preceding form that goes null when that container is
// destroyed, so a later form never reads a dead one.
typedef std::weak_ptr<QKTFormAttrListCont*> QKTPreceedingFormLink;

class QKTDialogElementContainer : public CATBaseUnknown {
 public:
  QKTDialogElementContainer();
  QKTDialogElementContainer(const QKTDialogElementContainer& iOther);
  QKTDialogElementContainer& operator=(const QKTDialogElementContainer& iOther);
  ~QKTDialogElementContainer() override;

  // Records compare by attribute name only, exactly.
  int operator==(const QKTDialogElementContainer& iOther) const;
  int operator!=(const QKTDialogElementContainer& iOther) const;

  CATUnicodeString& GetWidgetType() { return m_usWidgetType; }
  void SetWidgetType(const CATUnicodeString& ius) { m_usWidgetType = ius; }
  CATUnicodeString& GetMode() { return m_usMode; }
  void SetMode(const CATUnicodeString& ius) { m_usMode = ius; }
  CATUnicodeString GetName() const { return m_usName; }
  void SetName(const CATUnicodeString& ius) { m_usName = ius; }
  CATUnicodeString& GetEmbeddedObjAttr() { return m_usEmbeddedObjAttr; }
  void SetEmbeddedObjAttr(const CATUnicodeString& ius) { m_usEmbeddedObjAttr = ius; }
  CATUnicodeString& GetEmbeddedAttribute() { return m_usEmbeddedAttribute; }
  void SetEmbeddedAttribute(const CATUnicodeString& ius) { m_usEmbeddedAttribute = ius; }
  CATUnicodeString& GetDisplayName() { return m_usDisplayName; }
  void SetDisplayName(const CATUnicodeString& ius) { m_usDisplayName = ius; }
  CATUnicodeString& GetEntryAllowed() { return m_usEntryAllowed; }
  void SetEntryAllowed(const CATUnicodeString& ius) { m_usEntryAllowed = ius; }
  CATUnicodeString& GetDataSourceName() { return m_usDataSourceName; }
  void SetDataSourceName(const CATUnicodeString& ius) { m_usDataSourceName = ius; }

  CATUnicodeString& GetValue() { return m_usValue; }
  CATListValCATUnicodeString& GetValueSet() { return m_ValueSet; }
  // The values column of a name-value list is the value set.
  CATListValCATUnicodeString& GetNameValueListValues() { return m_ValueSet; }
  void SetNameValueListValues(const CATListValCATUnicodeString& iList) { m_ValueSet = iList; }
  CATListValCATUnicodeString& GetNameValueListNames() { return m_NameValueListNames; }
  void SetNameValueListNames(const CATListValCATUnicodeString& iList) { m_NameValueListNames = iList; }
  CATListValCATUnicodeString& GetColumnTitles() { return m_ColumnTitles; }
  void SetColumnTitles(const CATListValCATUnicodeString& iList) { m_ColumnTitles = iList; }

  unsigned char IsSingleValue() const { return m_bIsSingleValue; }
  void SetIsSingleValue(unsigned char ib) { m_bIsSingleValue = ib; }
  unsigned char IsValueSet() const { return m_bIsValueSet; }
  void SetIsValueSet(unsigned char ib) { m_bIsValueSet = ib; }
  unsigned char IsNameValueList() const { return m_bIsNameValueList; }
  void SetIsNameValueList(unsigned char ib) { m_bIsNameValueList = ib; }
  unsigned char PointsToDataSource() const { return m_bPointsToDataSource; }
  void SetPointsToDataSource() { m_bPointsToDataSource = 1; }
  unsigned char PointsToOKAY() const { return m_bPointsToOKAY; }
  void SetPointsToOKAY() { m_bPointsToOKAY = 1; }

  int GetDialogLinePosition() const { return m_iDialogLinePosition; }
  void SetDialogLinePosition(int i) { m_iDialogLinePosition = i; }
  int GetVisibleLength() const { return m_iVisibleLength; }
  int GetAllowedLength() const { return m_iAllowedLength; }
  void SetVisibleAndAllowedLength(int iVisible, int iAllowed) {
    m_iVisibleLength = iVisible;
    m_iAllowedLength = iAllowed;
  }
  unsigned char GetRequired() const { return m_bRequired; }
  void SetRequired(unsigned char ib) { m_bRequired = ib; }
  unsigned char GetDisplayOnly() const { return m_bDisplayOnly; }
  void SetDisplayOnly(unsigned char ib) { m_bDisplayOnly = ib; }

  CATDlgFrame* GetParentFrame() const { return m_pParentFrame; }
  void SetParentFrame(CATDlgFrame* ip) { m_pParentFrame = ip; }
  CATDialog* GetDialogElement() const { return m_pDialogElement; }
  void SetDialogElement(CATDialog* ip) { m_pDialogElement = ip; }
  QKTDataSourceContainer* GetDataSourceContainer() const { return m_pDataSourceContainer; }
  // The record holds a reference: a field taken over from a preceding form keeps its data
  // source when that form is gone.
  void SetDataSourceContainer(QKTDataSourceContainer* ip);
  // The form container of the preceding form whose values feed this field.
  QKTFormAttrListCont* GetPreceedingForm() const;
  void SetPreceedingForm(const QKTPreceedingFormLink& iLink) { m_PreceedingForm = iLink; }

  void AppendNameOfDataSourcePointedTo(const CATUnicodeString& ius) { m_usListOfNamesOfDataSourcesPointedTo.Append(ius); }
  void AppendNameOfDataSourceInvokeMethodPointedTo(const CATUnicodeString& ius) {
    m_usListNamesOfDataSourceInvokeMethodsPointedTo.Append(ius);
  }
  void AppendNameOfDataSourceInArgPointedTo(const CATUnicodeString& ius) { m_usListOfNamesOfDataSourceInArgsPointedTo.Append(ius); }
  void AppendNameOfOKAYInvokeMethodPointedTo(const CATUnicodeString& ius) { m_usListOfNamesOfOKAYInvokeMethodsPointedTo.Append(ius); }
  void AppendNameOfOKAYInArgPointedTo(const CATUnicodeString& ius) { m_usListOfNamesOfOKAYInArgsPointedTo.Append(ius); }
  void AppendDataSourceContainerPointingTo(QKTDataSourceContainer* ip) { m_ListOfDataSourceContainersPointingTo.Append(ip); }
  void AppendDataSourceInvokeMethodPointingTo(QKTInvokeMethodContainer* ip) { m_ListOfDataSourceInvokeMethodsPointingTo.Append(ip); }
  void AppendDataSourceInArgPointingTo(QKTInArg* ip) { m_ListOfDataSourceInArgsPointingTo.Append(ip); }
  void AppendOKAYContainerPointingTo(QKTOKAYContainer* ip) { m_ListOfOKAYContainerPointingTo.Append(ip); }
  void AppendOKAYInvokeMethodPointingTo(QKTInvokeMethodContainer* ip) { m_ListOfOKAYInvokeMethodsPointingTo.Append(ip); }
  void AppendOKAYInArgPointingTo(QKTInArg* ip) { m_ListOfOKAYInArgsPointingTo.Append(ip); }

  int GetNumberOfDataSourcesPointedTo() const { return m_usListOfNamesOfDataSourcesPointedTo.Size(); }
  // The number of OKAY methods the field feeds.
  int GetNumberOfInvokeMethodPointers() const { return m_usListOfNamesOfOKAYInvokeMethodsPointedTo.Size(); }

  // Lookups by 1-based index; an index beyond the list or an empty entry is an internal error.
  HRESULT GetDataSourceContainerPointingTo(int Index, QKTDataSourceContainer** ppDataSourceContainerPointingTo);
  HRESULT GetDataSourceInvokeMethodPointingTo(int Index, QKTInvokeMethodContainer** ppDataSourceInvokeMethodPointingTo);
  HRESULT GetDataSourceInArgPointingTo(int Index, QKTInArg** ppDataSourceInArgPointingTo);
  HRESULT GetOKAYContainerPointingTo(int Index, QKTOKAYContainer** ppOKAYContainerPointingTo);
  HRESULT GetOKAYInvokeMethodPointingTo(int Index, QKTInvokeMethodContainer** ppOKAYInvokeMethodPointingTo);
  HRESULT GetOKAYInArgPointingTo(int Index, QKTInArg** ppOKAYInArgPointingTo);
  HRESULT GetNameOfDataSourcePointedTo(int Index, CATUnicodeString& usNameOfDataSourcePointedTo);
  HRESULT GetNameOfDataSourceInvokeMethodPointedTo(int Index, CATUnicodeString& usNameOfDataSourceInvokeMethodPointedTo);
  HRESULT GetNameOfDataSourceInArgPointedTo(int Index, CATUnicodeString& usNameOfDataSourceInArgPointedTo);
  HRESULT GetNameOfOKAYInvokeMethodPointedTo(int Index, CATUnicodeString& usNameOfOKAYInvokeMethodPointedTo);
  HRESULT GetNameOfOKAYInArgPointedTo(int Index, CATUnicodeString& usNameOfOKAYInArgPointedTo);

  // Stores the value and writes it into the widget by widget type.
  HRESULT SetWidgetValueString(const CATUnicodeString& iusValue);
  // Stores the value; with toWidget (any nonzero low byte) also writes the widget.
  HRESULT SetValue(const CATUnicodeString& iusValue, unsigned char toWidget);
  // Stores the list; with toWidget joins it by line feeds and writes the widget.
  HRESULT SetValueSet(const CATListValCATUnicodeString& iValues, unsigned char toWidget);
  // The current schema's attribute of the field's name.
  HRESULT GetCorrespondingSchemaAttributePtr(QKTSchemaAttribute** ppSchemaAttribute);

  // Takes value, value set or name-value list and data source of the same-named field of the
  // preceding form (the last of that name wins).
  void SetValueFromPreceedingDialog();
  // Shows in the field's editor the display text of the value taken from the preceding form.
  void SetDisplayValueFromPreceedingDialog();

  // Gives the field's value to every in-argument it feeds, refreshes the other in-arguments of
  // those methods from their own fields, and appends the data sources whose methods must run
  // again. Reports its own failures; never fails towards the caller.
  void SetInputArgumentsOfInvokeMethodsPointingTo(CATListPtrQKTDataSourceContainer* pListOfInvokeDataSourcesToRefresh);

 private:
  CATUnicodeString m_usWidgetType;
  CATUnicodeString m_usMode;
  CATUnicodeString m_usName;
  CATUnicodeString m_usEmbeddedObjAttr;
  CATUnicodeString m_usEmbeddedAttribute;
  CATUnicodeString m_usDisplayName;
  CATUnicodeString m_usEntryAllowed;
  CATUnicodeString m_usDataSourceName;
  CATListValCATUnicodeString m_usListOfNamesOfDataSourcesPointedTo;
  CATListValCATUnicodeString m_usListNamesOfDataSourceInvokeMethodsPointedTo;
  CATListValCATUnicodeString m_usListOfNamesOfDataSourceInArgsPointedTo;
  CATListValCATUnicodeString m_usListOfNamesOfOKAYInvokeMethodsPointedTo;
  CATListValCATUnicodeString m_usListOfNamesOfOKAYInArgsPointedTo;
  CATUnicodeString m_usValue;
  CATListValCATUnicodeString m_ValueSet;
  CATListValCATUnicodeString m_NameValueListNames;
  CATListValCATUnicodeString m_ColumnTitles;
  unsigned char m_bIsSingleValue;
  unsigned char m_bIsValueSet;
  unsigned char m_bIsNameValueList;
  unsigned char m_bPointsToDataSource;
  unsigned char m_bPointsToOKAY;
  int m_iDialogLinePosition;
  int m_iVisibleLength;
  int m_iAllowedLength;
  unsigned char m_bRequired;
  unsigned char m_bDisplayOnly;
  CATDlgFrame* m_pParentFrame;
  CATDialog* m_pDialogElement;
  QKTDataSourceContainer* m_pDataSourceContainer;
  CATListPtrQKTDataSourceContainer m_ListOfDataSourceContainersPointingTo;
  CATListPtrQKTOKAYContainer m_ListOfOKAYContainerPointingTo;
  CATListPtrQKTInvokeMethodContainer m_ListOfDataSourceInvokeMethodsPointingTo;
  CATListPtrQKTInArg m_ListOfDataSourceInArgsPointingTo;
  CATListPtrQKTInvokeMethodContainer m_ListOfOKAYInvokeMethodsPointingTo;
  CATListPtrQKTInArg m_ListOfOKAYInArgsPointingTo;
  QKTPreceedingFormLink m_PreceedingForm;
};

CATLISTP_DECLARE(QKTDialogElementContainer)

#endif
