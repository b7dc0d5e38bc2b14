/*
 * Exercises documents, their services and the session on real files in a temporary folder. A test
 * typically writes small XML files, opens them into the session, and then checks the result
 * through the services, the session's lookups or the interfaces that the document answers.
 * Refusals are checked by message id as well as by failure. The session is shared by the whole
 * process, so it is deleted after each test; otherwise documents of one test would turn up in the
 * counts and lookups of the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIContainer.h"
#include "CATIDescendants.h"
#include "CATIDocId.h"
#include "CATIDocRoots.h"
#include "CATIExternalLink.h"
#include "CATIExternalLinks.h"
#include "CATILinkableObject.h"
#include "CATIPersistent.h"
#include "CATIPointedSymbols.h"
#include "CATIRedrawEvent.h"
#include "CATISpecObject.h"
#include "CATInit.h"
#include "CATLib.h"
#include "CATOmbObject.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

using ::testing::HasSubstr;

namespace {

// Each test gets a fresh fixture and so its own folder, which lets the tests reuse names such as
// Bolt.CATPart. TearDown runs before m_dir is destroyed, so the session goes first.
class DocumentTest : public QKTHostTest {
 protected:
  // A fatal failure in SetUp keeps the test body from running without a folder.
  void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds
  std::string File(const std::string& iName) const { return m_dir.File(iName); }
  // A fatal assertion inside a helper returns from the helper only; the test that called it goes
  // on and is marked as failed.
  void Write(const std::string& iName, const std::string& iXml) { ASSERT_TRUE(WriteTextFile(File(iName), iXml)); }
  // Fatal assertions need a void function, so this one records a failure and still returns the
  // pointer. Callers therefore assert that it is not null before they use it.
  CATDocument* Open(const std::string& iName, CATBoolean iReadOnly = FALSE) {
    CATDocument* doc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(File(iName).c_str(), doc, iReadOnly);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return doc;
  }
  TempFolder m_dir;
};

// Several tests count on this exact content. The root has four children: one Product, two Links
// and one Unknown. One link target is relative and the other absolute, and the revision is the
// first quoted "A" in the text, which the test of changed files searches for.
const char* const kPart =
    "<?xml version=\"1.0\"?>\n<Document type=\"CATPart\" format=\"1\">\n"
    "  <Product partNumber=\"BOLT\" revision=\"A\"/>\n"
    "  <Link kind=\"Context\" target=\"Asm.CATProduct\"/>\n"
    "  <Link kind=\"Downstream\" target=\"/elsewhere/Nut.CATPart\"/>\n"
    "  <Unknown keep=\"me\"><Inner/></Unknown>\n"
    "</Document>\n";

// Reads the type through the document's id object, which arrives with a reference that is released
// here. A failure gives an empty text, so a comparison with an expected type fails instead of
// crashing.
CATUnicodeString TypeOf(CATDocument* iDoc) {
  CATIDocId* id = nullptr;
  CATUnicodeString type;
  if (SUCCEEDED(iDoc->GetDocId(&id)) && id) {
    (void)id->GetType(type);  // an id always has a type
    id->Release();
  }
  return type;
}

TEST_F(DocumentTest, TypeComesFromTheFileExtension) {
  // The extension counts only in its exact case and only in the last part of the path: "g.catpart"
  // and "dir.CATPart/file" both give an empty type.
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {{"a.CATProduct", "CATProduct"}, {"/x/b.CATPart", "CATPart"}, {"c.CATDrawing", "CATDrawing"},
               {"d.cgr", "cgr"},           {"e.model", "model"},        {"f.QKTDoc", "QKTDoc"},
               {"g.catpart", ""},          {"h", ""},                   {"dir.CATPart/file", ""}};
  for (const Case& c : cases) EXPECT_EQ(CATDocument::TypeOfFileName(c.name), c.type) << c.name;
}

TEST_F(DocumentTest, OpenReadsTheFileAndTheSessionFindsItByPathNameAndPartNumber) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->StorageName(), File("Bolt.CATPart").c_str());
  EXPECT_EQ(doc->DisplayName(), "Bolt.CATPart");
  EXPECT_EQ(TypeOf(doc), "CATPart");
  EXPECT_FALSE(doc->IsDirty());
  EXPECT_FALSE(doc->IsReadOnly());

  CATSession* session = GetPtrSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->FindByStorageName(File("Bolt.CATPart").c_str()), doc);
  EXPECT_EQ(session->FindByDisplayName("Bolt.CATPart"), doc);
  EXPECT_EQ(session->FindByRootPartNumber("BOLT"), doc);
  // Part numbers are compared exactly, so another case is another key.
  EXPECT_EQ(session->FindByRootPartNumber("bolt"), nullptr);
  CATDocument* found = nullptr;
  EXPECT_EQ(CATDocumentServices::GetDocumentInSession("Bolt.CATPart", found), S_OK);
  EXPECT_EQ(found, doc);
  // found still points to the document from the lookup before, which makes the next check show
  // that a failed lookup clears it.
  EXPECT_EQ(CATDocumentServices::GetDocumentInSession("Other.CATPart", found), E_FAIL);
  EXPECT_EQ(found, nullptr);

  // Opening it again hands out the same document.
  EXPECT_EQ(Open("Bolt.CATPart"), doc);
  // A second entry for the same file would raise this to 2.
  EXPECT_EQ(session->GetDocumentCount(), 1);

  // A changed part number is found under its new value.
  doc->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product)->SetAttribute("partNumber", "BOLT-2");
  EXPECT_TRUE(doc->IsDirty());
  // The lookups above have already put "BOLT" in the session's map. The change of the attribute
  // has to mark that map as stale, or the old number would still answer.
  EXPECT_EQ(session->FindByRootPartNumber("BOLT"), nullptr);
  EXPECT_EQ(session->FindByRootPartNumber("BOLT-2"), doc);
}

// Documents that join after a lookup are found as a lookup over the whole session finds them:
// the first in session order answers a name that several documents share, a document leaving
// hands its names to the next, and a document renamed before the next lookup is found by its new
// names only.
TEST_F(DocumentTest, TheSessionFindsDocumentsThatJoinAfterALookupInSessionOrder) {
  // Builds a minimal part, so that two files can share one part number.
  const auto part = [](const char* iPartNumber) {
    return std::string("<?xml version=\"1.0\"?>\n<Document type=\"CATPart\" format=\"1\">\n  <Product partNumber=\"") +
           iPartNumber + "\"/>\n</Document>\n";
  };
  Write("Bolt.CATPart", part("BOLT"));
  Write("Bolt2.CATPart", part("BOLT"));
  Write("Nut.CATPart", part("NUT"));
  CATDocument* bolt = Open("Bolt.CATPart");
  ASSERT_NE(bolt, nullptr);
  CATSession* session = GetPtrSession();
  // This miss matters: it builds the maps while the session holds Bolt alone. The next two
  // documents are then added to existing maps, starting at the second document, instead of being
  // covered by a first full build.
  EXPECT_EQ(session->FindByRootPartNumber("NUT"), nullptr);
  CATDocument* bolt2 = Open("Bolt2.CATPart");
  CATDocument* nut = Open("Nut.CATPart");
  // Bolt2 carries the same number but joined later, and the map keeps the first document entered
  // for a key.
  EXPECT_EQ(session->FindByRootPartNumber("BOLT"), bolt);
  EXPECT_EQ(session->FindByRootPartNumber("NUT"), nut);
  EXPECT_EQ(session->FindByStorageName(File("Bolt2.CATPart").c_str()), bolt2);
  EXPECT_EQ(session->FindByDisplayName("Nut.CATPart"), nut);

  ASSERT_EQ(CATDocumentServices::Remove(*bolt), S_OK);
  // The removal makes the maps stale. Rebuilt over Bolt2 and Nut, they give "BOLT" to Bolt2, now
  // the first document with that number.
  EXPECT_EQ(session->FindByRootPartNumber("BOLT"), bolt2);
  EXPECT_EQ(session->FindByStorageName(File("Bolt.CATPart").c_str()), nullptr);

  CATDocument* screw = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Part", screw), S_OK);
  // The number is set before any lookup has seen the new document, so the maps should never hold
  // the number it was created with.
  screw->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product)->SetAttribute("partNumber", "SCREW");
  EXPECT_EQ(session->FindByRootPartNumber("SCREW"), screw);
  EXPECT_EQ(session->FindByDisplayName("SCREW.CATPart"), screw);
  // Four documents joined and Bolt left: Bolt2, Nut and the new part remain.
  EXPECT_EQ(session->GetDocumentCount(), 3);
}

TEST_F(DocumentTest, BadFilesFailWithAMessage) {
  Write("Broken.CATPart", "<Document type=\"CATPart\"><Product>");
  Write("Foreign.CATPart", "<html/>");
  Write("Wrong.CATPart", "<Document type=\"CATDrawing\"/>");
  // Two of these files are never written. Missing.CATPart has a known extension and fails on
  // opening, while Bolt.txt fails on its type, which shows that the extension is judged before the
  // file is looked for.
  struct Case {
    const char* file;
    const char* msgId;
  } cases[] = {{"Broken.CATPart", "CATXMLParser.ParseError_1001"},
               {"Foreign.CATPart", "CATObjectModeler.NotAStandInDocument_1003"},
               {"Wrong.CATPart", "CATObjectModeler.TypeMismatch_1004"},
               {"Missing.CATPart", "CATObjectModeler.CannotOpen_1002"},
               {"Bolt.txt", "CATObjectModeler.UnknownDocumentType_1001"}};
  for (const Case& c : cases) {
    CATDocument* doc = nullptr;
    EXPECT_THAT(CATDocumentServices::OpenDocument(File(c.file).c_str(), doc), FailsWithMessageId(c.msgId)) << c.file;
    // On failure the output pointer has to be null, so that a caller cannot go on with half a
    // document.
    EXPECT_EQ(doc, nullptr);
    // Reading the root part number refuses the file alike.
    CATUnicodeString partNumber = "before";
    EXPECT_THAT(CATDocumentServices::ReadRootPartNumber(File(c.file).c_str(), partNumber), FailsWithMessageId(c.msgId))
        << c.file;
    // The starting value "before" makes it visible that a refused read clears the output and does
    // not just leave it alone.
    EXPECT_EQ(partNumber, "") << c.file;
  }
  // No failed open may leave a document behind in the session.
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 0);
}

TEST_F(DocumentTest, TheRootPartNumberIsReadWithoutADocumentOfTheSession) {
  Write("Bolt.CATPart", kPart);
  Write("Asm.CATProduct",
        "<Document type=\"CATProduct\" format=\"1\"><Product partNumber=\"ASM\">"
        "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/></Product></Document>");
  Write("Asm.CATDrawing", "<Document type=\"CATDrawing\" format=\"1\"><Drawing><Sheet name=\"S\"/></Drawing></Document>");
  // A part without a Product, like the drawing above, is a valid file without a root part number:
  // the read succeeds and gives an empty text.
  Write("Empty.CATPart", "<Document type=\"CATPart\" format=\"1\"/>");
  const std::pair<const char*, const char*> cases[] = {
      {"Bolt.CATPart", "BOLT"}, {"Asm.CATProduct", "ASM"}, {"Asm.CATDrawing", ""}, {"Empty.CATPart", ""}};
  for (const auto& [file, expected] : cases) {
    CATUnicodeString partNumber = "before";
    EXPECT_EQ(CATDocumentServices::ReadRootPartNumber(File(file).c_str(), partNumber), S_OK) << file;
    EXPECT_EQ(partNumber, expected) << file;
  }
  // Nothing was opened, the instance's document neither.
  const CATSession* session = GetPtrSession();
  // Reading need not create a session at all, so null is accepted as well as an empty one.
  EXPECT_TRUE(!session || session->GetDocumentCount() == 0);
}

TEST_F(DocumentTest, ChangeSaveAndReopenKeepsEverythingIncludingUnknownContent) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);
  CATOmbObject* product = doc->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
  // The value holds the characters that XML has to escape, so it comes back unchanged only if
  // writing and reading agree on the escapes.
  product->SetAttribute("nomenclature", "Bolt <M8> & \"washer\"");
  ASSERT_EQ(CATDocumentServices::Save(*doc), S_OK);
  EXPECT_FALSE(doc->IsDirty());
  // Saving changes the file, so the document has to take a new stamp of it; otherwise its own save
  // would look like a change from outside.
  EXPECT_FALSE(doc->FileChangedOnDisk());
  // Without this removal the next Open would hand back the document in memory, and nothing would
  // be read from the file.
  ASSERT_EQ(CATDocumentServices::Remove(*doc), S_OK);
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 0);

  CATDocument* again = Open("Bolt.CATPart");
  ASSERT_NE(again, nullptr);
  CATOmbObject* root = again->GetRootObject();
  EXPECT_EQ(root->GetFirstChildOfKind(CATOmbKinds::Product)->GetAttributeText("nomenclature"),
            "Bolt <M8> & \"washer\"");
  EXPECT_EQ(root->GetChildrenOfKind(CATOmbKinds::Link).size(), 2u);
  CATOmbObject* unknown = root->GetFirstChildOfKind("Unknown");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->GetAttributeText("keep"), "me");
  // The nested Inner element survives too, so unknown content is kept as a whole tree and not only
  // as its attributes.
  EXPECT_EQ(unknown->GetChildCount(), 1);
  // The value is escaped once in the file.
  EXPECT_THAT(ReadTextFile(File("Bolt.CATPart")), HasSubstr("Bolt &lt;M8&gt; &amp; &quot;washer&quot;"));
}

TEST_F(DocumentTest, SaveAsMovesTheDocumentAndAFailedSaveAsLeavesItAsItWas) {
  Write("Bolt.CATPart", kPart);
  Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
  CATDocument* bolt = Open("Bolt.CATPart");
  CATDocument* nut = Open("Nut.CATPart");
  ASSERT_TRUE(bolt && nut);
  // Kept to prove later that the refused SaveAs onto Nut's file did not write a byte of it.
  const std::string before = ReadTextFile(File("Nut.CATPart"));
  CATUnicodeString id = bolt->GetIdentifier();

  // Refused: the file of another document of the session, a wrong extension, a missing folder.
  EXPECT_THAT(CATDocumentServices::SaveAs(*bolt, File("Nut.CATPart").c_str()),
              FailsWithMessageId("CATObjectModeler.FileOfAnotherDocument_1008"));
  EXPECT_THAT(CATDocumentServices::SaveAs(*bolt, File("Bolt.CATProduct").c_str()),
              FailsWithMessageId("CATObjectModeler.TypeMismatch_1004"));
  // The parent folders do not exist, so the writing itself fails; the check of the storage name
  // below shows that the document did not move.
  EXPECT_TRUE(FAILED(CATDocumentServices::SaveAs(*bolt, File("no/such/Bolt.CATPart").c_str())));
  EXPECT_THAT(CATDocumentServices::SaveAs(*bolt, File("Bolt.step").c_str(), "step"),
              FailsWithMessageId("CATObjectModeler.UnknownFormat_1007"));
  EXPECT_EQ(ReadTextFile(File("Nut.CATPart")), before);
  EXPECT_EQ(bolt->StorageName(), File("Bolt.CATPart").c_str());

  ASSERT_EQ(CATDocumentServices::SaveAs(*bolt, File("Bolt2.CATPart").c_str()), S_OK);
  EXPECT_EQ(bolt->DisplayName(), "Bolt2.CATPart");
  // SaveAs moves the document but keeps its identity, whereas SaveAsNew further down has to give
  // it a new identifier.
  EXPECT_EQ(bolt->GetIdentifier(), id);
  EXPECT_EQ(GetPtrSession()->FindByStorageName(File("Bolt2.CATPart").c_str()), bolt);
  // The session must drop the old path when the document moves, or one document would answer to
  // two files.
  EXPECT_EQ(GetPtrSession()->FindByStorageName(File("Bolt.CATPart").c_str()), nullptr);

  ASSERT_EQ(CATDocumentServices::SaveAsNew(*bolt, File("Bolt3.CATPart").c_str()), S_OK);
  EXPECT_NE(bolt->GetIdentifier(), id);

  // A derived format writes another file and leaves the document where it is.
  ASSERT_EQ(CATDocumentServices::SaveAs(*bolt, File("Bolt3_sheet.pdf").c_str(), "pdf"), S_OK);
  EXPECT_EQ(CATFileAccess(File("Bolt3_sheet.pdf").c_str(), 0), 0);
  // After the export the document is still Bolt3.CATPart, the name that SaveAsNew gave it.
  EXPECT_EQ(bolt->DisplayName(), "Bolt3.CATPart");
}

TEST_F(DocumentTest, ReadOnlyDocumentsAreNotSaved) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart", TRUE);
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->IsReadOnly());
  const std::string before = ReadTextFile(File("Bolt.CATPart"));
  // The change gives Save something to write, so the unchanged file below shows a refusal and not
  // a save that had nothing to do.
  doc->GetRootObject()->SetAttribute("x", "1");
  EXPECT_THAT(CATDocumentServices::Save(*doc), FailsWithMessageId("CATObjectModeler.ReadOnly_1009"));
  EXPECT_EQ(ReadTextFile(File("Bolt.CATPart")), before);
  // The flag alone stood in the way: the same document with the same change can be saved once it
  // is cleared.
  doc->SetReadOnly(FALSE);
  EXPECT_EQ(CATDocumentServices::Save(*doc), S_OK);

  // A file without write permission opens read-only.
  Write("Locked.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"L\"/></Document>");
  // Mode 0444 lets everyone read the file and no one write it.
  ASSERT_EQ(::chmod(File("Locked.CATPart").c_str(), 0444), 0);
  CATDocument* locked = Open("Locked.CATPart");
  ASSERT_NE(locked, nullptr);
  // The superuser may write despite the file mode, so the expectation would not hold when the
  // tests run as root.
  if (::geteuid() != 0) {
    EXPECT_TRUE(locked->IsReadOnly());
  }
}

TEST_F(DocumentTest, LockedDocumentsStayInTheSession) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);
  // An unlock without a lock is an error, so the count cannot fall below zero.
  EXPECT_THAT(CATUnLockDocument(*doc), FailsWithMessageId("CATObjectModeler.NotLocked_1012"));
  ASSERT_EQ(CATLockDocument(*doc), S_OK);
  // Locks are counted. After two locks, the first unlock leaves one, and Remove is still refused;
  // only the second makes the document removable.
  ASSERT_EQ(CATLockDocument(*doc), S_OK);
  EXPECT_THAT(CATDocumentServices::Remove(*doc), FailsWithMessageId("CATObjectModeler.Locked_1010"));
  EXPECT_EQ(CATUnLockDocument(*doc), S_OK);
  EXPECT_THAT(CATDocumentServices::Remove(*doc), FailsWithMessageId("CATObjectModeler.Locked_1010"));
  EXPECT_EQ(CATUnLockDocument(*doc), S_OK);
  EXPECT_EQ(CATDocumentServices::Remove(*doc), S_OK);
  EXPECT_EQ(ListDocuments()->Size(), 0);
}

TEST_F(DocumentTest, NewDocumentsAreNamedAfterTheirRootPartNumber) {
  CATDocument* part = nullptr;
  CATDocument* product = nullptr;
  CATDocument* drawing = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Part", part), S_OK);
  ASSERT_EQ(CATDocumentServices::New("CATProduct", product), S_OK);
  ASSERT_EQ(CATDocumentServices::New("Drawing", drawing), S_OK);
  // The output pointer is reused on purpose: the refused type has to set it to null, while the
  // first part stays in the session and can still be reached through the list.
  EXPECT_THAT(CATDocumentServices::New("Sketch", part), FailsWithMessageId("CATObjectModeler.UnknownDocumentType_1001"));
  EXPECT_EQ(part, nullptr);
  ASSERT_EQ(CATDocumentServices::New("Part", part), S_OK);
  // Two parts, one product and one drawing; the refused "Sketch" adds nothing.
  EXPECT_EQ(ListDocuments()->Size(), 4);
  // Lists count from 1, so this is the part created first.
  EXPECT_EQ(TypeOf((*ListDocuments())[1]), "CATPart");
  EXPECT_EQ(TypeOf(product), "CATProduct");
  EXPECT_EQ(TypeOf(drawing), "CATDrawing");
  EXPECT_FALSE(part->IsSaved());
  // Two new parts must get different names, since a lookup by name answers with the first match
  // only.
  EXPECT_NE(part->DisplayName(), (*ListDocuments())[1]->DisplayName());

  CATOmbObject* root = part->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
  root->SetAttribute("partNumber", "P-100");
  // While a document has no file, both of its names are made from the root part number and the
  // extension of its type, so they follow each change of the attribute.
  EXPECT_EQ(part->DisplayName(), "P-100.CATPart");
  EXPECT_EQ(part->StorageName(), "P-100.CATPart");
  CATDocument* found = nullptr;
  EXPECT_EQ(CATDocumentServices::GetDocumentInSession("P-100.CATPart", found), S_OK);
  EXPECT_EQ(found, part);
  // Never saved: Save needs a name first.
  EXPECT_THAT(CATDocumentServices::Save(*part), FailsWithMessageId("CATObjectModeler.NoFileName_1006"));
  ASSERT_EQ(CATDocumentServices::SaveAs(*part, File("P-100.CATPart").c_str()), S_OK);
  EXPECT_TRUE(part->IsSaved());
}

TEST_F(DocumentTest, FileChangedOnDiskIsDecidedBySizeTimeAndContent) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(doc->FileChangedOnDisk());
  // Same size, same second, other content: changed.
  std::string text = ReadTextFile(File("Bolt.CATPart"));
  // find gives the position of the opening quote, and one further is the letter. Replacing one
  // letter by another keeps the size of the file the same.
  text[text.find("\"A\"") + 1] = 'B';
  CATLONG64 seconds = 0;
  ASSERT_EQ(CATGetFileModificationTime(File("Bolt.CATPart").c_str(), &seconds), CATLibSuccess);
  Write("Bolt.CATPart", text);
  // Writing moved the modification time. Setting it back to the old second leaves the content as
  // the only sign of the change.
  ASSERT_EQ(CATSetFileTimes(File("Bolt.CATPart").c_str(), seconds), CATLibSuccess);
  EXPECT_TRUE(doc->FileChangedOnDisk());
  // Saved again: the file is the document's own.
  ASSERT_EQ(CATDocumentServices::Save(*doc), S_OK);
  EXPECT_FALSE(doc->FileChangedOnDisk());
  // Only touched: same content, not changed.
  ASSERT_EQ(CATSetFileTimes(File("Bolt.CATPart").c_str(), seconds - 100), CATLibSuccess);
  // The time now differs by more than a second, yet equal content outweighs it.
  EXPECT_FALSE(doc->FileChangedOnDisk());
}

TEST_F(DocumentTest, DocumentInterfacesAnswerFromTheContent) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);

  CATIDocRoots_var roots(doc);
  ASSERT_TRUE(!!roots);
  // The list is allocated for the caller, who deletes it below.
  CATListValCATBaseUnknown_var* list = roots->GiveDocRoots();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Size(), 1);
  CATOmbObject* product = dynamic_cast<CATOmbObject*>((*list)[1].Impl());
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->GetAttributeText("partNumber"), "BOLT");
  delete list;

  CATILinkableObject_var linkable(product);
  ASSERT_TRUE(!!linkable);
  EXPECT_EQ(linkable->GetDocument(), doc);

  CATIPersistent_var persistent(doc);
  ASSERT_TRUE(!!persistent);
  // The same handle is asked before and after SetDirty, so the interface has to read the
  // document's present state and not a copy taken when the handle was made.
  EXPECT_FALSE(persistent->Dirty());
  doc->SetDirty();
  EXPECT_TRUE(persistent->Dirty());

  CATInit_var init(doc);
  ASSERT_TRUE(!!init);
  CATBaseUnknown* container = init->GetRootContainer("CATBaseUnknown");
  ASSERT_NE(container, nullptr);
  // An interface pointer need not be the object's own address, so the objects behind the pointers
  // are compared. The returned pointer carries a reference, which is released next.
  EXPECT_EQ(container->GetImpl(), doc->GetRootObject());
  container->Release();
  EXPECT_EQ(init->GetRootContainer("NoSuchInterface"), nullptr);

  CATIExternalLinks_var links(doc);
  ASSERT_TRUE(!!links);
  CATListValCATBaseUnknown_var linkList;
  ASSERT_EQ(links->ListLinks(linkList), S_OK);
  ASSERT_EQ(linkList.Size(), 2);
  CATIExternalLink_var first(linkList[1]);
  CATIExternalLink_var second(linkList[2]);
  ASSERT_TRUE(!!first && !!second);
  CATUnicodeString type, path;
  EXPECT_EQ(first->GetLinkType(type), S_OK);
  EXPECT_EQ(type, "Context");
  EXPECT_EQ(first->GetTargetPath(path), S_OK);
  // A relative target is resolved against the folder of the document; an absolute one, as in the
  // second link, is given as it stands.
  EXPECT_EQ(path, File("Asm.CATProduct").c_str());
  EXPECT_EQ(second->GetTargetPath(path), S_OK);
  EXPECT_EQ(path, "/elsewhere/Nut.CATPart");

  CATIPointedSymbols_var pointed(doc);
  ASSERT_TRUE(!!pointed);
  CATListValCATUnicodeString names;
  ASSERT_EQ(pointed->ListPointedFiles(names), S_OK);
  ASSERT_EQ(names.Size(), 2);
  // This interface reports file names only, so the folder of the second target is dropped.
  EXPECT_EQ(names[1], "Asm.CATProduct");
  EXPECT_EQ(names[2], "Nut.CATPart");

  CATIDescendants_var descendants(doc->GetRootObject());
  ASSERT_TRUE(!!descendants);
  CATListValCATBaseUnknown_var all;
  ASSERT_EQ(descendants->GetAllChildren("CATIExternalLink", all), S_OK);
  EXPECT_EQ(all.Size(), 2);
  ASSERT_EQ(descendants->GetDirectChildren("CATBaseUnknown", all), S_OK);
  // The four are the Product, both Links and the Unknown element; Inner lies one level deeper and
  // does not count. The list held two entries from the call before, so a result of 4 and not 6
  // shows that it is refilled, not extended.
  EXPECT_EQ(all.Size(), 4);
}

TEST_F(DocumentTest, BrokenLinksAreRepairedFromTheDocumentsFolder) {
  Write("Bolt.CATPart", kPart);
  Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);
  // Asm.CATProduct exists nowhere: it stays broken; /elsewhere/Nut.CATPart lies next to Bolt.
  EXPECT_EQ(CATResetDocumentBrokenLinks(doc), S_FALSE);
  // This vector counts from 0, unlike the CATIA lists, so index 1 is the link to the nut.
  CATOmbObject* nutLink = doc->GetRootObject()->GetChildrenOfKind(CATOmbKinds::Link)[1];
  // The repaired target is stored relative to the document's folder.
  EXPECT_EQ(nutLink->GetAttributeText("target"), "Nut.CATPart");
  Write("Asm.CATProduct", "<Document type=\"CATProduct\"/>");
  // Once the assembly's file exists next to the part, no link is broken and S_FALSE turns into
  // S_OK.
  EXPECT_EQ(CATResetDocumentBrokenLinks(doc), S_OK);
  EXPECT_EQ(CATResetDocumentBrokenLinks(nullptr), E_FAIL);
}

TEST_F(DocumentTest, PlaceholderDocumentsOpenWhateverTheyHold) {
  // The root element is not a Document. A CATPart with a foreign root is refused, but this type is
  // opened without regard to its content.
  Write("1.QKTDoc", "<dummy/>\n\n");
  CATDocument* doc = Open("1.QKTDoc");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(TypeOf(doc), "QKTDoc");
  ASSERT_EQ(CATDeleteFile(File("1.QKTDoc").c_str()), CATLibSuccess);
  // An open document does not depend on its file: with the file deleted, the session still finds
  // it.
  EXPECT_EQ(GetPtrSession()->FindByDisplayName("1.QKTDoc"), doc);
}

TEST_F(DocumentTest, DeletingTheSessionReleasesLockedDocuments) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(CATLockDocument(*doc), S_OK);
  // A lock makes Remove refuse, but deleting the session takes no notice of it. TearDown deletes
  // once more, which succeeds without a session.
  EXPECT_EQ(Delete_Session("test"), S_OK);
  EXPECT_EQ(GetPtrSession(), nullptr);
  // Without a session there is no list at all, so callers have to expect null and not an empty
  // list.
  EXPECT_EQ(ListDocuments(), nullptr);
}

TEST_F(DocumentTest, ObjectsAreFeaturesOfTheirDocumentsContainer) {
  Write("Bolt.CATPart", kPart);
  CATDocument* doc = Open("Bolt.CATPart");
  ASSERT_NE(doc, nullptr);
  CATOmbObject* product = doc->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
  CATISpecObject_var feature(product);
  ASSERT_TRUE(!!feature);
  EXPECT_EQ(feature->GetName(), "BOLT");
  CATILinkableObject_var container(feature->GetFeatContainer());
  ASSERT_TRUE(!!container);
  EXPECT_EQ(container->GetDocument(), doc);
  CATIContainer_var root(doc->GetRootObject());
  ASSERT_TRUE(!!root);
  EXPECT_EQ(root->GetContainerDocument(), doc);
  // Only the root object answers as a container; an object below it gives an empty handle.
  EXPECT_TRUE(!CATIContainer_var(product));
  // The Product's father is the top of the tree, which has no father of its own.
  EXPECT_TRUE(!feature->GetFather()->GetFather());

  CATIRedrawEvent_var redraw(product);
  ASSERT_TRUE(!!redraw);
  EXPECT_EQ(redraw->Redraw(), S_OK);
  // A new handle sees the count made through the first one, so the count belongs to the object and
  // not to the handle.
  EXPECT_EQ(CATIRedrawEvent_var(product)->GetRedrawCount(), 1);
}

}  // namespace
