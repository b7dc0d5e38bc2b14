// The read of the change gate: what the PDM holds now of the items a change request is about to
// change, against what the session loaded of them. The revisions come from the one read before
// write (QKTUpdateUtil::ReadPdmChanges), whose read of an item still current merges the item as
// the PDM holds it now into the graph; its lifecycle state and its lock are compared from there.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CATMsgCatalog.h"
#include "QKTFileUtil.h"
#include "QKTChangeGate.h"
#include "QKTDebugUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateUtil.h"

namespace {
namespace change_gate_reader {

// A "QktInfo" entry of the node as the PDM wrote it at its last read; whether the node has it.
bool InfoOf(const QKTIPdmNode_var& ispIPdmNode, const char* iName, CATUnicodeString* ousValue) {
  unsigned char bFound = 0;
  if (FAILED(ispIPdmNode->GetQktInfoAttr(iName, ousValue, 0, &bFound, 1)) || !bFound) {
    CATError::CATCleanLastError();  // the node says nothing of it
    *ousValue = "";
    return false;
  }
  return true;
}

// The newest file version of an item as the PDM wrote it: its number, who saved it and when.
struct NewestFile {
  bool bVersion = false;
  CATUnicodeString version, savedBy, date;
  bool operator!=(const NewestFile& iOther) const {
    return version != iOther.version || savedBy != iOther.savedBy || date != iOther.date;
  }
};

NewestFile NewestFileOf(const QKTIPdmNode_var& ispIPdmNode) {
  NewestFile file;
  file.bVersion = InfoOf(ispIPdmNode, "QktVersion", &file.version);
  InfoOf(ispIPdmNode, "QktLastUpdateBy", &file.savedBy);
  InfoOf(ispIPdmNode, "QktLastUpdate", &file.date);
  return file;
}

// The value of a plain attribute of the node; whether it has one.
bool ValueOf(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusName, CATUnicodeString* ousValue) {
  QKTINodeAttributes_var spINodeAttributes(ispIPdmNode);
  if (!spINodeAttributes || FAILED(spINodeAttributes->GetStringAttributeValue(iusName, ousValue, 0, 0))) {
    CATError::CATCleanLastError();  // no plain value of that name: nothing to compare
    return false;
  }
  return true;
}

// What the session loaded of an item: its lifecycle state, who holds its lock, its newest file
// and the values a change of attributes overwrites (of those it has, by name).
struct Loaded {
  bool bState = false, bHolder = false;
  CATUnicodeString state, holder;
  NewestFile file;
  std::vector<std::pair<CATUnicodeString, CATUnicodeString>> values;
};

const char* ActionKey(QKTChangeGate::Action iAction) {
  switch (iAction) {
    case QKTChangeGate::ChangeAttributes: return "QKTChangeGate.Action.ChangeAttributes";
    case QKTChangeGate::Revise: return "QKTChangeGate.Action.Revise";
    case QKTChangeGate::Delete: return "QKTChangeGate.Action.Delete";
    case QKTChangeGate::AddRelation: return "QKTChangeGate.Action.AddRelation";
    case QKTChangeGate::Promote: return "QKTChangeGate.Action.Promote";
    case QKTChangeGate::DeleteNewestFile: return "QKTChangeGate.Action.DeleteNewestFile";
    case QKTChangeGate::CheckIn: return "QKTChangeGate.Action.CheckIn";
    case QKTChangeGate::UpdateStructure: return "QKTChangeGate.Action.UpdateStructure";
    case QKTChangeGate::Execute: return "QKTChangeGate.Action.Execute";
  }
  return "QKTChangeGate.Action.ChangeAttributes";
}

// The item's text for the user: its description, else its node text.
CATUnicodeString TextOf(const QKTIPdmNode_var& ispIPdmNode) {
  CATUnicodeString usText;
  if (FAILED(ispIPdmNode->GetDescriptionString(&usText)) || usText == "") {
    CATError::CATCleanLastError();  // named by its node text
    usText = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(ispIPdmNode), 0);
  }
  return usText;
}

// A line's text as its window shows it ("Uses (Part BOM)"), else its item text.
CATUnicodeString LineTextOf(const QKTIPdmNode_var& ispIPdmNode) {
  CATListValCATBaseUnknown_var RepNodes;
  CATUnicodeString usText;
  QKTIRepNode_var spIRepNode;
  if (SUCCEEDED(ispIPdmNode->GetRepNodes(&RepNodes, NULL_var)) && RepNodes.Size() > 0)
    spIRepNode = RepNodes[1];
  if (!spIRepNode || FAILED(spIRepNode->GetDisplayString(&usText)) || usText == "") usText = TextOf(ispIPdmNode);
  CATError::CATCleanLastError();  // not shown: named by its item text
  return usText;
}

HRESULT Tell(const char* iMessageId, const std::vector<CATUnicodeString>& iParams) {
  QKTError* pRefused = new (std::nothrow) QKTError(iMessageId, "QKTUserMessages");
  if (!pRefused) return QKTReturnAssertionFailed("pRefused != NULL", __LINE__, __FILE__);
  pRefused->SetNLSParameters(iParams);
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pRefused),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_RETURN_OK;
}

