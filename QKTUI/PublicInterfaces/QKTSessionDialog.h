// The session dialog: for each PDM class that can be queried, which of its list-view attributes
// the list views show as columns, in which order. It edits the process's list-view collection
// (QKTListViewObject.h) in memory; the options write it into "QKTOptions".
//
// Its static members are the session's five view modes (list view, show relations, show
// CATDrawings, hide/show, activate/deactivate) and the owner of the list-view collection:
//   - a mode is read once per process, after a login, from its int setting of "QKTOptions"
//     ("UseListView", "UseShowRelations", "UseShowCATDrawings", "UseHideShow",
//     "UseActivateDeactivate": 0 or 1; absent or anything else gives the default: list view
//     from the schema's query mode, activate/deactivate off, the others on). Before a login a
//     query answers the value stored so far without reading. A repository that cannot be
//     opened gives the defaults.
//   - only the options settings controller switches a mode (after writing its setting); the
//     four modes with a process-wide option of QKTGlobVarsUtil hand it on.
//   - the collection is loaded on first need (stored text of the customization, else built
//     from the schema by an unshown session dialog) and dropped at logout.
#ifndef QKTSessionDialog_h
#define QKTSessionDialog_h

#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"

class CATDlgEditor;
class CATDlgFrame;
class CATDlgPushButton;
class CATDlgRadioButton;
class CATDlgSelectorList;
class CATDlgTabContainer;
class CATDlgTabPage;
class CATSettingRepository;
class QKTListViewObjectCollection;
class QKTSchema;

class QKTSessionDialog : public QKTDialog {
 public:
  QKTSessionDialog();
  ~QKTSessionDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the widgets, fills the lists and registers the callbacks; shows its failure itself
  // and then ends the dialog.
  void Build();

  virtual void Exit(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void Select(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  // Fills the class list; creates the collection when none is loaded (from the settings, else
  // from the schema) or when bNewCollection is set and none is loaded.
  virtual HRESULT ClassListInit(unsigned char bNewCollection);
  virtual void AttributeSet(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void AttributeMove(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void AttributeSensitivity(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void AttributePreview(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  // Loads the stored collection of the current customization when none is loaded; TRUE when
  // it loaded one.
  virtual unsigned char GetListViewCollectionFromCATSettings();

  // ---- View modes -----------------------------------------------------------------------------
  static void SetListViewMode(unsigned char bMode);
  static void SetShowRelationsMode(unsigned char bMode);
  static void SetShowCATDrawingsMode(unsigned char bMode);
  static void SetHideShowMode(unsigned char bMode);
  static void SetActivateDeactivateMode(unsigned char bMode);
  static HRESULT InitListViewMode();
  static HRESULT InitShowRelationsMode();
  static HRESULT InitShowCATDrawingsMode();
  static HRESULT InitHideShowMode();
  static HRESULT InitActivateDeactivateMode();
  static unsigned char IsListViewSelected();
  static unsigned char IsShowRelationsSelected();
  static unsigned char IsShowCATDrawingsSelected();
  static unsigned char IsHideShowSelected();
  static unsigned char IsActivateDeactivateSelected();
  // Switches: on for 1 (the int forms) or any non-zero flag; on reads the mode first; list view
  // on makes sure a collection is loaded.
  static void SetListView(int iMode);
  static void SetShowRelations(int iMode);
  static void SetShowCATDrawings(unsigned char bMode);
  static void SetHideShow(unsigned char bMode);
  static void SetActivateDeactivate(unsigned char bMode);

  // ---- The list-view collection ---------------------------------------------------------------
  static QKTListViewObjectCollection* GetListViewCollection() { return s_pQKTListViewObjectCollection; }
  static void InitListViewCollection();
  // The class's columns (names, and their headers position for position); empty while list
  // view is off or when the class has no object.
  static CATListValCATUnicodeString GetCustomAttributes(const CATUnicodeString& iusClassName);
  static CATListValCATUnicodeString GetCustomAttributeDisplays(const CATUnicodeString& iusClassName);
  // Appends the collection's XML text; answers the setting name (the customization), empty
  // when the text could not be made.
  static CATUnicodeString GetListViewObjectCollectionAsXml(CATUnicodeString* pusXmlString);
  // Writes the collection into "QKTOptions"; TRUE when stored. Nothing is written when its
  // text cannot be made.
  static unsigned char PutListViewCollectionToCATSettings();
  static unsigned char ResetListViewCollection();

  // The repository "QKTOptions", null when it cannot be opened.
  static CATSettingRepository* GetOptionsRepository();

 private:
  friend struct QKTSessionDialogState;
  static QKTListViewObjectCollection* s_pQKTListViewObjectCollection;
  static unsigned char s_bListViewMode, s_bListViewModeInitialized;
  static unsigned char s_bShowRelationsMode, s_bShowRelationsModeInitialized;
  static unsigned char s_bShowCATDrawingsMode, s_bShowCATDrawingsModeInitialized;
  static unsigned char s_bHideShowMode, s_bHideShowModeInitialized;
  static unsigned char s_bActivateDeactivateMode, s_bActivateDeactivateModeInitialized;

  HRESULT FillClassList(unsigned char bNewCollection);

  QKTSchema* m_pSchema;
  CATDlgTabContainer* m_pTabContainer;
  CATDlgTabPage* m_pTabPage;
  CATDlgFrame* m_pMainFrame;
  CATDlgFrame* m_pViewFrame;
  CATDlgRadioButton* m_pViewRadio;
  CATDlgRadioButton* m_pListViewRadio;
  CATDlgRadioButton* m_pRelationsRadio;
  CATDlgFrame* m_pClassFrame;
  CATDlgSelectorList* m_pSelectListClasses;
  CATDlgEditor* m_pSelectedClass;
  CATDlgFrame* m_pAttributeFrame;
  CATDlgSelectorList* m_pSelectListAttributes;
  CATDlgFrame* m_pMoveFrame;
  CATDlgPushButton* m_pAddButton;
  CATDlgPushButton* m_pRemoveButton;
  CATDlgEditor* m_pSelectedClassCustom;
  CATDlgSelectorList* m_pSelectListAttributesCustom;
  CATDlgFrame* m_pOrderFrame;
  CATDlgPushButton* m_pUpButton;
  CATDlgPushButton* m_pDownButton;
  CATDlgPushButton* m_pResetButton;
  CATDlgPushButton* m_pPreviewButton;
  // A dialog built unseen, only to read the list-view settings: its failure is left to the
  // dialog that asked for them, which reports its own.
  bool m_bBuiltUnseen = false;
  // The columns of a class were changed in this dialog.
  bool m_bColumnsChanged = false;
};

#endif
