// Copy, paste and delete of rep nodes in a PDM window: the clipboard behaviour (CATICutAndPastable)
// of the rep-node container. A copy puts the PDM objects of the copied rep nodes on the
// application's rep-node clipboard; a paste onto one rep node asks the create-relation dialog for
// a relation to the copied node, a paste into the window adds the clipboard's objects as roots; a
// delete removes PDM objects and relations on the server after the user confirmed.
#include "CATError.h"
#include "CATFormat.h"
#include "CATFrmWindow.h"
#include "CATICutAndPastable.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Built anew on every call from the host's registry, which keeps one format per name.
CATListPtrCATFormat RepNodeFormats() {
  CATListPtrCATFormat Formats;
  CATFormat* pFormat = CATFormat::GetRegisteredFormat(CATString("QKTRepNode"));
  // An unregistered name leaves the list empty instead of putting NULL into it, so a caller that
  // loops up to Size() finds no format.
  if (pFormat) Formats.Append(pFormat);
  return Formats;
}

// Both delete paths compare the prompt's answer with this value. Their Answer starts at 0, so a
// prompt that leaves it untouched does not count as consent.
const int kAnswerYes = 3;

// Throws a user message (an internal error when it could not be made).
[[noreturn]] void ThrowMessage(CATError* pMessage, int iLine) {
  // The caller passes its own line, because __LINE__ in here would name this helper instead of the
  // place that failed.
  if (pMessage == NULL) QKTThrowAssertionFailed("pMessage != NULL", iLine, __FILE__);
  CATThrow(pMessage);
}

// A message that is shown or copied into the information list and kept by nobody: the error
// pool takes its creation reference.
CATError* Pooled(CATError* pMessage) {
  // NULL passes through unchanged, so a failed message creation can still be detected by whoever
  // gets the result.
  if (pMessage != NULL) CATErrorPoolAdopt(pMessage);
  return pMessage;
}

// The information that a used PDM object stays: by its CATIA part number, else by its
// description (pooled).
CATError* UsedNodeInformation(const QKTIPdmNode_var& spIPdmNode) {
  // The conversion gives an empty handle for a node that is not a PDM object. When no message
  // comes back, the description is used below.
  CATError* pMessage = Pooled(QKTMessageUtil::CouldNotDeleteUsedNodeInformation(QKTIPdmObjNode_var(spIPdmNode)));
  if (pMessage != NULL) return pMessage;
  CATUnicodeString usDescription;
  if (FAILED(spIPdmNode->GetDescriptionString(&usDescription))) {
    CATError::CATCleanLastError();  // the message goes without a name rather than not at all
    usDescription = "";
  }
  // The description is the message's single parameter. The result goes to the error pool like the
  // one above, so both returns have the same ownership and a caller must not release either.
  QKTInformation* pInformation = new QKTInformation("QKTMessageUtil.CouldNotDeleteUsedNode_1146", "QKTUserMessages");
  pInformation->SetNLSParameters(std::vector<CATUnicodeString>{usDescription});
  return Pooled(pInformation);
}

// Whether the object the host kept from the last copy is still one of this session: a logout
// empties the PDM graph and the clipboard of copied rep nodes, while the host keeps the object of
// its last copy. A paste into the window adds the clipboard's rep nodes, so it needs them too.
bool CopiedObjectIsInSession(const CATBaseUnknown_var& iToPaste, int iExtractedCount, bool ibIntoWindow) {
  // With 0 rep nodes on the clipboard a paste into the window fails here even if iToPaste is still
  // valid. A paste onto a node goes on, since it works with iToPaste and not with the list.
  if (ibIntoWindow && iExtractedCount == 0) return false;
  QKTIRepNode_var spIRepNode(iToPaste);
  if (!spIRepNode) return true;  // not a rep node: nothing of this session to check
  QKTIPdmNode_var spIPdmNode;
  // A call that succeeds but hands back no PDM node counts as gone too, so both results are
  // tested.
  if (FAILED(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL)) || !spIPdmNode) {
    CATError::CATCleanLastError();  // the caller shows its own message instead
    return false;
  }
  return true;
}

}  // namespace

