// The part of a schema form that a dialog embeds: it builds the form's frame, forwards the
// value operations to it, finds fields by name and by the special role of their attribute,
// and runs the server methods that dependent fields take their values from.
#ifndef QKTFormAttrListCont_h
#define QKTFormAttrListCont_h

#include <memory>

#include "CATDlgContainer.h"
#include "QKTDialogElementContainer.h"
#include "QKTIPdmNode.h"

class CATCommand;
class CATNotification;
class QKTFormAttrListFrame;
class QKTOKAYContainer;
class QKTSchemaAttribute;
class QKTSchemaForm;

// The role of a field's attribute definition.
typedef int QKTSpecialAttrType;
enum {
  QKTSpecialAttrPartNumber = 1,
  QKTSpecialAttrFileName = 2,
  QKTSpecialAttrAutoName = 3,
  QKTSpecialAttrDerived = 4,
  QKTSpecialAttrInfoText = 5
};

class QKTFormAttrListCont : public CATDlgContainer {
 public:
  QKTFormAttrListCont(CATDialog* iParent, QKTSchemaForm* ipSchemaForm, const CATBaseUnknown_var& ispNode);
  ~QKTFormAttrListCont() override;

  // The form container of the form before this one; only a form set before Build reaches the
  // frame. The link goes null when that container is destroyed.
  void SetPreceedingForm(QKTFormAttrListCont* ipPreceedingForm);
  // A link to this container that later forms hold.
  QKTPreceedingFormLink GetFormLink() const { return m_spSelf; }

  void Build();
  // Whether Build met a failure (it told the user): the form lacks fields or has no frame.
  bool BuildFailed() const;

  QKTFormAttrListFrame* GetFrame() const { return m_pFormAttrListFrame; }
  // The object class whose form this is, where the dialog that holds it knows it (a dialog that
  // holds the forms of several classes, as the create dialog's part and file forms).
  void SetClassName(const CATUnicodeString& iusClassName) { m_usClassName = iusClassName; }
  const CATUnicodeString& GetClassName() const { return m_usClassName; }
  QKTOKAYContainer* GetOKAYContainer() const { return m_pOKAYContainer; }

  HRESULT SetDialogAttributeValueSet(const CATUnicodeString& iusAttrName, const CATListValCATUnicodeString& iValues);
  HRESULT SetDialogAttributeValues(const CATListValCATUnicodeString& AttrNames,
                                   const CATListValCATUnicodeString& AttrValues);
  HRESULT SetDialogAttributeValues(const CATListPtrQKTDialogElementContainer& iList);
  HRESULT GetDialogAttributeValues(CATListValCATUnicodeString* pAttrNames, CATListValCATUnicodeString* pAttrValues);
  HRESULT SaveOriginalDialogValues(const CATListPtrQKTDialogElementContainer& iList);
  HRESULT SaveOriginalDialogValuesOf(const CATListPtrQKTDialogElementContainer& iFields);
  // The fields whose values the user has not changed against their reference values, in form
  // order; none while a required field is empty or a typed date is refused (then
  // *pbRequiredAttrsFilled is false, as DialogIsModified tells it).
  HRESULT GetUneditedDialogElements(CATListPtrQKTDialogElementContainer* pUnedited,
                                    unsigned char* pbRequiredAttrsFilled);
  // Keeps what the widgets of these fields now give back as their reference values, as a form
  // just filled does: a date field keeps the text it was given.
  HRESULT KeepShownValuesAsOriginal(const CATListPtrQKTDialogElementContainer& iFields);
  HRESULT UpdateDialogAttributeValues();
  HRESULT GetListOfDialogElements(CATListPtrQKTDialogElementContainer& oList);
  HRESULT GetAllDialogAttributes(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                 unsigned char* pbRequiredAttrsFilled, CATUnicodeString* pusMissingAttrName);
  HRESULT GetModifiedDialogElements(CATListPtrQKTDialogElementContainer* pListOfModifiedDialogElements,
                                    unsigned char* pbRequiredAttrsFilled);
  HRESULT DialogIsModified(unsigned char* pbIsModified, unsigned char* pbRequiredAttrsFilled);

  HRESULT GetSingleValueDialogElementPtr(const CATUnicodeString& iusAttrName,
                                         QKTDialogElementContainer** ppDialogElementContainer);
  HRESULT GetSpecialDialogElements(const QKTSpecialAttrType& iType, unsigned char ibSingleValueOnly,
                                   CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                   const CATUnicodeString& iusExpectedQktInfoAttrString);
  HRESULT GetSpecialDialogElementValue(const QKTSpecialAttrType& iType, CATUnicodeString* pValue);
  HRESULT GetQktAttrInfoDialogElementValues(const CATUnicodeString& iusQktInfo,
                                            CATListValCATUnicodeString* pAttributeValues);
  HRESULT GetQktAttrInfoDialogElementValue(const CATUnicodeString& iusQktInfo, CATUnicodeString* pAttributeValue);
  HRESULT UpdateDataSourceValues();
  unsigned char FoundExpectedQktInfoAttrString(const CATUnicodeString& iusExpected, QKTSchemaAttribute* pAttribute);

  // Dependent server methods: once after the build, and when the user asks for a refresh.
  void InvokeDependendMethods();
  void ReinvokeDependendMethods(CATCommand* ipFrom, CATNotification* ipNotification, void* ipData);
  // Runs the server methods that depend on the field and refreshes the fields they fill, each
  // once, in dependency order.
  void RecursivelyReinvokeDependendMethods(QKTDialogElementContainer* pDialogElementContainer);

 private:
  static void ForgetFrame(void* ipThis);
  void RunDependents(const CATListPtrQKTDialogElementContainer& iChanged, bool ibBuildPass);

  QKTSchemaForm* m_pSchemaForm;
  QKTFormAttrListFrame* m_pFormAttrListFrame;
  QKTOKAYContainer* m_pOKAYContainer;
  QKTPreceedingFormLink m_PreceedingForm;
  QKTIPdmNode_var m_spIPdmNode;
  std::shared_ptr<QKTFormAttrListCont*> m_spSelf;
  bool m_bBuildFailed = false;
  CATUnicodeString m_usClassName;
};

#endif