// The instance names of a line as the user reads them: "A.1, A.2" for the PDM's list "{A.1}{A.2}".
CATUnicodeString InstancesText(const CATUnicodeString& iusNames) {
  std::string names = iusNames.StdString(), text;
  for (const char c : names) {
    if (c == '{') continue;
    if (c == '}') {
      text += ", ";
      continue;
    }
    text += c;
  }
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ", ") == 0) text.resize(text.size() - 2);
  return CATUnicodeString(text.c_str());
}

// The lines a delete removes, each as the PDM holds it now against what the window showed of it
// (its plain values, such as its quantity, and its instance names), in one read of the lines of
// their parts. A line another session changed since is not removed unseen: the user is told what
// changed and by whom, and the graph takes the line as the PDM holds it, so that the window shows
// it so and a second delete removes it.
HRESULT ReadChangedLines(const CATUnicodeString& iusAction, const CATListValCATBaseUnknown_var& iLines, bool* obChanged) {
  QKTDebugUtil debug("QKTChangeGateReader::ReadChangedLines", 0);
  // Only lines of a bill of material (structure relations between parts) are read.
  CATListValCATUnicodeString StructureClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&StructureClasses),
               "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
  CATListValCATBaseUnknown_var Lines;
  for (int i = 1; i <= iLines.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iLines[i]);
    CATUnicodeString usClass;
    if (!spIPdmNode || FAILED(spIPdmNode->GetClassName(&usClass)) || StructureClasses.Locate(usClass) <= 0) {
      CATError::CATCleanLastError();  // no line of a bill of material: not read
      continue;
    }
    Lines.Append(iLines[i]);
  }
  if (Lines.Size() == 0) QKT_RETURN_OK;
  std::vector<QKTUpdateUtil::LineNow> Now;
  QKT_CHECK_HR(QKTUpdateUtil::ReadLinesNow(Lines, &Now), "QKTUpdateUtil::ReadLinesNow");
  for (int i = 1; i <= Lines.Size(); i++) {
    const QKTUpdateUtil::LineNow& Line = Now[static_cast<size_t>(i)];
    if (!Line.held) continue;  // gone, or not read: the PDM's answer to the delete tells
    QKTIPdmNode_var spIPdmNodeOnLine(Lines[i]);
    QKTIPdmRelNode_var spIPdmRelNode(Lines[i]);
    QKT_CHECK_VAR(spIPdmNodeOnLine);
    QKT_CHECK_VAR(spIPdmRelNode);
    std::vector<std::pair<CATUnicodeString, CATUnicodeString>> Differing;  // (name, value now)
    CATUnicodeString usNowText, usShownText;
    auto Add = [](CATUnicodeString* pText, const CATUnicodeString& usPart) {
      *pText = *pText == "" ? usPart : *pText + "; " + usPart;
    };
    for (const auto& [usName, usNow] : Line.values) {
      CATUnicodeString usShown;
      if (!ValueOf(spIPdmNodeOnLine, usName, &usShown) || usShown == usNow) continue;
      Differing.emplace_back(usName, usNow);
      Add(&usNowText, usName + " \"" + usNow + "\"");
      Add(&usShownText, usName + " \"" + usShown + "\"");
    }
    CATUnicodeString usShownNames;
    if (!InfoOf(spIPdmNodeOnLine, "CatiaInstanceNames", &usShownNames))
      (void)InfoOf(spIPdmNodeOnLine, "CatiaInstanceName", &usShownNames);  // none: no instance names shown
    const bool bNamesDiffer = Line.instanceNames != "" && InstancesText(Line.instanceNames) != InstancesText(usShownNames);
    if (bNamesDiffer) {
      const CATUnicodeString NowParams[] = {InstancesText(Line.instanceNames)};
      const CATUnicodeString ShownParams[] = {InstancesText(usShownNames)};
      Add(&usNowText, CATMsgCatalog::BuildMessage("QKTUserMessages", "QKTChangeGate.LineInstanceNames", NowParams, 1, ""));
      Add(&usShownText,
          CATMsgCatalog::BuildMessage("QKTUserMessages", "QKTChangeGate.LineInstanceNames", ShownParams, 1, ""));
    }
    if (Differing.empty() && !bNamesDiffer) continue;
    QKTIPdmObjNode_var spIPdmObjNodeOnLeft, spIPdmObjNodeOnRight;
    QKT_CHECK_HR(spIPdmRelNode->GetLeftObject(&spIPdmObjNodeOnLeft), "spIPdmRelNode->GetLeftObject");
    QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
    QKT_CHECK_VAR(spIPdmObjNodeOnLeft);
    QKT_CHECK_VAR(spIPdmObjNodeOnRight);
    QKT_CHECK_HR(Tell("QKTChangeGate.LineChanged_2721",
                      {TextOf(QKTIPdmNode_var(spIPdmObjNodeOnLeft)), iusAction, LineTextOf(spIPdmNodeOnLine),
                       TextOf(QKTIPdmNode_var(spIPdmObjNodeOnRight)), QKTFileUtil::NewerPdmFileSavedByText(Line.changedBy),
                       usNowText, usShownText}),
                 "Tell");
    *obChanged = true;
    // The window shows the line as the PDM holds it now.
    QKTINodeAttributes_var spINodeAttributes(spIPdmNodeOnLine);
    QKT_CHECK_VAR(spINodeAttributes);
    for (const auto& [usName, usNow] : Differing)
      QKT_CHECK_HR(spINodeAttributes->SetStringAttributeValue(usName, usNow), "spINodeAttributes->SetStringAttributeValue");
    if (!bNamesDiffer) continue;
    // Its instances' names with their placements, so that they stay one per instance.
    QKT_CHECK_HR(spIPdmNodeOnLine->SetQktInfoAttr(Line.listed ? "CatiaInstanceNames" : "CatiaInstanceName",
                                                  Line.instanceNames),
                 "spIPdmNodeOnLine->SetQktInfoAttr");
    for (const auto& [usEntry, usValue] : Line.placement)
      QKT_CHECK_HR(spIPdmNodeOnLine->SetQktInfoAttr(usEntry, usValue), "spIPdmNodeOnLine->SetQktInfoAttr");
  }
  QKT_RETURN_OK;
}

