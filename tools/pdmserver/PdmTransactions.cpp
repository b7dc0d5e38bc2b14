// The synchronization transactions of the stateful PDM service: a user's synchronizePart rounds
// of one part number make their new items and relations aside, ask for the register dialog and
// the uploads they need, and take effect together at the end, or not at all.
#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

namespace {

struct SyncRecord {
  std::string status, cls, info, key;
};

struct SyncEntry {
  bool main = false;
  PdmPairs props;  // CATIA properties of the product
  SyncRecord part, file, rel;
  std::string partNumber;
  std::map<std::string, PdmPairs> forms;  // the register dialog's answers in the record, by class
};

// A drawing of a drawing group and the item it is in the PDM (or will be).
struct SyncDrawing {
  xmlNode* node;
  std::string key;
};

// The file name of a drawing record of a drawing group.
std::string DrawingFileName(const xmlNode* iAuxDrawing) {
  return AttributeOf(PdmChild(PdmChild(iAuxDrawing, "drwNode"), "catiaProperties"), "CatiaFileName").value_or("");
}

SyncRecord ReadRecord(const xmlNode* iEntry, const char* iTag, const PdmNames& iNames) {
  SyncRecord record;
  xmlNode* e = PdmChild(iEntry, iTag);
  if (!e) return record;
  record.status = PdmAttr(e, "pdmStatus");
  record.cls = PdmAttr(e, "pdmClass");
  if (record.cls == "-") record.cls.clear();
  record.info = PdmAttr(e, "pdmInfo");
  if (xmlNode* node = PdmChild(e, "pdmNode")) {
    PdmPairs attrs = AttributesOf(node);
    if (const std::string* key = Find(attrs, iNames.key)) record.key = *key;
  }
  return record;
}

}  // namespace

// One round of a synchronization: the request in hand, the transaction it belongs to, what the
// round reads of the request and the answer it makes.
struct PdmStatefulService::Impl::SyncRound {
  SyncRound(Call& iCall, const std::string& iPartNumber)
      : c(iCall), partNumber(iPartNumber), id{iCall.user, iPartNumber, {}}, fromUser(PdmChild(iCall.fn, "dialogFromUser")) {
    for (xmlNode* aux : PdmChildren(PdmChild(c.fn, "auxDrwNodesForSync"), "auxDrwNodeForSync")) {
      const std::string fileName = DrawingFileName(aux);
      if (!fileName.empty()) id.drawings.insert(fileName);
    }
  }
  Call& c;
  std::string partNumber;
  SyncSubject id;  // the transaction's
  xmlNode* fromUser = nullptr;             // the user's answer to a dialog, or the cancel
  Transaction* tx = nullptr;
  std::vector<SyncEntry> entries;  // the main product, then the auxiliary ones
  std::string mainPartKey, needsUpload;
  std::vector<SyncDrawing> drawings;
  std::string sections;  // the answer's sections after the function's objects
  std::string status;    // the transaction status the answer gives when the round ends early

  // What the answer tells about the records, whatever the status.
  const char* KeyStatus(const std::string& iKey) const { return tx->Pending(iKey) ? "NEW_IN_TRANSACTION" : "EXISTING"; }
  std::string ClassOf(const PdmState& iState, const std::string& iKey) const {
    if (const PdmItem* item = iState.Item(iKey)) return item->cls;
    if (const PdmItem* item = tx->Pending(iKey)) return item->cls;
    return std::string();
  }
  std::string Created(const std::string& iWhat) const {
    auto found = tx->created.find(iWhat);
    return found == tx->created.end() ? std::string() : found->second;
  }
};

void PdmStatefulService::Impl::SyncRecordOut(PdmXmlOut& out, const char* iTag, const std::string& iStatus,
                                             const std::string& iClass, const std::string& iKey) {
  out.Raw(std::string("<") + iTag + " pdmStatus=\"").Text(iStatus).Raw("\" pdmClass=\"").Text(iClass).Raw("\">");
  if (!iKey.empty()) out.Open("pdmNode").A(N().cls, iClass).A(N().key, iKey).Close("pdmNode");
  out.Raw(std::string("</") + iTag + ">");
}

