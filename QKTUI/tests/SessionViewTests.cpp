// The session's view modes and the list-view collection: the list values of an object, finding
// an object, the XML text (golden, round trip), reading the modes once after a login.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATSettingRepository.h"
#include "QKTGlobVarsUtil.h"
#include "QKTListViewObject.h"
#include "QKTLoginDialog.h"
#include "QKTProcessTest.h"
#include "QKTSessionDialog.h"
#include "TSTSchema.h"
#include "TSTTexts.h"

namespace {

// Checks how list-view objects keep several values in one braced text and travel through XML, and
// how the session's view modes are taken from stored settings or the schema. The object tests work
// on collections built in the test itself. The mode tests depend on process-wide state and on
// order: UseSchema and Store prepare the schema and the setting, SetLoginOk(1) opens the way to
// reading, and the first query after that fixes the mode.
class ListViewObjects : public QKTProcessTest {};

TEST_F(ListViewObjects, ValuesReadAsLists) {
  struct Row {
    const char* value;
    std::vector<std::string> list;
  };
  // An element runs from an opening brace to the next closing one, so "{a{b}" holds the single
  // element "a{b". Text between elements is dropped, a last element without a closing brace runs
  // to the end, and a text without braces is one element. An empty text has no elements, while
  // "{}" has one empty element.
  const Row rows[] = {
      {"{a}{b}{c}", {"a", "b", "c"}}, {"x{a}y{b}", {"a", "b"}}, {"{a{b}", {"a{b"}}, {"{abc", {"abc"}},
      {"{a}{bc", {"a", "bc"}},        {"abc", {"abc"}},         {"", {}},         {"{}", {""}},
      {"{x}", {"x"}},                 {"{}{y}", {"", "y"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    QKTListViewObjectCollection collection;
    QKTListViewObject* pObject = collection.AddNewObject("P");
    pObject->SetValue("K", row.value);
    EXPECT_EQ(TSTTexts(pObject->GetValueAsList("K")), row.list);
  }
  QKTListViewObjectCollection collection;
  EXPECT_TRUE(TSTTexts(collection.AddNewObject("P")->GetValueAsList("missing")).empty());
}

TEST_F(ListViewObjects, ListChangesKeepEachKeyOnce) {
  QKTListViewObjectCollection collection;
  QKTListViewObject* pObject = collection.AddNewObject("P");
  pObject->SetValue("K", "abc");
  // Appending to a plain value first turns that value into an element of its own, so "abc" becomes
  // "{abc}" before "{d}" follows.
  pObject->AppendValueToList("K", "d");
  EXPECT_EQ(pObject->GetValue("K"), "{abc}{d}");
  // Appending to an unknown key creates it.
  pObject->AppendValueToList("New", "d");
  EXPECT_EQ(pObject->GetValue("New"), "{d}");
  // Insert positions count from 0: position 1 puts "x" between "abc" and "d".
  pObject->InsertValueInList("K", "x", 1);
  EXPECT_EQ(pObject->GetValue("K"), "{abc}{x}{d}");
  pObject->InsertValueInList("K", "first", 0);
  // A position past the end appends, so 99 on four elements adds a fifth.
  pObject->InsertValueInList("K", "last", 99);
  EXPECT_EQ(pObject->GetValue("K"), "{first}{abc}{x}{d}{last}");
  // Swap positions count from 1, unlike those of InsertValueInList: 1 and 5 exchange the first and
  // last of five elements, and 0 is already outside.
  pObject->SwapValuesInList("K", 1, 5);
  pObject->SwapValuesInList("K", 0, 7);  // outside: nothing moves
  EXPECT_EQ(pObject->GetValue("K"), "{last}{abc}{x}{d}{first}");
  // The absent element is ignored. Removing the last element leaves an empty value, and the key
  // itself stays, as the key list below shows.
  for (const char* element : {"last", "abc", "x", "d", "first", "absent"}) pObject->RemoveValueFromList("K", element);
  EXPECT_EQ(pObject->GetValue("K"), "");
  EXPECT_EQ(TSTTexts(pObject->GetKeys()), (std::vector<std::string>{"K", "New"}));
}

TEST_F(ListViewObjects, ObjectsAreFoundByTheFirstPartOfTheName) {
  struct Row {
    const char* name;
    std::vector<const char*> objects;
    int found;  // index from 0 into objects, -1 for none
  };
  // The part before the slash is tried before the whole name: "A/B" finds the first "A" at index 1
  // although an object "A/B" stands at index 0. Without an "A" the whole name is found. An empty
  // first part, as in "/P", is passed over, and among equal names the first object wins.
  const Row rows[] = {
      {"A/B", {"A/B", "A", "A"}, 1},
      {"A/B", {"X", "A/B"}, 1},
      {"A/B", {"X"}, -1},
      {"/P", {"P"}, 0},
      {"P", {"P", "P"}, 0},
      {"Q", {"P"}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QKTListViewObjectCollection collection;
    std::vector<QKTListViewObject*> objects;
    // Keeps the returned pointers, since the expectation compares object identity; with two
    // objects named "P" the names alone could not tell them apart.
    for (const char* name : row.objects) objects.push_back(collection.AddNewObject(name));
    EXPECT_EQ(collection.GetObject(row.name), row.found < 0 ? nullptr : objects[static_cast<size_t>(row.found)]);
  }
}

TEST_F(ListViewObjects, TheTextIsOneLineOfElements) {
  QKTListViewObjectCollection collection;
  QKTListViewObject* pObject = collection.AddNewObject("P");
  pObject->SetValue("CLASSNAMEDISPLAY", "D");
  pObject->SetValue("ATTRIBUTESCUSTOM", "{x}{y}");
  // An object without keys must still appear in the text, as an opening and a closing tag.
  collection.AddNewObject("Empty");
  CATUnicodeString text;
  collection.GetAsXml("Q", &text);
  // Compared character for character, including the blanks around the equals signs and the order
  // in which keys and objects were added. The single value gets one v element, the two-element
  // list gets two and the list type.
  EXPECT_EQ(text.StdString(),
            "<Q><class name = \"P\"><a name = \"CLASSNAMEDISPLAY\" type = \"CATUnicodeString\"><v>D</v></a>"
            "<a name = \"ATTRIBUTESCUSTOM\" type = \"CATListOfCATUnicodeString\"><v>x</v><v>y</v></a></class>"
            "<class name = \"Empty\"></class></Q>");
  QKTListViewObjectCollection empty;
  CATUnicodeString emptyText;
  empty.GetAsXml("Q", &emptyText);
  EXPECT_EQ(emptyText.StdString(), "<Q></Q>");
  // Has no expectation of its own; the call only has to return with a null output.
  collection.GetAsXml("Q", nullptr);  // nothing to append to
}

TEST_F(ListViewObjects, TheTextComesBackAsItWasWritten) {
  struct Row {
    const char* name;
    const char* key;
    const char* value;
    std::vector<std::string> list;  // the value read back as a list
  };
  // The rows cover markup characters in name, key and value, letters outside ASCII, a list of one
  // element and an empty value.
  const Row rows[] = {
      {"P", "CLASSNAMEDISPLAY", "Teile & \"Baugruppen\" <alt>", {"Teile & \"Baugruppen\" <alt>"}},
      {"A&B<\"C\">", "K&<\"", "{x&y}{<z>}", {"x&y", "<z>"}},
      {"Größe", "Länge", "{Maß}{Ω}{日本}", {"Maß", "Ω", "日本"}},
      {"P", "ONE", "{x}", {"x"}},
      {"P", "EMPTY", "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + std::string(" ") + row.key);
    QKTListViewObjectCollection written;
    written.AddNewObject(row.name)->SetValue(row.key, row.value);
    CATUnicodeString text;
    written.GetAsXml("Std", &text);
    QKTListViewObjectCollection read;
    ASSERT_EQ(read.FillFromXml(text), S_OK) << text.StdString();
    ASSERT_EQ(read.GetObjectCount(), 1);
    // GetObjectAt counts from 1, so this is the only object.
    EXPECT_EQ(read.GetObjectAt(1)->GetClassName().StdString(), row.name);
    EXPECT_EQ(TSTTexts(read.GetObjectAt(1)->GetKeys()), std::vector<std::string>{row.key});
    // Compared as lists rather than raw texts, because "x" and "{x}" both read as the one element
    // "x".
    EXPECT_EQ(TSTTexts(read.GetObjectAt(1)->GetValueAsList(row.key)), row.list);
  }
}

TEST_F(ListViewObjects, ReadingAddsObjectsAsTheTextHoldsThem) {
  QKTListViewObjectCollection read;
  // Equal names are not merged: both "P" elements become objects of their own, and the nameless
  // ones count too, which makes four.
  ASSERT_EQ(read.FillFromXml("<Std><class name = \"P\"/><class name = \"P\"><a name=\"k\"><v>1</v></a></class>"
                             "<class name = \"\"/><class name = \"\"/></Std>"),
            S_OK);
  ASSERT_EQ(read.GetObjectCount(), 4);
  // A search by name returns the first "P", which has no keys; the value sits in the second.
  EXPECT_EQ(read.GetObject("P"), read.GetObjectAt(1));
  EXPECT_EQ(read.GetObjectAt(2)->GetValue("k"), "1");
  // Objects read with an empty name must still end up with names that differ from each other.
  EXPECT_NE(read.GetObjectAt(3)->GetClassName(), read.GetObjectAt(4)->GetClassName());
  // Objects without a name are not written: no XML text can carry their names.
  CATUnicodeString text;
  read.GetAsXml("Std", &text);
  // Position 5 is directly behind the five characters of the opening Std tag.
  EXPECT_EQ(text.StdString().find("<class name = \"P\"></class><class name = \"P\">"), 5u);
  // The one expected border between two class elements starts at 23, which is 5 plus the 18
  // characters of the first opening tag. Searching from 40 passes it, so another hit would mean a
  // third object was written.
  EXPECT_EQ(text.StdString().find("</class><class", 40), std::string::npos);

  QKTListViewObjectCollection broken;
  // The class element is never closed; the read must fail without leaving a half-read "P" behind.
  EXPECT_TRUE(FAILED(broken.FillFromXml("<Std><class name = \"P\"></Std>")));
  EXPECT_EQ(broken.GetObjectCount(), 0);
}

// ---- View modes -----------------------------------------------------------------------------------

const char* const kQueryModes[] = {"listViewWindow", "treeWindow"};

class SessionViewModes : public QKTProcessTest {
 protected:
  // A schema with the query mode (none: no session settings).
  void UseSchema(const char* iQueryMode) {
    std::string body = "<form name=\"Login\"/>";
    // A null mode leaves the sessionSettings element out altogether, which differs from naming a
    // mode.
    if (iQueryMode) body += std::string("<sessionSettings><queryMode name=\"") + iQueryMode + "\"/></sessionSettings>";
    ASSERT_TRUE(WriteTextFile(m_dir.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), body)));
    SetEnv("QKT_SCHEMA_FILE", m_dir.File("schema.xml"));
    SetEnv("QKT_XMAP", m_dir.Path());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
  }
  static void Store(const char* iKey, int iValue) {
    // Writes one integer; a return value of 1 is taken as success.
    ASSERT_EQ(QKTSessionDialog::GetOptionsRepository()->WriteSetting(iKey, &iValue, 1), 1);
  }
  TempFolder m_dir;
};

TEST_F(SessionViewModes, EachModeIsReadOnceAfterALogin) {
  typedef unsigned char (*Query)();
  struct Mode {
    const char* key;
    Query query;
    unsigned char fallback;  // key absent, with the query mode "treeWindow"
  };
  const Mode modes[] = {
      {"UseListView", &QKTSessionDialog::IsListViewSelected, 0},
      {"UseShowRelations", &QKTSessionDialog::IsShowRelationsSelected, 1},
      {"UseShowCATDrawings", &QKTSessionDialog::IsShowCATDrawingsSelected, 1},
      {"UseHideShow", &QKTSessionDialog::IsHideShowSelected, 1},
      {"UseActivateDeactivate", &QKTSessionDialog::IsActivateDeactivateSelected, 0},
  };
  struct Stored {
    const char* name;
    int value;  // -1: absent
  };
  const Stored stored[] = {{"absent", -1}, {"0", 0}, {"1", 1}, {"2 counts as absent", 2}};
  for (const Mode& mode : modes) {
    for (const Stored& s : stored) {
      SCOPED_TRACE(std::string(mode.key) + " " + s.name);
      // A mode, once read, lasts for the process, so each of the 20 combinations of mode and
      // stored value has to start from a fresh state.
      ResetProcessState();
      UseSchema("treeWindow");
      if (s.value >= 0) Store(mode.key, s.value);
      // This early query must not fix the mode either: with a stored 1 it gives 0 here and 1 after
      // the login.
      EXPECT_EQ(mode.query(), 0) << "before the login nothing is read";
      QKTLoginDialog::SetLoginOk(1);
      // Only 0 and 1 count as stored. A 2 falls back, giving 0 for UseListView but 1 for
      // UseShowRelations.
      const unsigned char expected = (s.value == 0 || s.value == 1) ? static_cast<unsigned char>(s.value) : mode.fallback;
      EXPECT_EQ(mode.query(), expected);
      // Read once: another writer's change and a new login leave the mode.
      Store(mode.key, expected ? 0 : 1);
      QKTLoginDialog::SetLoginOk(0);
      QKTLoginDialog::SetLoginOk(1);
      EXPECT_EQ(mode.query(), expected);
    }
  }
}

TEST_F(SessionViewModes, ListViewFollowsTheQueryModeWhenNotStored) {
  struct Row {
    const char* queryMode;  // null: no session settings
    unsigned char listView;
  };
  // Without session settings the result is the same as for "listViewWindow".
  const Row rows[] = {{"listViewWindow", 1}, {"treeWindow", 0}, {nullptr, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.queryMode ? row.queryMode : "no session settings");
    ResetProcessState();
    UseSchema(row.queryMode);
    QKTLoginDialog::SetLoginOk(1);
    EXPECT_EQ(QKTSessionDialog::IsListViewSelected(), row.listView);
  }
}

TEST_F(SessionViewModes, SwitchesHandTheModesOnToTheProcessOptions) {
  UseSchema(kQueryModes[1]);
  // Stores 1 because the fallback of this mode is 0; the later result of 1 can then only come from
  // the setting.
  Store("UseActivateDeactivate", 1);
  // Switched off before the mode was read: the login reads the stored setting.
  QKTSessionDialog::SetActivateDeactivate(0);
  QKTLoginDialog::SetLoginOk(1);
  EXPECT_EQ(QKTSessionDialog::IsActivateDeactivateSelected(), 1);

  struct Row {
    const char* name;
    // A plain function pointer, so the lambdas in the rows cannot capture anything.
    void (*apply)();
    HRESULT (*read)(unsigned char*);
    unsigned char expected;
  };
  // The rows run in order on one process state. Flags are judged differently: 2 switches the
  // relations off, whereas 7 switches hide/show on.
  const Row rows[] = {
      {"show relations off", [] { QKTSessionDialog::SetShowRelations(0); }, &QKTGlobVarsUtil::GetShowRelations, 0},
      {"show relations 2 is off", [] { QKTSessionDialog::SetShowRelations(2); }, &QKTGlobVarsUtil::GetShowRelations, 0},
      {"show relations on", [] { QKTSessionDialog::SetShowRelations(1); }, &QKTGlobVarsUtil::GetShowRelations, 1},
      {"drawings off", [] { QKTSessionDialog::SetShowCATDrawings(0); }, &QKTGlobVarsUtil::GetShowCATDrawings, 0},
      {"hide/show on by any flag", [] { QKTSessionDialog::SetHideShow(7); }, &QKTGlobVarsUtil::GetHideShowEnabled, 1},
      {"activate off", [] { QKTSessionDialog::SetActivateDeactivate(0); }, &QKTGlobVarsUtil::GetActivateDeactivateEnabled, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.apply();
    // 9 is neither expected result, so a getter that reports S_OK without writing the value fails
    // the comparison.
    unsigned char value = 9;
    ASSERT_EQ(row.read(&value), S_OK);
    EXPECT_EQ(value, row.expected);
  }
}

}  // namespace