// The class has no fields. What a copy leaves for a later paste is the rep-node list held by
// QKTGlobVarsUtil: Extract writes it and Paste reads it. The Boundary methods collect the objects
// that Extract and Remove then work on.
class QKTECutAndPastableOnRepNodeCont : public CATICutAndPastable {
  CATDeclareClass
 public:
  CATListPtrCATFormat ListExtractFormats(const CATListValCATBaseUnknown_var*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::ListExtractFormats", 0);
    return RepNodeFormats();
  }

  // Each object is asked for its own extract formats and is kept only if it offers "QKTRepNode".
  // The return value counts what this call appended, not what ioBoundary may have held before.
  int BoundaryExtract(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                      const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::BoundaryExtract", 0);
    if (iObjects == NULL) return 0;
    int Count = 0;
    for (int i = 1; i <= iObjects->Size(); i++) {
      CATICutAndPastable_var spICutAndPastable((*iObjects)[i]);
      // An object without the clipboard interface is left out silently; the rest of the selection
      // can still be copied.
      if (!spICutAndPastable) continue;
      CATListPtrCATFormat Formats = spICutAndPastable->ListExtractFormats(NULL);
      for (int f = 1; f <= Formats.Size(); f++) {
        // Formats are compared by name, not by pointer, and a NULL entry is skipped before its
        // name is read.
        if (Formats[f] == NULL || !(Formats[f]->GetName() == CATString("QKTRepNode"))) continue;
        ioBoundary.Append((*iObjects)[i]);
        Count++;
      }
    }
    return Count;
  }