bool PdmStatefulService::Impl::SynchronizePart(Call& c) {
  const std::string partNumber = PdmText(PdmChild(c.fn, "partNumber"));
  xmlNode* mainNode = PdmChild(c.fn, "mainPsnNodeForSync");
  if (partNumber.empty() || !mainNode) return c.Refuse("The synchronization names no part number or main product.");
  SyncRound sync(c, partNumber);
  if (sync.fromUser && PdmAttr(sync.fromUser, "pdmInfo") == "TRANSACTION_CANCELLED") {
    CancelSynchronization(sync);
    return FinishSynchronization(sync, "CANCELLED_BY_USER");
  }
  carriedOut.erase(sync.id);
  sync.tx = &transactions[sync.id];
  if (!ReadSyncEntries(sync, mainNode) || !TakeDialogAnswers(sync) || !CheckSyncRecords(sync) || !MakeSyncItems(sync) ||
      !MakeSyncDrawings(sync))
    return FinishSynchronization(sync, sync.status);
  AnswerSyncRecords(sync);
  if (!sync.needsUpload.empty()) {
    PdmXmlOut out(c.body);
    for (const PdmItem& item : sync.tx->items) WriteItem(out, item, c.user, c.dateForm);
    PdmXmlOut(sync.sections).Element("catiaFileToUpload", sync.needsUpload);
    return FinishSynchronization(sync, "WORKING");
  }
  if (!CheckSyncCommit(sync)) return FinishSynchronization(sync, sync.status);
  CommitSynchronization(sync);
  return FinishSynchronization(sync, "SUCCEEDED");
}

bool PdmStatefulService::Impl::FinishSynchronization(SyncRound& sync, const std::string& iStatus) {
  sync.c.body += sync.sections;
  PdmXmlOut(sync.c.body).Element("transactionStatus", iStatus);
  return true;
}

bool PdmStatefulService::Impl::FailSynchronization(SyncRound& sync, const std::string& iWhy) {
  transactions.erase(sync.id);
  sync.c.Message("ERROR", iWhy);
  sync.sections.clear();
  sync.status = "FAILED";
  return false;
}

void PdmStatefulService::Impl::CancelSynchronization(SyncRound& sync) {
  Call& c = sync.c;
  const SyncSubject& id = sync.id;
  // A cancel may come for a synchronization that has already taken effect (its answer did
  // not reach the client): the answer says what the PDM keeps, not that nothing is kept.
  auto done = carriedOut.find(id);
  if (transactions.erase(id)) {
    c.Message("INFORMATION", "The synchronization of " + id.Name() + " was cancelled; nothing of it is kept.");
  } else if (done != carriedOut.end()) {
    c.Message("INFORMATION", "The synchronization of " + id.Name() +
                                 " had already been carried out and cannot be cancelled; the PDM keeps what it changed: " +
                                 done->second + ".");
  } else {
    c.Message("INFORMATION", "No synchronization of " + id.Name() + " is in progress; nothing was cancelled.");
  }
  if (done != carriedOut.end()) carriedOut.erase(done);
}

std::string PdmStatefulService::Impl::SyncSubject::Name() const {
  std::string name = "\"" + partNumber + "\"";
  if (drawings.empty()) return name;
  std::string files;
  for (const std::string& file : drawings) files += (files.empty() ? "\"" : ", \"") + file + "\"";
  return (drawings.size() == 1 ? "the drawing " : "the drawings ") + files + " of " + name;
}

