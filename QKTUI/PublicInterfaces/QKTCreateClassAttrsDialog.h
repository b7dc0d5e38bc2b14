// The class attributes dialog: the form of a PDM class in which the user enters the attributes of
// a new PDM object, of an object below a selected one (context create), of a relation between two
// selected objects, or, while a part synchronization waits for the user, of the CATIA file and its
// part that the synchronization is about to register.
//
// Its body is one schema form of the class (the class form), and during a synchronization with
// a BOM part structure a second one above it, the "Create" form of the part that corresponds to
// the CATIA file (the part form). Build lays the widgets out in one main frame, row by row:
// the form's title label, a hidden spacer, the form; a hidden spacer; the insert-from-clipboard and
// refresh buttons in a buttons frame and a hidden label "  " when either is offered.
//
// The dialog lives from Build until it closes itself: after a failure of Build or of the
// insertion from the clipboard, on OK, on Apply in a synchronization or for a CATIA-file class,
// on a session time-out during the create, and on Cancel, Close or window close. Apply for any
// other class leaves it open with its values.
//
// The widgets and forms are children of the dialog and die with it. Host interactive thread only.
#ifndef QKTCreateClassAttrsDialog_h
#define QKTCreateClassAttrsDialog_h

#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDialog.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTPartPicker.h"
#include "QKTUpdateRun.h"
#include "QKTUpdateUISeam.h"

class CATDlgCombo;
class CATDlgFrame;
class CATListPtrQKTCatiaNodeForSync;
class QKTFormAttrListCont;
class QKTMainPsnNodeForSync;
class QKTSynchronizePartState;

// What a class attributes dialog creates; the name of the form it shows follows it.
enum QKTCreationType : int {
  CREATE_OBJECT = 0,          // form "Create": a new PDM object of the class
  CONTEXT_CREATE_OBJECT = 1,  // form "ContextCreate": a new object below the selected rep node
  CREATE_RELATION = 2,        // form "Create": a relation of the class between two objects
  REGISTER_OBJECT = 3         // form "Register": the CATIA file of a synchronization
};

class QKTCreateClassAttrsDialog : public QKTDialog, public QKTPartPickerOpener {
 public:
  // A child of the application frame's document window, named "QKTCreateClassAttrsDialog".
  // CREATE_RELATION needs both rep nodes and the product instance (it throws without them);
  // the other types ignore these arguments.
  QKTCreateClassAttrsDialog(const CATUnicodeString& iusInternalClassName, QKTCreationType iCreationType,
                            const QKTIRepNode_var& ispIRepNodeOnLeftObject,
                            const QKTIRepNode_var& ispIRepNodeOnRightObject,
                            const CATIProduct_var* pspIProductOnPsnInstanceNode);
  ~QKTCreateClassAttrsDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the widgets and registers the callbacks; the caller shows the dialog. A failure is
  // shown to the user and ends the dialog.
  void Build();
  // Places the title label and the built form of the class in the main frame.
  HRESULT CreateClassAttributeFrame(const CATUnicodeString& iusInternalClassName, const CATUnicodeString& iusFormName,
                                    QKTFormAttrListCont** ppFormAttrListCont, unsigned char ibAddSpacer,
                                    const QKTIPdmNode_var& ispIPdmNode);
  // Whether the class form has an attribute that is not display-only.
  HRESULT HasAttributes(unsigned char* pbHasAttributes);
  // Replaces the name of every attribute that carries an embedded attribute by that embedded
  // attribute's name; the values stay.
  HRESULT CheckForEmbeddedAttributes(const CATListPtrQKTAttributeValuesContainer& AttrValuesList,
                                     CATListValCATUnicodeString* pAttrNameList);
  // The class form's combo box "QktCorrespondingPart" of the corresponding part; not found
  // (a failure without error) when the form has none.
  HRESULT GetCorrespondingPartComboBoxPtr(CATDlgCombo** ppDlgCombo);