  // The whole boundary goes on the clipboard list, but only its first element is returned. With
  // three copied nodes the result is ioBoundary[1], while all three are in the list: a paste into
  // the window adds three roots, and a paste onto a node is refused because 3 > 1.
  CATBaseUnknown_var Extract(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::Extract", 0);
    // Stays empty for an empty boundary, since neither size branch below is then entered.
    CATBaseUnknown_var spResult;
    CATTry {
      HRESULT hr = QKTGlobVarsUtil::SetExtractedRepNodes(ioBoundary);
      QKT_CHECK_HR_THROW(hr, "QKTGlobVarsUtil::SetExtractedRepNodes");
      if (ioBoundary.Size() == 1) {
        QKTIRepNode_var spIRepNode(ioBoundary[1]);
        QKT_CHECK_VAR_THROW(spIRepNode);
        QKTIPdmNode_var spIPdmNode;
        hr = spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL);
        QKT_CHECK_HR_THROW(hr, "spIRepNode->GetPdmNode");
        // The throw ends in the catch below, which shows the message and makes the result empty.
        if (!!QKTIPdmRelNode_var(spIPdmNode)) ThrowMessage(QKTMessageUtil::RelationsCanNotBeCopiedError(), __LINE__);
        spResult = ioBoundary[1];
      } else if (ioBoundary.Size() > 1) {
        spResult = ioBoundary[1];
      }
    }
    CATCatch(CATError, pError) {
      QKT_SHOW_FAILURE(pError);
      spResult = NULL_var;
    }
    CATEndTry;
    return spResult;
  }

  CATListPtrCATFormat ListPasteFormats(const CATBaseUnknown_var&) override { return RepNodeFormats(); }

  // The number of target objects selects the action: one target asks for a relation, none adds the
  // clipboard's nodes to the current window, and two or more are refused. The returned list is
  // empty in every case, so a caller cannot read success or failure from it.
  CATListValCATBaseUnknown_var Paste(const CATBaseUnknown_var& iToPaste, const CATListValCATBaseUnknown_var* iToCurObjects,
                                     const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::Paste", 0);
    // Messages left from an earlier action are dropped first, so that the list shown at the end
    // belongs to this paste.
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::EmptyInfoListDialog(), "QKTUserInterfaceUtil::EmptyInfoListDialog");
    CATTry {
      const int FromListSize = !iToPaste ? 0 : 1;
      QKT_ASSERT_THROW(iToCurObjects);
      const int ToListSize = iToCurObjects->Size();
      CATListValCATBaseUnknown_var ExtractedRepNodes;
      HRESULT hr = QKTGlobVarsUtil::GetExtractedRepNodes(&ExtractedRepNodes);
      QKT_CHECK_HR_THROW(hr, "QKTGlobVarsUtil::GetExtractedRepNodes");
      const int SizeOfExtractedRepNodes = ExtractedRepNodes.Size();
      if (QKTDebugUtil::GetDebugStatus()) {
        // The strings serve the trace line alone and are built only when debugging is on.
        CATUnicodeString usFrom, usTo, usExtracted;
        usFrom.BuildFromNum(FromListSize);
        usTo.BuildFromNum(ToListSize);
        usExtracted.BuildFromNum(SizeOfExtractedRepNodes);
        QKTDebugUtil::OutputString("QKTECutAndPastableOnRepNodeCont::Paste -> FromListSize:" + usFrom +
                                   ", ToListSize:" + usTo + ", SizeOfExtractedRepNodes:" + usExtracted);
      }
      if (FromListSize == 1 && !CopiedObjectIsInSession(iToPaste, SizeOfExtractedRepNodes, ToListSize == 0))
        ThrowMessage(new QKTInformation("QKTECutAndPastableOnRepNodeCont.CopiedObjectGone_1660", "QKTUserMessages"), __LINE__);
      if (ToListSize == 1) {
        // A relation needs exactly one source. Two nodes on the clipboard are refused although
        // iToPaste holds just the first of them, and so is an empty iToPaste, for which
        // FromListSize is 0.
        if (SizeOfExtractedRepNodes > 1 || FromListSize != 1) ThrowMessage(QKTMessageUtil::OneRelationAtATime(), __LINE__);
        QKTIRepNode_var spIRepNodeOnSourceNode(iToPaste);
        // CopiedObjectIsInSession lets objects that are not rep nodes pass, so the type has to be
        // tested here before the handle is used.
        if (!spIRepNodeOnSourceNode) {
          QKT_TRACE("QKTECutAndPastableOnRepNodeCont::Paste -> spIRepNodeOnSourceNode == NULL_var -> paste not possible");
          return CATListValCATBaseUnknown_var();
        }
        QKTIRepNode_var spIRepNodeOnTargetNode((*iToCurObjects)[1]);
        if (!spIRepNodeOnTargetNode) {
          QKT_TRACE("QKTECutAndPastableOnRepNodeCont::Paste -> spIRepNodeOnTargetNode == NULL_var -> paste not possible");
          return CATListValCATBaseUnknown_var();
        }
        // The paste target is the first argument and the copied node the second. This only sends
        // the notification; no relation is created in this method.
        hr = QKTRepTreeUtil::SendCreateRelationNotification(spIRepNodeOnTargetNode, spIRepNodeOnSourceNode,
                                                             CATIProduct_var());
        QKT_CHECK_HR_THROW(hr, "QKTRepTreeUtil::SendCreateRelationNotification");
      } else if (ToListSize >= 2) {
        ThrowMessage(QKTMessageUtil::OneRelationAtATime(), __LINE__);
      } else {
        // No target object means a paste into the window itself, and the current window decides
        // which container receives the nodes.
        CATFrmWindow* pFrmWindow = NULL;
        hr = QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow);
        QKT_CHECK_HR_THROW(hr, "QKTDocUtil::GetCurrentFrmWindowPtr");
        QKTIQktFrmWindow_var spIQktFrmWindow(pFrmWindow);
        // Any other kind of window is passed over without a message, and nothing is added.
        if (!!spIQktFrmWindow) {
          QKTIRepNodeCont_var spIRepNodeCont;
          hr = QKTDocUtil::GetRepNodeContainer(pFrmWindow, &spIRepNodeCont);
          QKT_CHECK_HR_THROW(hr, "QKTDocUtil::GetRepNodeContainer");
          QKT_CHECK_VAR_THROW(spIRepNodeCont);
          // The roots come from the clipboard list and not from iToPaste, which carries only the
          // first of several copied nodes.
          hr = spIRepNodeCont->AddAsRepRootNodes(ExtractedRepNodes, FALSE, TRUE, NULL, NULL);
          QKT_CHECK_HR_THROW(hr, "spIRepNodeCont->AddAsRepRootNodes");
          const QKTNodeRelationInfo NoRelation;  // no relation: the displayed ones stay
          hr = spIRepNodeCont->UpdateAllRepTrees(TRUE, TRUE, NoRelation, NULL, NULL, TRUE);
          if (FAILED(hr)) {
            (void)QKTReturnFailedCall(hr, "spIRepNodeCont->UpdateAllRepTrees", __LINE__, __FILE__);  // traced
            return CATListValCATBaseUnknown_var();
          }
        }
      }
    }
    CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
    CATEndTry;
    // Control also comes here after a caught error, so messages collected before the failure are
    // still shown.
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                       "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
    return CATListValCATBaseUnknown_var();
  }

  int Create(const CATBaseUnknown_var&, const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::Create", 0);
    return 0;
  }

  int Update(const CATBaseUnknown_var&, const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::Update", 0);
    return 0;
  }

  CATListPtrCATFormat ListLinkFormats(const CATBaseUnknown_var&) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::ListLinkFormats", 0);
    return RepNodeFormats();
  }

  CATListValCATBaseUnknown_var Link(const CATBaseUnknown_var&, const CATListValCATBaseUnknown_var*,
                                    const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::Link", 0);
    return CATListValCATBaseUnknown_var();
  }

  CATListPtrCATFormat ListRemoveFormats(const CATListValCATBaseUnknown_var*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::ListRemoveFormats", 0);
    return RepNodeFormats();
  }

  // Unlike BoundaryExtract this takes every object without a format check; sorting out what may be
  // deleted is left to Remove. The result is the size of the input list, whatever ioBoundary held
  // before.
  int BoundaryRemove(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                     const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::BoundaryRemove", 0);
    if (iObjects == NULL) return 0;
    for (int i = 1; i <= iObjects->Size(); i++) ioBoundary.Append((*iObjects)[i]);
    return iObjects->Size();
  }

  // The selection is first resolved to the actual rep nodes. Exactly one goes to RemoveSingleNode,
  // which has its own prompts for an object and a relation; otherwise RemoveNodeList asks once for
  // the whole list.
  int Remove(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat*) override {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::Remove", 0);
    // The right to delete is checked before the selection is looked at, so without it no prompt
    // appears and 0 is returned.
    if (!QKTPdmSessionUtil::IsDeleteAllowed()) {
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(Pooled(QKTMessageUtil::DeleteNotAllowedError())),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                         "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
      return 0;
    }
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::EmptyInfoListDialog(), "QKTUserInterfaceUtil::EmptyInfoListDialog");
    // Declared outside the try block and filled through a pointer: if the refresh after a deletion
    // fails, the number already deleted is still returned.
    int NumberOfRemovedNodes = 0;
    CATTry {
      CATListValCATBaseUnknown_var ActualRepNodes;
      HRESULT hr = QKTRepTreeUtil::GetActualRepNodesFromSelectedNodes(ioBoundary, &ActualRepNodes, FALSE);
      QKT_CHECK_HR_THROW(hr, "QKTRepTreeUtil::GetActualRepNodesFromSelectedNodes");
      if (ActualRepNodes.Size() == 1) {
        QKTIRepNode_var spIRepNode(ActualRepNodes[1]);
        // A failed HRESULT is turned into a throw on the next line, so returned failures and
        // errors thrown further down reach the same catch.
        hr = RemoveSingleNode(&spIRepNode, &NumberOfRemovedNodes);
        QKT_CHECK_HR_THROW(hr, "RemoveSingleNode");
      } else {
        hr = RemoveNodeList(ActualRepNodes, &NumberOfRemovedNodes);
        QKT_CHECK_HR_THROW(hr, "RemoveNodeList");
      }
    }
    CATCatch(CATError, pError) {
      // The information list when it holds messages, else one box for the error.
      QKT_SHOW_FAILURE(pError);
    }
    CATEndTry;
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                       "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
    return NumberOfRemovedNodes;
  }

 private:
  // Works by elimination: the selection is split into objects and relations, entries that must
  // stay are taken out and reported, and what is left is confirmed, deleted in one request and
  // followed by a refresh. Nothing is deleted before the confirmation.
  HRESULT RemoveNodeList(const CATListValCATBaseUnknown_var& iActualRepNodes, int* pNumberOfRemovedNodes) {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::RemoveNodeList", 0);
    QKT_ASSERT(pNumberOfRemovedNodes != NULL);
    // The lists belong together in pairs by position: entry i of a PDM list and entry i of its
    // rep-node list stand for the same thing. The PDM nodes are sent for deletion, the rep nodes
    // supply names and the part check.
    CATListValCATBaseUnknown_var ListOfPdmObjNodes, ListOfPdmRelNodes, ListOfPdmObjRepNodes, ListOfPdmRelRepNodes;
    HRESULT hr = QKTRepTreeUtil::FilterForUniquePdmNodes2(iActualRepNodes, &ListOfPdmObjNodes, &ListOfPdmRelNodes,
                                                          &ListOfPdmObjRepNodes, &ListOfPdmRelRepNodes);
    QKT_CHECK_HR(hr, "QKTRepTreeUtil::FilterForUniquePdmNodes2");
    // The loops below index and shorten both lists of a pair with one i, which works only while
    // their sizes are equal.
    QKT_ASSERT(ListOfPdmRelNodes.Size() == ListOfPdmRelRepNodes.Size());
    QKT_ASSERT(ListOfPdmObjNodes.Size() == ListOfPdmObjRepNodes.Size());

    // Just a starting value; GetSystem fills in the system in use, and the assertion below stops
    // the deletion for any system other than the two named there.
    QKTPdmSystem PdmSystem = QKT_PDMSYSTEM_ARAS_INNOVATOR;
    hr = QKTSchemaUtil::GetSystem(&PdmSystem);
    QKT_CHECK_HR(hr, "QKTSchemaUtil::GetSystem");
    QKT_ASSERT((PdmSystem == QKT_PDMSYSTEM_ARAS_INNOVATOR) || (PdmSystem == QKT_PDMSYSTEM_ENOVIA_MATRIX));
    if (PdmSystem == QKT_PDMSYSTEM_ENOVIA_MATRIX) {
      // Relations the user may not edit stay, and the information list names them.
      for (int i = 1; i <= ListOfPdmRelNodes.Size();) {
        // Only an explicit "false" takes the right away; without the entry the relation may go.
        unsigned char bIsEditAllowed = TRUE;
        if (FAILED(QKTInfoUtil::PdmObjectIsEditAllowed(QKTIPdmNode_var(ListOfPdmRelNodes[i]), &bIsEditAllowed))) {
          // A failed query is treated like a missing entry: its error is dropped, and the default
          // is restored in case the call changed the flag.
          CATError::CATCleanLastError();
          bIsEditAllowed = TRUE;
        }
        if (bIsEditAllowed) {
          i++;
          continue;
        }
        CATUnicodeString usDisplayString;
        QKTIRepNode_var spIRepNode(ListOfPdmRelRepNodes[i]);
        if (!!spIRepNode) (void)spIRepNode->GetDisplayString(&usDisplayString);  // a name only for the message
        // Clears what a failed name lookup may have left behind, so that it does not surface later
        // as an error of the deletion.
        CATError::CATCleanLastError();
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialog(Pooled(QKTMessageUtil::UnableToEditObjectWarning(usDisplayString))),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialog");
        // The index does not advance after a removal, because the next entry moves into position
        // i. With three relations and the second removed, the old third is now at 2 and is checked
        // next, and the loop ends at the new size of 2. Both lists must lose the same position to
        // stay paired.
        ListOfPdmRelNodes.RemovePosition(i);
        ListOfPdmRelRepNodes.RemovePosition(i);
      }
    }

    // PDM objects used as parts in a structure stay, each named in the information list.
    for (int i = 1; i <= ListOfPdmObjNodes.Size();) {
      QKTIPdmNode_var spIPdmNode(ListOfPdmObjNodes[i]);
      unsigned char bIsUsed = FALSE;
      // A failure here ends the whole deletion, unlike the edit check above, which goes on with a
      // default: an object whose use is unknown must not be deleted.
      hr = QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure(spIPdmNode, &bIsUsed);
      QKT_CHECK_HR(hr, "QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure");
      if (!bIsUsed) {
        i++;
        continue;
      }
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialog(UsedNodeInformation(spIPdmNode)),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      // Same pattern as for the relations: i stays where it is and both lists shrink together.
      ListOfPdmObjNodes.RemovePosition(i);
      ListOfPdmObjRepNodes.RemovePosition(i);
    }

    CATListValCATUnicodeString ObjectStrings, RelationStrings;
    // The names are collected after the filtering, so the prompt lists exactly the entries that
    // would be sent for deletion.
    hr = QKTRepTreeUtil::GetDisplayStrings(ListOfPdmObjRepNodes, &ObjectStrings);
    QKT_CHECK_HR(hr, "QKTRepTreeUtil::GetDisplayStrings");
    unsigned char bHasPart = FALSE;
    // One part is enough to set the flag for the prompt, so the loop stops at the first one found.
    for (int i = 1; i <= ListOfPdmObjRepNodes.Size() && !bHasPart; i++) {
      hr = QKTRepTreeUtil::RepresentsPdmPartNode(QKTIRepNode_var(ListOfPdmObjRepNodes[i]), &bHasPart, NULL);
      QKT_CHECK_HR(hr, "QKTRepTreeUtil::RepresentsPdmPartNode");
    }
    hr = QKTRepTreeUtil::GetDisplayStrings(ListOfPdmRelRepNodes, &RelationStrings);
    QKT_CHECK_HR(hr, "QKTRepTreeUtil::GetDisplayStrings");
    int Answer = 0;
    hr = QKTPromptUtil::ConfirmDeleteList(RelationStrings, ObjectStrings, &Answer, bHasPart ? TRUE : FALSE);
    QKT_CHECK_HR(hr, "QKTPromptUtil::ConfirmDeleteList");
    // Declining is not an error: the method returns success and the count stays as it was.
    if (Answer != kAnswerYes) QKT_RETURN_OK;

    CATListValCATBaseUnknown_var RequestNodes;
    // Relations go into the request ahead of the objects. With 2 relations and 3 objects left,
    // positions 1 and 2 are the relations and 3 to 5 the objects.
    RequestNodes.Append(ListOfPdmRelNodes);
    RequestNodes.Append(ListOfPdmObjNodes);
    hr = QKTUserInterfaceUtil::DeleteInPdm(RequestNodes, pNumberOfRemovedNodes);
    QKT_CHECK_HR(hr, "QKTUserInterfaceUtil::DeleteInPdm");

    QKTIPdmNodeCont_var spIPdmNodeCont;
    // The refresh starts at the global PDM node container, which updates the rep-node containers.
    // The windows follow after that, so that they are refreshed from containers that are already
    // up to date.
    hr = QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont);
    QKT_CHECK_HR_THROW(hr, "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
    hr = spIPdmNodeCont->UpdateAllRepNodeContainers(TRUE);
    QKT_CHECK_HR(hr, "spIPdmNodeCont->UpdateAllRepNodeContainers");
    hr = QKTUserInterfaceUtil::UpdateAllQktWindows(TRUE, FALSE, "");
    QKT_CHECK_HR_THROW(hr, "QKTUserInterfaceUtil::UpdateAllQktWindows");
    (void)QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL);  // its result is not looked at
    QKT_RETURN_OK;
  }

  // Adds to the count the node's PDM node when the PDM deleted it.
  HRESULT RemoveSingleNode(QKTIRepNode_var* pspIRepNodeToBeRemoved, int* pNumberOfRemovedNodes) {
    QKTDebugUtil debug("QKTECutAndPastableOnRepNodeCont::RemoveSingleNode", 0);
    QKT_ASSERT(pspIRepNodeToBeRemoved != NULL);
    QKT_ASSERT(pNumberOfRemovedNodes != NULL);
    // Remove builds this handle by conversion and does not test it, so a selected object that is
    // not a rep node is caught here.
    QKT_CHECK_VAR(*pspIRepNodeToBeRemoved);
    QKTIPdmNode_var spIPdmNode;
    HRESULT hr = (*pspIRepNodeToBeRemoved)->GetPdmNode(&spIPdmNode, TRUE, NULL);
    QKT_CHECK_HR(hr, "(*pspIRepNodeToBeRemoved)->GetPdmNode");
    QKT_CHECK_VAR(spIPdmNode);
    unsigned char bIsUsed = FALSE;
    hr = QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure(spIPdmNode, &bIsUsed);
    QKT_CHECK_HR(hr, "QKTUpdatePdmMgr::CheckIfNodeIsUsedInStructure");
    // The user is told at once and no question is asked. The method still returns success, with
    // the count unchanged.
    if (bIsUsed) {
      QKT_PROMPT_CAUGHT_ERROR(UsedNodeInformation(spIPdmNode));
      QKT_RETURN_OK;
    }
    CATUnicodeString usDisplayString;
    // A missing name stops the deletion here, because the user would otherwise be asked to confirm
    // something unnamed. In RemoveNodeList the same call only feeds a warning, and its failure is
    // ignored.
    hr = (*pspIRepNodeToBeRemoved)->GetDisplayString(&usDisplayString);
    QKT_CHECK_HR(hr, "(*pspIRepNodeToBeRemoved)->GetDisplayString");
    unsigned char bRepresentsPdmObjNode = FALSE;
    // Selects the prompt: an object gets the item question, with a flag that says whether it is a
    // part, and anything else gets the relation question.
    hr = (*pspIRepNodeToBeRemoved)->RepresentsPdmObjNode(&bRepresentsPdmObjNode);
    QKT_CHECK_HR(hr, "(*pspIRepNodeToBeRemoved)->RepresentsPdmObjNode");
    int Answer = 0;
    if (bRepresentsPdmObjNode) {
      unsigned char bIsPart = FALSE;
      hr = QKTRepTreeUtil::RepresentsPdmPartNode(*pspIRepNodeToBeRemoved, &bIsPart, NULL);
      QKT_CHECK_HR(hr, "QKTRepTreeUtil::RepresentsPdmPartNode");
      hr = QKTPromptUtil::ConfirmDeleteItem(usDisplayString, &Answer, bIsPart ? TRUE : FALSE);
      QKT_CHECK_HR(hr, "QKTPromptUtil::ConfirmDeleteItem");
    } else {
      hr = QKTPromptUtil::ConfirmDeleteRelation(usDisplayString, &Answer);
      QKT_CHECK_HR(hr, "QKTPromptUtil::ConfirmDeleteRelation");
    }
    if (Answer == kAnswerYes) {
      // A separate counter keeps the caller's total unchanged if RemovePdmNode fails, since it is
      // added only after the result was checked.
      int NumberGone = 0;
      hr = QKTUserInterfaceUtil::RemovePdmNode(&spIPdmNode, &NumberGone);
      QKT_CHECK_HR(hr, "QKTUserInterfaceUtil::RemovePdmNode");
      *pNumberOfRemovedNodes += NumberGone;
    }
    QKT_RETURN_OK;
  }
};
// Attaches the class as a data extension to QKTRepNodeCont. Together with the TIE below, a query
// for CATICutAndPastable on such a container leads to the methods above.
CATImplementClass(QKTECutAndPastableOnRepNodeCont, DataExtension, CATBaseUnknown, QKTRepNodeCont)
CATImplementTIE(CATICutAndPastable, QKTECutAndPastableOnRepNodeCont)