bool PdmStatefulService::Impl::ReadSyncEntries(SyncRound& sync, xmlNode* iMain) {
  Call& c = sync.c;
  Transaction& tx = *sync.tx;
  const std::string& partNumber = sync.partNumber;
  std::vector<SyncEntry>& entries = sync.entries;
  // The entries: the main product, then the auxiliary ones.
  auto read = [&](xmlNode* iNode, bool iMain) {
    SyncEntry e;
    e.main = iMain;
    AllAttributes(PdmChild(iNode, "psnNode"), e.props);
    e.part = ReadRecord(iNode, "partPdmNodeForSync", N());
    e.file = ReadRecord(iNode, "filePdmNodeForSync", N());
    e.rel = ReadRecord(iNode, "structRelPdmNodeForSync", N());
    const std::string* number = Find(e.props, "CatiaPartNumber");
    e.partNumber = number ? *number : (iMain ? partNumber : std::string());
    if (auto before = tx.renamed.find(e.partNumber); before != tx.renamed.end()) e.partNumber = before->second;
    for (xmlNode* d : PdmChildren(iNode, "d")) e.forms[PdmAttr(d, "class")] = AttributesOf(d);
    entries.push_back(e);
  };
  read(iMain, true);
  for (xmlNode* aux : PdmChildren(PdmChild(c.fn, "auxPsnNodesForSync"), "auxPsnNodeForSync")) read(aux, false);
  // The forms' dates, as the session writes them.
  for (SyncEntry& e : entries)
    for (auto& [cls, form] : e.forms)
      if (std::string why; !ReadDates(form, sync.c.dateForm, why)) return FailSynchronization(sync, why);
  return true;
}

bool PdmStatefulService::Impl::TakeDialogAnswers(SyncRound& sync) {
  Transaction& tx = *sync.tx;
  const std::vector<SyncEntry>& entries = sync.entries;
  // Answers to the dialog the last round asked for: those the request hands back as the user's,
  // or the part form of the register dialog in the record of the part they are for. A client
  // that asked its user before the first round (a duplicate) sends that form with the new
  // part's record unasked: it answers the dialog all the same.
  if (sync.fromUser && !tx.waitingFor.empty()) {
    PdmPairs answers = AttributesOf(PdmChild(sync.fromUser, "d"));
    if (std::string why; !ReadDates(answers, sync.c.dateForm, why)) return FailSynchronization(sync, why);
    tx.dialogAnswers[tx.waitingFor] = answers;
    tx.waitingFor.clear();
  }
  for (const SyncEntry& e : entries) {
    const bool asked = !tx.waitingFor.empty() && e.partNumber == tx.waitingFor;
    const bool unasked = tx.waitingFor.empty() && e.part.status == "NOT_IN_PDM" && !tx.dialogAnswers.count(e.partNumber);
    if (!asked && !unasked) continue;
    auto form = e.forms.find(e.part.cls.empty() ? data.rules.defaultPartClass : e.part.cls);
    if (form == e.forms.end()) continue;
    tx.dialogAnswers[e.partNumber] = form->second;
    tx.waitingFor.clear();
  }
  return true;
}

bool PdmStatefulService::Impl::CheckSyncRecords(SyncRound& sync) {
  Call& c = sync.c;
  Transaction& tx = *sync.tx;
  const std::vector<SyncEntry>& entries = sync.entries;
  // Every record that names a node must name a known one the user may change; a record of a
  // part or file that is not in the PDM yet names none (whatever it carries is not read). The
  // main product's part is the left end of what the transaction relates: it is in the PDM, new
  // in this transaction or to be made.
  const std::string& mainStatus = entries[0].part.status;
  if (mainStatus != "NOT_IN_PDM" && mainStatus != "EXISTING" && mainStatus != "NEW_IN_TRANSACTION")
    return FailSynchronization(sync, "The main product's part has the status \"" + mainStatus + "\"; it must be NOT_IN_PDM, EXISTING or "
                "NEW_IN_TRANSACTION.");
  std::map<std::string, std::string> relationStatus;  // the relations to delete or move
  for (const SyncEntry& e : entries) {
    for (const SyncRecord* r : {&e.part, &e.file}) {
      if (r->status == "NOT_IN_PDM" || (r->key.empty() && r->status != "EXISTING" && r->status != "NEW_IN_TRANSACTION"))
        continue;
      const PdmItem* item = S().Item(r->key);
      if (!item && !tx.Pending(r->key)) return FailSynchronization(sync, "There is no item \"" + r->key + "\".");
      if (item && !item->lockedBy.empty() && item->lockedBy != c.user)
        return FailSynchronization(sync, "\"" + item->key + "\" is checked out by " + item->lockedBy + ".");
    }
    if (e.rel.status == "TO_BE_DELETED" || e.rel.status == "TO_BE_MOVED") {
      const PdmRelation* relation = S().Relation(e.rel.key);
      if (!relation) return FailSynchronization(sync, "There is no relation \"" + e.rel.key + "\".");
      // Deleting or moving a relation changes its left item, as a delete or an update would.
      const PdmItem* left = S().Item(relation->left);
      if (left && !left->lockedBy.empty() && left->lockedBy != c.user)
        return FailSynchronization(sync, "\"" + left->key + "\" is checked out by " + left->lockedBy + ".");
      // One relation is deleted or moved, not both.
      auto [named, first] = relationStatus.emplace(e.rel.key, e.rel.status);
      if (!first && named->second != e.rel.status)
        return FailSynchronization(sync, "The relation \"" + e.rel.key + "\" is to be deleted and to be moved.");
    }
  }
  return true;
}

