// The frame that shows one schema form as widgets: it builds one field record with its widget
// per form attribute, the form's OKAY action, and the links from every field to the in-arguments
// of the server methods it feeds; it keeps saved copies of the fields to tell what the user
// changed.
//
// The frame owns the field records it built, their saved copies and its reference to the OKAY
// action. Widgets are its children in the host's dialog tree.
#ifndef QKTFormAttrListFrame_h
#define QKTFormAttrListFrame_h

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CATDlgFrame.h"
#include "QKTDialogElementContainer.h"
#include "QKTIPdmNode.h"

class QKTOKAYContainer;
class QKTSchemaForm;

class QKTFormAttrListFrame : public CATDlgFrame {
 public:
  QKTFormAttrListFrame(CATDialog* iParent, QKTSchemaForm* ipSchemaForm, const CATBaseUnknown_var& ispNode);
  ~QKTFormAttrListFrame() override;

  void SetPreceedingForm(const QKTPreceedingFormLink& iLink) { m_PreceedingForm = iLink; }
  const QKTPreceedingFormLink& GetPreceedingForm() const { return m_PreceedingForm; }

  // Builds the form; reports its own failures. After a failure of a user message the frame asks
  // for its own destruction and tells its container (SetFrameGone).
  void Build();
  // Whether Build met a failure: the form then lacks the fields from the failing one on.
  bool BuildFailed() const { return m_bBuildFailed; }

  QKTOKAYContainer* GetOKAYContainer() const { return m_pOKAYContainer; }
  HRESULT GetListOfDialogElements(CATListPtrQKTDialogElementContainer& oList);

  // The value operations.
  HRESULT SaveOriginalDialogValues(const CATListPtrQKTDialogElementContainer& iList);
  // Replaces the saved copies of the listed fields of this form only; the other fields keep
  // theirs. A field without a saved copy stays without one.
  HRESULT SaveOriginalDialogValuesOf(const CATListPtrQKTDialogElementContainer& iFields);
  HRESULT SetDialogAttributeValueSet(const CATUnicodeString& iusAttrName, const CATListValCATUnicodeString& iValues);
  HRESULT SetDialogAttributeValues(const CATListValCATUnicodeString& AttrNames,
                                   const CATListValCATUnicodeString& AttrValues);
  HRESULT SetDialogAttributeValues(const CATListPtrQKTDialogElementContainer& iList);
  HRESULT UpdateDialogAttributeValues();
  HRESULT GetDialogAttributeValues(CATListValCATUnicodeString* pAttrNames, CATListValCATUnicodeString* pAttrValues);
  HRESULT GetAllDialogAttributes(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                 unsigned char* pbRequiredAttrsFilled, CATUnicodeString* pusMissingAttrName);
  HRESULT GetModifiedDialogElements(CATListPtrQKTDialogElementContainer* pListOfModifiedDialogElements,
                                    unsigned char* pbRequiredAttrsFilled);
  HRESULT DialogIsModified(unsigned char* pbIsModified, unsigned char* pbRequiredAttrsFilled);

  // The first field of that attribute name, or null.
  QKTDialogElementContainer* FindByName(const CATUnicodeString& iusName) const;
  // Whether a change of the field does not lead to running the data source again: the link
  // that closed a cycle of dependent fields.
  bool IsBrokenLink(QKTDialogElementContainer* pFeeding, QKTDataSourceContainer* pFed) const;

  // Called by the frame on the container that owns it when the frame is about to go.
  typedef void (*FrameGone)(void* ipClient);
  void SetFrameGoneCallback(FrameGone iCallback, void* ipClient) {
    m_FrameGone = iCallback;
    m_pFrameGoneClient = ipClient;
  }

 private:
  void Wire();
  void FindCycles();
  void IndexNames();
  bool IsModified(int i, bool ibAsList) const;

  QKTSchemaForm* m_pSchemaForm;
  QKTOKAYContainer* m_pOKAYContainer;
  CATListPtrQKTDialogElementContainer m_ListOfDialogElements;
  std::vector<std::unique_ptr<QKTDialogElementContainer>> m_ListOfOriginalDialogElements;
  QKTPreceedingFormLink m_PreceedingForm;
  QKTIPdmNode_var m_spIPdmNode;
  // The records built here, which the frame frees.
  std::vector<std::unique_ptr<QKTDialogElementContainer>> m_OwnedElements;
  std::unordered_map<std::string, int> m_NameIndex;  // first position of each name
  std::set<std::pair<QKTDialogElementContainer*, QKTDataSourceContainer*>> m_BrokenLinks;
  FrameGone m_FrameGone;
  void* m_pFrameGoneClient;
  bool m_bBuildFailed = false;
};

#endif