  // ---- Filling the forms from PDM nodes ----
  // Copies the node's single-text and simple-list attributes into the form's fields of the same
  // names; the other fields keep their values.
  HRESULT FillDialogWithPdmNodeValues(QKTIPdmNode_var spIPdmNode, QKTFormAttrListCont* pFormAttrListCont);
  // The class form from the first node, the part form from the second; an empty node fills nothing.
  HRESULT UpdateFromPdmNodes(const QKTIPdmNode_var& spIPdmNodeForClassForm, const QKTIPdmNode_var& spIPdmNodeForPartForm);
  // The insert-from-clipboard button: fills a form from the attribute clipboard's PDM node.
  void InsertAttributesFromClipboard(CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData);

  // ---- Instance names of a relation to create ----
  // A free instance name for the relation; written only when one is found.
  HRESULT SuggestInstanceName(CATUnicodeString* pusSuggestedInstanceName);
  HRESULT SetInstanceNameIfPossible();
  // Refuses (warning 1040) an instance name that a structure relation of the left object carries.
  HRESULT CheckInstanceNameIfPossible(const CATListValCATUnicodeString& AttrNames,
                                      const CATListPtrQKTAttributeValuesContainer& AttrValues);

  // ---- Creating ----
  // Creates the item from the checked values of the forms; never throws.
  HRESULT PerformCreate(const CATListValCATUnicodeString& AttrNames, const CATListPtrQKTAttributeValuesContainer& AttrValues);

  // ---- Callbacks ----
  // OK and Apply (also called directly, without notification, for a form without attributes).
  virtual void CreateOKAndApply(CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData);
  // Cancel, Close and the closing of the window.
  using CATCommand::Cancel;
  virtual void Cancel(CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData);
  // The refresh button: the class form's dependent fields brought up to date.
  virtual void ReinvokeDependendMethods(CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData);

  // ---- Synchronization ----
  // Binds the dialog to the waiting transaction of the run (an empty handle: no synchronization)
  // before Build: the class of the transaction's CATIA file becomes the dialog's class and, with
  // a BOM part structure, the part form's class the chosen part's (or the part class to create).
  // The dialog holds the run, so the transaction and its records live as long as the dialog.
  HRESULT SetSynchronizeInformation(const QKTUpdateRunHandle& ispRun, const QKTIPdmNode_var& spIPdmNodeOnPart);
  // Stores the forms' texts into the transaction's records (D1 into the first auxiliary product
  // or else drawing record, D2, or D2 and D1 together, into the main record).
  HRESULT WriteDialogXmlStringsToSynchronizePartState();
  // Opens the dialog of a waiting synchronization as the update asks for it (the update-UI seam).
  static HRESULT OpenForSynchronization(const QKTSyncClassAttrsRequest& iRequest, const QKTUpdateRunHandle& iRun,
                                        QKTCreateClassAttrsDialog** oppDialog = nullptr);
  // Replaces this dialog by one whose corresponding part is the existing part; see
  // QKTPartPickerOpener. Outside a synchronization the replacement fails.
  QKTCreateClassAttrsDialog* UpdateFromPdmNodeAtSync(const QKTIPdmNode_var& ispIPdmNodeOnPart,
                                                     const QKTIPdmNode_var& ispIPdmNodeForValues) override;
  // The combo box of the corresponding part: a new part of a part class, a query for a part, or
  // a part of the session; each choice replaces the dialog by one built for it.
  virtual void SelectCorrespondingPartCallback(CATCommand* ipFrom, CATNotification* ipNotification,
                                               CATCommandClientData iData);
  // Replaces this dialog by one that creates a new part of the part class.
  QKTCreateClassAttrsDialog* UpdatePartClassAttributes(const CATUnicodeString& usPartPdmClassName);
  // Opens the part picker for this dialog.
  HRESULT QueryForSinglePart();
  // The text of one form: <d class="C"> with an attribute element per field, </d>.
  HRESULT DialogToXml(const CATUnicodeString& usInternalClassName, QKTFormAttrListCont* pFormAttrListCont,
                      CATUnicodeString* pusDialogXmlString);
  // D1 of the class (register) form, D2 of the part form (empty without one).
  HRESULT ToXml(CATUnicodeString* pusDialog1ContentXmlString, CATUnicodeString* pusDialog2ContentXmlString);