bool PdmStatefulService::Impl::MakeSyncItems(SyncRound& sync) {
  Call& c = sync.c;
  Transaction& tx = *sync.tx;
  const std::vector<SyncEntry>& entries = sync.entries;
  std::string& mainPartKey = sync.mainPartKey;
  std::string& needsUpload = sync.needsUpload;
  // New items, asking for the dialog of a class the rules name until its answers came.
  for (const SyncEntry& e : entries) {
    std::string partKey = e.part.key;
    const std::string partClass = e.part.cls.empty() ? data.rules.defaultPartClass : e.part.cls;
    if (e.part.status == "NOT_IN_PDM" && partClass == e.file.cls && !e.file.key.empty() &&
        (S().Item(e.file.key) || tx.Pending(e.file.key))) {
      // Without a bill of material the CATIA file object is the product's item: a part of its
      // class would be a second item of its number.
      partKey = e.file.key;
    } else if (e.part.status == "NOT_IN_PDM") {
      auto made = tx.created.find("part:" + e.partNumber);
      if (made != tx.created.end()) {
        partKey = made->second;
      } else {
        const std::string cls = e.part.cls.empty() ? data.rules.defaultPartClass : e.part.cls;
        auto dialog = data.rules.dialogs.find(cls);
        if (dialog != data.rules.dialogs.end() && !tx.dialogAnswers.count(e.partNumber)) {
          // The client's register dialog describes the new part (its class's form) together
          // with its CATIA file: the request names no class, the defaults are the class's.
          tx.waitingFor = e.partNumber;
          PdmXmlOut(sync.sections).OpenWith("dialogToUser", "pdmClass", "").Open("d");
          for (const auto& [name, value] : dialog->second) PdmXmlOut(sync.sections).A(name, value);
          PdmXmlOut(sync.sections).A(N().partNumber, e.partNumber).Close("d").Close("dialogToUser");
          sync.status = "WAITING_FOR_USER";
          return false;
        }
        PdmPairs values{{N().partNumber, e.partNumber}};
        if (const std::string* name = Find(e.props, "CatiaNomenclature")) values.emplace_back("name", *name);
        if (const std::string* revision = Find(e.props, "CatiaRevision")) values.emplace_back(N().revision, *revision);
        auto answers = tx.dialogAnswers.find(e.partNumber);
        if (answers != tx.dialogAnswers.end())
          for (const auto& [name, value] : answers->second) Set(values, name, value);
        if (const std::string why = ClashOfNew(cls, values, &tx.items); !why.empty()) return FailSynchronization(sync, why);
        PdmItem item = NewItem(cls, values, c.user);
        for (const auto& [name, value] : e.props)
          if (name.compare(0, 5, "Catia") == 0 && name != "CatiaPartNumber") Set(item.info, name, value);
        if (const std::string* given = item.Attr(N().partNumber); given && *given != e.partNumber)
          tx.renamed[*given] = e.partNumber;
        partKey = item.key;
        tx.created["part:" + e.partNumber] = partKey;
        tx.items.push_back(item);
      }
    }
    if (e.main) mainPartKey = partKey;
    // The CATIA file object of a product: created when missing, and uploaded before the end.
    if (e.file.status == "NOT_IN_PDM" && !data.rules.fileClass.empty() && !partKey.empty()) {
      std::string fileKey;
      auto made = tx.created.find("file:" + e.partNumber);
      if (made != tx.created.end()) {
        fileKey = made->second;
      } else if (const PdmItem* own = tx.Pending(partKey); own && own->cls == e.file.cls) {
        // Without a bill of material the part is of the file's class: it is the file object.
        fileKey = partKey;
        tx.created["file:" + e.partNumber] = fileKey;
      } else {
        // The file object carries its part's number (the one the PDM or the dialog gave it,
        // when one did) and the values of the file's form of the register dialog.
        const PdmItem* part = S().Item(partKey) ? S().Item(partKey) : tx.Pending(partKey);
        const std::string* number = part ? part->Attr(N().partNumber) : nullptr;
        PdmPairs values{{N().partNumber, number ? *number : e.partNumber}};
        if (const std::string* file = Find(e.props, "CatiaFileName")) values.emplace_back(N().fileName, *file);
        const std::string fileClass = e.file.cls.empty() ? data.rules.fileClass : e.file.cls;
        auto fileForm = e.forms.find(fileClass);
        if (fileForm != e.forms.end())
          for (const auto& [name, value] : fileForm->second)
            if (name != N().partNumber && name != N().fileName) Set(values, name, value);
        if (const std::string why = ClashOfNew(fileClass, values, &tx.items); !why.empty()) return FailSynchronization(sync, why);
        PdmItem item = NewItem(fileClass, values, c.user);
        fileKey = item.key;
        tx.created["file:" + e.partNumber] = fileKey;
        tx.items.push_back(item);
        if (!data.rules.partFileRelation.empty())
          tx.relations.push_back(PdmRelation{NewRelationKey(), data.rules.partFileRelation, partKey, fileKey, {}, {}});
      }
      const PdmItem* pending = tx.Pending(fileKey);
      if (pending && pending->versions.empty() && needsUpload.empty()) needsUpload = e.partNumber;
    } else if (e.file.status == "NEW_IN_TRANSACTION") {
      PdmItem* pending = tx.Pending(e.file.key);
      if (pending && pending->versions.empty() && needsUpload.empty()) needsUpload = e.partNumber;
      // The client registered the CATIA file as an item of its own (createItem) in place of
      // the one the transaction made for it: that item takes the other's place.
      // (A part the dialog renumbered is named by its first number here: see "renamed".)
      const std::string made = tx.created.count("file:" + e.partNumber) ? tx.created["file:" + e.partNumber] : "";
      if (!pending && !made.empty() && made != e.file.key && S().Item(e.file.key) && tx.Pending(made)) {
        tx.items.erase(std::remove_if(tx.items.begin(), tx.items.end(), [&](const PdmItem& i) { return i.key == made; }),
                       tx.items.end());
        for (PdmRelation& r : tx.relations) {
          if (r.right == made) r.right = e.file.key;
          if (r.left == made) r.left = e.file.key;
        }
        tx.created["file:" + e.partNumber] = e.file.key;
        // A part that was the file object (no bill of material) goes with it.
        if (tx.created.count("part:" + e.partNumber) && tx.created["part:" + e.partNumber] == made) {
          tx.created["part:" + e.partNumber] = e.file.key;
          if (e.main) mainPartKey = e.file.key;
        }
      }
    }
    // An existing file object not yet related to its part gets the relation; one the PDM
    // already relates to it (the client may not know of it) gets no second one.
    auto related = [&](const std::string& iPart, const std::string& iFile) {
      for (const std::string& rk : S().RelationsFrom(iPart)) {
        const PdmRelation* r = S().Relation(rk);
        if (r && r->cls == data.rules.partFileRelation && r->right == iFile) return true;
      }
      return false;
    };
    if (e.file.status == "EXISTING" && e.file.info == "NOT_RELATED_TO_PART" && !data.rules.partFileRelation.empty() &&
        !partKey.empty() && !tx.created.count("filerel:" + e.partNumber) && !related(partKey, e.file.key)) {
      tx.created["filerel:" + e.partNumber] = "";
      tx.relations.push_back(PdmRelation{NewRelationKey(), data.rules.partFileRelation, partKey, e.file.key, {}, {}});
    }
    if (!e.main && !tx.created.count("rel:" + e.partNumber) && e.rel.status == "NOT_IN_PDM" && !partKey.empty()) {
      tx.created["rel:" + e.partNumber] = "";
      PdmRelation r{NewRelationKey(),
                    data.rules.structureRelations.empty() ? std::string("-") : *data.rules.structureRelations.begin(),
                    "", partKey, {}, {}};
      if (const std::string* name = Find(e.props, "CatiaInstanceName")) Set(r.info, "CatiaInstanceName", *name);
      CountInstances(r);
      tx.relations.push_back(r);
    }
  }
  for (PdmRelation& r : tx.relations)
    if (r.left.empty()) r.left = mainPartKey;
  return true;
}