HRESULT ReadChangedItems(QKTChangeGate::Action iAction, const CATListValCATBaseUnknown_var& iItems,
                         const CATListValCATBaseUnknown_var& iNamed, const CATListValCATUnicodeString& iOverwritten,
                         const CATListValCATBaseUnknown_var& iLines, bool* obChanged, std::vector<int>* opChanged) {
  QKTDebugUtil debug("QKTChangeGateReader::ReadChangedItems", 0);
  QKT_ASSERT(obChanged != NULL);
  *obChanged = false;
  if (opChanged) opChanged->clear();
  const CATUnicodeString usAction = CATMsgCatalog::BuildMessage("QKTUserMessages", ActionKey(iAction), NULL, 0, "");
  // What the session loaded, before the read merges what the PDM holds now.
  // The items changed first, then those only named: one read for all of them.
  CATListValCATBaseUnknown_var All = iItems;
  All.Append(iNamed);
  std::vector<Loaded> Before(static_cast<size_t>(All.Size()) + 1);
  std::vector<CATUnicodeString> Texts(static_cast<size_t>(All.Size()) + 1);
  for (int i = 1; i <= All.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(All[i]);
    QKT_CHECK_VAR(spIPdmNode);
    Loaded& loaded = Before[static_cast<size_t>(i)];
    loaded.bState = InfoOf(spIPdmNode, "QktLifecycleState", &loaded.state);
    loaded.bHolder = InfoOf(spIPdmNode, "QktIsCheckedOutBy", &loaded.holder);
    loaded.file = NewestFileOf(spIPdmNode);
    for (int n = 1; i <= iItems.Size() && n <= iOverwritten.Size(); n++) {
      CATUnicodeString usValue;
      if (ValueOf(spIPdmNode, iOverwritten[n], &usValue)) loaded.values.emplace_back(iOverwritten[n], usValue);
    }
    Texts[static_cast<size_t>(i)] = TextOf(spIPdmNode);
  }
  std::vector<QKTUpdateUtil::PdmChangeFound> Changes;
  QKT_CHECK_HR(QKTUpdateUtil::ReadPdmChanges(All, &Changes, QKTUpdateUtil::PdmReadItems),
               "QKTUpdateUtil::ReadPdmChanges");
  std::vector<bool> Told(static_cast<size_t>(All.Size()) + 1, false);
  for (const QKTUpdateUtil::PdmChangeFound& Change : Changes) {
    const CATUnicodeString& usText = Texts[static_cast<size_t>(Change.position)];
    // An item the request only names is not changed by it, but would be used as it was loaded.
    const bool bNamed = Change.position > iItems.Size();
    if (Change.change == QKTUpdateUtil::PdmNewerRevision)
      QKT_CHECK_HR(Tell(bNamed ? "QKTChangeGate.NamedNewerRevision_2077" : "QKTChangeGate.NewerRevision_2071",
                        {usText, usAction, Change.revision, Change.ownRevision}),
                   "Tell");
    else
      QKT_CHECK_HR(Tell(bNamed ? "QKTChangeGate.NamedDeleted_2078" : "QKTChangeGate.Deleted_2072", {usText, usAction}),
                   "Tell");
    Told[static_cast<size_t>(Change.position)] = true;
    *obChanged = true;
    if (opChanged && !bNamed) opChanged->push_back(Change.position);
  }
  // The items changed that are still current: their state and lock as the read merged them into
  // the graph.
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATUnicodeString usUser;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL),
               "QKTPdmSessionUtil::GetSessionLoginInformation");
  for (int i = 1; i <= iItems.Size(); i++) {
    if (Told[static_cast<size_t>(i)]) continue;
    QKTIPdmNode_var spIPdmNode(iItems[i]);
    unsigned char bFound = 0;
    QKTIPdmNode_var spIPdmNodeNow;
    if (FAILED(spIPdmNodeCont->GetPdmNodeByKey(spIPdmNode->GetPdmKey(), &spIPdmNodeNow, &bFound)) || !bFound ||
        !spIPdmNodeNow) {
      CATError::CATCleanLastError();  // not in the graph: the read found nothing new of it
      continue;
    }
    const Loaded& loaded = Before[static_cast<size_t>(i)];
    const CATUnicodeString& usText = Texts[static_cast<size_t>(i)];
    CATUnicodeString usState, usHolder;
    const bool bState = InfoOf(spIPdmNodeNow, "QktLifecycleState", &usState);
    const bool bHolder = InfoOf(spIPdmNodeNow, "QktIsCheckedOutBy", &usHolder);
    if (loaded.bState && bState && usState != loaded.state) {
      QKT_CHECK_HR(Tell("QKTChangeGate.StateChanged_2073", {usText, usAction, usState, loaded.state}), "Tell");
      *obChanged = true;
      if (opChanged) opChanged->push_back(i);
      continue;
    }
    // A delete of the newest file deletes the version the window showed, not one another user (or
    // this one elsewhere) sent since, nor an older one that is the newest again.
    if (iAction == QKTChangeGate::DeleteNewestFile && loaded.file.bVersion) {
      const NewestFile file = NewestFileOf(spIPdmNodeNow);
      if (file.bVersion && file != loaded.file) {
        QKT_CHECK_HR(Tell("QKTChangeGate.NewestFileChanged_2300",
                          {usText, usAction, file.version, QKTFileUtil::NewerPdmFileSavedByText(file.savedBy),
                           loaded.file.version}),
                     "Tell");
        *obChanged = true;
        if (opChanged) opChanged->push_back(i);
        continue;
      }
    }
    // A change of attributes overwrites the values the session loaded, not ones another session
    // wrote since.
    bool bOverwrites = false;
    for (const auto& [usName, usLoaded] : loaded.values) {
      CATUnicodeString usNow;
      if (!ValueOf(spIPdmNodeNow, usName, &usNow) || usNow == usLoaded) continue;
      QKT_CHECK_HR(Tell("QKTChangeGate.ValueChanged_2304", {usText, usAction, usName, usNow, usLoaded}), "Tell");
      bOverwrites = true;
    }
    if (bOverwrites) {
      *obChanged = true;
      if (opChanged) opChanged->push_back(i);
      continue;
    }
    if (!loaded.bHolder || !bHolder || usHolder == loaded.holder) continue;
    // Another user took the lock, or the user's own lock went (checked in elsewhere); a lock the
    // user took since is no change that stands in the way.
    if (usHolder != "" && usHolder != usUser) {
      QKT_CHECK_HR(Tell("QKTChangeGate.CheckedOutByOther_2074", {usText, usAction, usHolder}), "Tell");
      *obChanged = true;
      if (opChanged) opChanged->push_back(i);
    } else if (usHolder == "" && loaded.holder == usUser) {
      QKT_CHECK_HR(Tell("QKTChangeGate.NoLongerYours_2075", {usText, usAction}), "Tell");
      *obChanged = true;
      if (opChanged) opChanged->push_back(i);
    }
  }
  // The lines a delete removes, read once their items are as loaded (one more read at most).
  if (!*obChanged && iLines.Size() > 0) QKT_CHECK_HR(ReadChangedLines(usAction, iLines, obChanged), "ReadChangedLines");
  QKT_RETURN_OK;
}

// Registration only: the gate in the base library reads through this.
const QKTChangeGate::Reader s_PreviousReader = QKTChangeGate::SetReader(&ReadChangedItems);

}  // namespace change_gate_reader
}  // namespace