  // ---- Read access for the callers and tests ----
  QKTCreationType GetCreationType() const { return m_CreationType; }
  const CATUnicodeString& GetInternalClassName() const { return m_usInternalClassName; }
  QKTFormAttrListCont* GetFormAttrListCont() const { return m_pFormAttrListCont; }
  QKTFormAttrListCont* GetCorrespondingPartFormAttrListCont() const { return m_pCorrespondingPartFormAttrListCont; }
  const CATUnicodeString& GetCorrespondingPartPdmClassName() const { return m_usCorrespondingPartPdmClassName; }
  int GetSelectedIndex() const { return m_SelectedIndex; }

 private:
  // Places a widget in the next row of the main frame.
  void PlaceInNextRow(CATDialog* ipWidget, int iJustification);
  // A hidden label in the next row of the main frame.
  void AddHiddenLabel(const char* iName);
  // OK, Apply, Close and the buttons frame made (in)sensitive together.
  void SetButtonsSensitivity(CATULong iState);
  // The title; during a synchronization that asks for this class's dialog, the part number in it
  // and the server's values in the class form.
  void BuildTitle();
  // The CATIA document of a new CATIA-file item, handed to the update of the PDM.
  HRESULT CreateCatiaFileItem(int iCatiaFileClass);
  // The CATIA document of a new object that the PDM made a CATIA-file node.
  HRESULT CreateCatiaFileOfNewObject(const QKTIPdmObjNode_var& spIPdmObjNodeOnNewObject);
  // After a new relation: CATIA properties that now differ from the PDM values are offered.
  HRESULT CheckCatiaPropertiesAfterCreate();
  // Whether the dialog answers a waiting synchronization.
  bool InSynchronization() const;
  // The form's values handed to the waiting synchronization, which goes on.
  HRESULT HandOverToSynchronization();
  // The waiting transaction cancelled; the synchronization goes on.
  HRESULT CancelSynchronization();
  // The dialog no longer answers the synchronization (its picker closes).
  void RetireFromSynchronization();
  // A successor built for the synchronization, this dialog retired; null after a failure, which
  // cancels the waiting transaction.
  QKTCreateClassAttrsDialog* ReplaceForSynchronization(const CATUnicodeString& usPartPdmClassName,
                                                       const QKTIPdmNode_var& spIPdmNodeOnPart,
                                                       const QKTIPdmNode_var& spIPdmNodeForValues);
  // A duplicate's file form: each field the part form has too shows the part form's value, and
  // what the file form then shows is kept as its proposal.
  HRESULT ProposeDuplicatePartValuesForFile();
  // At OK of a duplicate's dialog: each field of the file form the user left as proposed takes
  // the part form's value as entered, so the new file item carries the duplicate's values.
  HRESULT TakeDuplicatePartValuesForFile();

  CATDlgFrame* m_pMainFrame;
  int m_NextGridRow;
  CATUnicodeString m_usInternalClassName;
  QKTFormAttrListCont* m_pFormAttrListCont;
  CATUnicodeString m_usCorrespondingPartPdmClassName;
  QKTFormAttrListCont* m_pCorrespondingPartFormAttrListCont;
  QKTIPdmNode_var m_spIPdmNodeOnPart;
  QKTCreationType m_CreationType;
  QKTIRepNode_var m_spISelectedRepNode;
  QKTIRepNode_var m_spIRepNodeOnLeftObject;
  QKTIRepNode_var m_spIRepNodeOnRightObject;
  CATIProduct_var m_spIProductOnPsnInstanceNode;
  int m_SelectedIndex;
  CATDlgFrame* m_pButtonsFrame;
  // The synchronization this dialog answers; the transaction and its records belong to the run's
  // synchronize part manager and live while the run is held.
  QKTUpdateRunHandle m_spRun;
  QKTSynchronizePartState* m_pCurrentSynchronizePartState;
  QKTMainPsnNodeForSync* m_pMainPsnNodeForSync;
  CATListPtrQKTCatiaNodeForSync* m_pAuxPsnNodesForSync;
  CATListPtrQKTCatiaNodeForSync* m_pAuxDrwNodesForSync;
  // A duplicate's file form as proposed (ProposeDuplicatePartValuesForFile); empty otherwise.
  CATListValCATUnicodeString m_DuplicateFileNames, m_DuplicateFileProposals;
};

#endif