bool PdmStatefulService::Impl::MakeSyncDrawings(SyncRound& sync) {
  Call& c = sync.c;
  Transaction& tx = *sync.tx;
  const std::string& partNumber = sync.partNumber;
  const std::string& mainPartKey = sync.mainPartKey;
  std::vector<SyncDrawing>& drawings = sync.drawings;
  // The drawings of a drawing group. Each is the PDM's item of that file name (the client does
  // not know whether there is one), else a new one with the main part's number and the values
  // of its register form; it is related to the main part's CATIA file object, as a drawing of a
  // document is (a part without one relates to no drawing: the drawing keeps the part's number).
  const std::string drawingRelation = DrawingRelation();
  for (xmlNode* aux : PdmChildren(PdmChild(c.fn, "auxDrwNodesForSync"), "auxDrwNodeForSync")) {
    xmlNode* drawing = PdmChild(aux, "drwNode");
    const std::string fileName = DrawingFileName(aux);
    const SyncRecord file = ReadRecord(aux, "filePdmNodeForSync", N());
    const std::string cls = file.cls.empty() ? DrawingClass() : file.cls;
    if (fileName.empty() || cls.empty() || mainPartKey.empty()) continue;
    std::string key;
    if (auto made = tx.created.find("drawing:" + fileName); made != tx.created.end()) key = made->second;
    for (const std::string& k : key.empty() ? S().Match(cls, N().fileName, fileName) : std::vector<std::string>()) {
      const PdmItem* item = S().Item(k);
      const std::string* name = item ? item->Attr(N().fileName) : nullptr;
      if (!name || *name != fileName || !item->supersededBy.empty()) continue;
      if (!item->lockedBy.empty() && item->lockedBy != c.user)
        return FailSynchronization(sync, "\"" + item->key + "\" is checked out by " + item->lockedBy + ".");
      key = k;
      break;
    }
    if (key.empty()) {
      const PdmItem* part = S().Item(mainPartKey) ? S().Item(mainPartKey) : tx.Pending(mainPartKey);
      const std::string* number = part ? part->Attr(N().partNumber) : nullptr;
      PdmPairs values{{N().partNumber, number ? *number : partNumber}, {N().fileName, fileName}};
      for (xmlNode* d : PdmChildren(aux, "d"))
        if (PdmAttr(d, "class") == cls)
          for (const auto& [name, value] : AttributesOf(d))
            if (name != N().partNumber && name != N().fileName) Set(values, name, value);
      if (std::string why; !ReadDates(values, sync.c.dateForm, why)) return FailSynchronization(sync, why);
      PdmItem item = NewItem(cls, values, c.user);
      key = item.key;
      tx.created["drawing:" + fileName] = key;
      tx.items.push_back(item);
    }
    std::string document;
    for (const std::string& rk : S().RelationsFrom(mainPartKey)) {
      const PdmRelation* r = S().Relation(rk);
      if (r && r->cls == data.rules.partFileRelation && document.empty()) document = r->right;
    }
    for (const PdmRelation& r : tx.relations)
      if (r.cls == data.rules.partFileRelation && r.left == mainPartKey && document.empty()) document = r.right;
    if (!document.empty() && !drawingRelation.empty() && !tx.created.count("drawingrel:" + fileName) &&
        !Related(drawingRelation, document, key)) {
      tx.created["drawingrel:" + fileName] = "";
      tx.relations.push_back(PdmRelation{NewRelationKey(), drawingRelation, document, key, {}, {}});
    }
    drawings.push_back(SyncDrawing{drawing, key});
  }
  return true;
}

void PdmStatefulService::Impl::AnswerSyncRecords(SyncRound& sync) {
  const std::vector<SyncEntry>& entries = sync.entries;
  const std::vector<SyncDrawing>& drawings = sync.drawings;
  PdmXmlOut sec(sync.sections);
  auto records = [&](const SyncEntry& e) {
    const std::string partKey = e.part.status == "NOT_IN_PDM" ? sync.Created("part:" + e.partNumber) : e.part.key;
    const std::string fileKey = e.file.status == "NOT_IN_PDM" ? sync.Created("file:" + e.partNumber) : e.file.key;
    if (!partKey.empty()) SyncRecordOut(sec, "partPdmNodeForSync", sync.KeyStatus(partKey), sync.ClassOf(S(), partKey), partKey);
    if (!fileKey.empty())
      SyncRecordOut(sec, e.main ? "mainFilePdmNodeForSync" : "filePdmNodeForSync", sync.KeyStatus(fileKey), sync.ClassOf(S(), fileKey), fileKey);
  };
  sec.Open("mainPsnNodeForSync");
  records(entries[0]);
  sec.Close("mainPsnNodeForSync").Open("auxPsnNodesForSync");
  for (size_t i = 1; i < entries.size(); ++i) {
    sec.Open("auxPsnNodeForSync").Open("psnNode").Open("catiaProperties").A("CatiaPartNumber", entries[i].partNumber);
    sec.Close("catiaProperties").Close("psnNode");
    records(entries[i]);
    sec.Close("auxPsnNodeForSync");
  }
  sec.Close("auxPsnNodesForSync");
  if (!drawings.empty()) {
    sec.Open("auxDrwNodesForSync");
    for (const SyncDrawing& d : drawings) {
      sec.Open("auxDrwNodeForSync").Raw(PdmDump(d.node));
      SyncRecordOut(sec, "auxFilePdmNodeForSync", sync.KeyStatus(d.key), sync.ClassOf(S(), d.key), d.key);
      sec.Close("auxDrwNodeForSync");
    }
    sec.Close("auxDrwNodesForSync");
  }
}

bool PdmStatefulService::Impl::CheckSyncCommit(SyncRound& sync) {
  Call& c = sync.c;
  Transaction& tx = *sync.tx;
  const std::vector<SyncEntry>& entries = sync.entries;
  // Everything is there. The relations were queued in this round or in earlier ones, and the
  // PDM may have changed in between: each must still join two items (of the PDM or made by the
  // transaction), and another user's lock on its left item refuses it, as it refuses a
  // relation created on its own.
  for (const PdmRelation& r : tx.relations) {
    for (const std::string* end : {&r.left, &r.right})
      if (!S().Item(*end) && !tx.Pending(*end)) return FailSynchronization(sync, "There is no item \"" + *end + "\".");
    const PdmItem* left = S().Item(r.left);
    if (left && !left->lockedBy.empty() && left->lockedBy != c.user)
      return FailSynchronization(sync, "\"" + left->key + "\" is checked out by " + left->lockedBy + ".");
  }
  // The numbers and file names of its new items must still be free (another transaction may
  // have taken one since) and differ from each other, and so must the part number an existing
  // part takes from its product.
  for (const PdmItem& item : tx.items)
    if (const std::string why = Clash(item, std::string(), &tx.items); !why.empty()) return FailSynchronization(sync, why);
  for (const SyncEntry& e : entries) {
    const std::string* number = Find(e.props, "CatiaPartNumber");
    const PdmItem* part = e.part.status == "EXISTING" ? S().Item(e.part.key) : nullptr;
    if (!number || !part) continue;
    PdmItem renumbered = *part;
    Set(renumbered.attrs, N().partNumber, *number);
    if (const std::string why = Clash(renumbered, part->key); !why.empty()) return FailSynchronization(sync, why);
  }
  return true;
}

void PdmStatefulService::Impl::CommitSynchronization(SyncRound& sync) {
  Call& c = sync.c;
  Transaction& tx = *sync.tx;
  const std::vector<SyncEntry>& entries = sync.entries;
  const std::string& mainPartKey = sync.mainPartKey;
  const std::vector<SyncDrawing>& drawings = sync.drawings;
  const SyncSubject& id = sync.id;
  PdmXmlOut sec(sync.sections);
  // The transaction takes effect.
  for (const PdmItem& item : tx.items) S().AddItem(item);
  for (const PdmRelation& r : tx.relations) S().AddRelation(r);
  std::set<std::string> touched;
  for (const PdmItem& item : tx.items) touched.insert(item.key);
  for (const SyncDrawing& d : drawings) touched.insert(d.key);
  for (const SyncEntry& e : entries) {
    if (e.part.status == "EXISTING") {
      for (const auto& [name, value] : e.props)
        if (name == "CatiaPartNumber") S().SetAttr(e.part.key, N().partNumber, value);
        else if (name.compare(0, 5, "Catia") == 0) S().SetInfo(e.part.key, name, value);
      touched.insert(e.part.key);
    }
    if (e.rel.status == "TO_BE_DELETED") S().RemoveRelation(e.rel.key);
    if (e.rel.status == "TO_BE_MOVED" && !mainPartKey.empty()) {
      PdmRelation moved = *S().Relation(e.rel.key);
      S().RemoveRelation(moved.key);
      moved.left = mainPartKey;
      S().AddRelation(moved);
      touched.insert(moved.right);
    }
  }
  for (const std::string& key : touched) Item(c, key);
  PdmXmlOut rout(c.body);
  for (const PdmRelation& r : tx.relations) WriteRelation(rout, r, c.dateForm);
  // The CATIA files the request referred to, each with its product's properties and the item it
  // has now (a file new in this transaction by the item made for it), their design tables as
  // they came.
  if (xmlNode* refs = PdmChild(c.fn, "refCatiaFileNodesForSync")) {
    sec.Open("refCatiaFileNodesForSync");
    for (xmlNode* ref : PdmChildren(refs, "refCatiaFileNodeForSync")) {
      PdmPairs props;
      AllAttributes(PdmChild(ref, "psnNode"), props);
      const std::string* number = Find(props, "CatiaPartNumber");
      std::string named = number ? *number : std::string();
      if (auto before = tx.renamed.find(named); before != tx.renamed.end()) named = before->second;
      const SyncRecord file = ReadRecord(ref, "filePdmObj", N());
      const std::string key =
          file.status == "NOT_IN_PDM" ? (number ? sync.Created("file:" + named) : std::string()) : file.key;
      if (key.empty() || !PdmChild(ref, "psnNode") || (!S().Item(key) && !tx.Pending(key))) continue;
      sec.Open("refCatiaFileNodeForSync").Raw(PdmDump(PdmChild(ref, "psnNode")));
      SyncRecordOut(sec, "filePdmObj", sync.KeyStatus(key), sync.ClassOf(S(), key), key);
      if (xmlNode* tables = PdmChild(ref, "designTableMgrForSync")) sec.Raw(PdmDump(tables));
      sec.Close("refCatiaFileNodeForSync");
    }
    sec.Close("refCatiaFileNodesForSync");
  }
  std::string changed;
  auto name = [&](const std::string& iKey) { changed += (changed.empty() ? "" : ", ") + iKey; };
  for (const std::string& key : touched) name(key);
  for (const PdmRelation& r : tx.relations) name(r.key);
  for (const SyncEntry& e : entries)
    if (e.rel.status == "TO_BE_DELETED" || e.rel.status == "TO_BE_MOVED") name(e.rel.key);
  carriedOut[id] = changed;
  transactions.erase(id);
  c.changed = true;
}

}  // namespace pdmserver
