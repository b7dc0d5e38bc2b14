// Identity and registration of the 21 interfaces of QKTInterfacesLib.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "CATDictionary.h"
#include "QKTIBndBox.h"
#include "QKTICommunicationServices.h"
#include "QKTIContainerContent.h"
#include "QKTIGlobal.h"
#include "QKTIInfoNode.h"
#include "QKTILinkToPsn.h"
#include "QKTILinkToQkt.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeCont.h"
#include "QKTINodeFactory.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTIPsnNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"

namespace {

// A row stores addresses of functions, not their results, so building the table asks nothing of
// the dictionary; the calls happen inside the tests, after the library has loaded.
struct InterfaceRow {
  const char* name;
  const char* iid;  // registry form, as the dictionary files name it
  const char* (*className)();
  const GUID& (*classId)();
  CATMetaClass* (*metaObject)();
  const IID* globalIid;
};

// Test output names the interface instead of dumping the row's bytes.
void PrintTo(const InterfaceRow& iRow, std::ostream* os) { *os << iRow.name; }

// For QKTINode this gives "QKTINode", &QKTINode::ClassName and &IID_QKTINode, so one argument
// supplies the name, the functions and the constant, and they cannot disagree.
#define QKT_ROW(Itf, Text) {#Itf, Text, &Itf::ClassName, &Itf::ClassId, &Itf::MetaObject, &IID_##Itf}

// The identifiers are written out again rather than derived from the library's constants, so a
// wrong digit on either side fails a test. A new interface needs its own row, as nothing here
// notices a registered interface that the table lacks.
const InterfaceRow kInterfaces[] = {
    QKT_ROW(QKTIBndBox, "{13E72540-47B6-472D-B2CD-2760A72C3E20}"),
    QKT_ROW(QKTICommunicationServices, "{6870CDCF-F1FA-4604-AD06-BFF137227FF0}"),
    QKT_ROW(QKTIContainerContent, "{67BBE963-0E59-458F-8A2B-9724F577663E}"),
    QKT_ROW(QKTIGlobal, "{46084933-C554-4FA2-B52A-43931B399D97}"),
    QKT_ROW(QKTIInfoNode, "{27899932-1E21-47AA-84D0-086639AF0395}"),
    QKT_ROW(QKTILinkToPsn, "{935BDEE3-D5CD-4F4F-B0A6-A0C327318879}"),
    QKT_ROW(QKTILinkToQkt, "{B0477F40-DF94-4249-82ED-DB6BB75D5B86}"),
    QKT_ROW(QKTINode, "{7A8FAD03-55E0-4D32-B8F6-D3B7B17FF0F3}"),
    QKT_ROW(QKTINodeAttributes, "{3879D2CC-6F3A-449E-B3B2-EA360C7A12DC}"),
    QKT_ROW(QKTINodeCont, "{BE061F97-1D60-47CC-9DC1-852CC451710D}"),
    QKT_ROW(QKTINodeFactory, "{45FF062E-494A-4B28-956C-5ABEEA5477E8}"),
    QKT_ROW(QKTINodeRelations, "{4B3C6502-2016-4164-B389-21452C96BFBF}"),
    QKT_ROW(QKTIPdmNode, "{2A08CF0C-197B-4B5C-88B5-A15FE8CB4FF1}"),
    QKT_ROW(QKTIPdmNodeCont, "{8B1263D3-C259-49DB-B1D9-276A6C62A5F9}"),
    QKT_ROW(QKTIPdmObjNode, "{6E557701-4E58-43F1-9244-11A1C5A3BBD2}"),
    QKT_ROW(QKTIPdmRelNode, "{88F2A96A-2B94-4C56-BE79-8F7F5D274C84}"),
    QKT_ROW(QKTIPsnFrmWindow, "{68BC01AC-DD0D-48E7-971C-2972FA612CB2}"),
    QKT_ROW(QKTIPsnNode, "{CCCF61B2-A817-44C2-BDC0-577C20BBACE9}"),
    QKT_ROW(QKTIQktFrmWindow, "{24D78617-C6FD-4554-AD28-6F88205176DE}"),
    QKT_ROW(QKTIRepNode, "{CB3829C5-F40C-4FED-B350-2B3866EAD1C2}"),
    QKT_ROW(QKTIRepNodeCont, "{2582DBC7-6CAA-401E-9C9B-E7A9E382E7CD}"),
};

class InterfaceRegistration : public ::testing::TestWithParam<InterfaceRow> {};

// Name and identifier come from the metaclass; each test asks them before anything else.
TEST_P(InterfaceRegistration, ClassNameAndIdAreThoseOfTheTable) {
  const InterfaceRow& row = GetParam();
  EXPECT_STREQ(row.className(), row.name);
  EXPECT_EQ(CATGUIDToString(row.classId()), row.iid);
  // The constant is checked apart from the metaclass's identifier, because QueryInterface callers
  // pass the constant. The comparison is of text, so braces and upper case count.
  EXPECT_EQ(CATGUIDToString(*row.globalIid), row.iid);
  // The identifier is the metaclass's, not a copy that could drift.
  EXPECT_EQ(&row.classId(), &row.metaObject()->GetClassId());
}

TEST_P(InterfaceRegistration, MetaclassIsAnExternalInterfaceOnCATBaseUnknown) {
  const InterfaceRow& row = GetParam();
  CATMetaClass* meta = row.metaObject();
  // An assertion, not an expectation: the lines below dereference the pointer.
  ASSERT_NE(meta, nullptr);
  EXPECT_EQ(row.metaObject(), meta) << "one metaclass per interface";
  EXPECT_EQ(meta->GetTypeOfClass(), Interface);
  // Pins the enumerator's number too, so reordering the enumeration is noticed even though the
  // symbolic check above would still pass.
  EXPECT_EQ(static_cast<int>(meta->GetTypeOfClass()), 8);
  EXPECT_STREQ(meta->GetFWname(), "External");
  EXPECT_STREQ(meta->GetClassName(), row.name);
  // Compared by address, which also requires CATBaseUnknown to have a single metaclass.
  EXPECT_EQ(meta->GetMetaObjectOfBaseClass(), CATBaseUnknown::MetaObject());
  EXPECT_TRUE(meta->IsAKindOf("CATBaseUnknown"));
}

TEST_P(InterfaceRegistration, DictionaryKnowsItByNameAndByIid) {
  const InterfaceRow& row = GetParam();
  GUID iid;
  // The test stops here if parsing fails, since iid is uninitialised until then.
  ASSERT_TRUE(CATGUIDFromString(row.iid, &iid));
  CATMetaClass* byIid = CATFindInterface(iid);
  CATMetaClass* byName = CATFindInterface(row.name);
  ASSERT_NE(byIid, nullptr);
  // If two interfaces shared an identifier, the search by IID could return only one of them, and
  // the other's row would fail here.
  EXPECT_EQ(byIid, byName);
  EXPECT_EQ(byIid, row.metaObject());
}

// The three parameterised tests run once per row, 63 cases for 21 rows. The interface name becomes
// the suffix of each case, so names must be unique and hold only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(AllInterfaces, InterfaceRegistration, ::testing::ValuesIn(kInterfaces),
                         [](const ::testing::TestParamInfo<InterfaceRow>& info) { return std::string(info.param.name); });

// The registry printout of the host lists every interface with its identifier.
TEST(InterfaceRegistry, DumpListsEveryInterfaceWithItsIid) {
  // The dump is taken once and searched for each row. A whole line must match, such as "interface
  // QKTINode {7A8FAD03-55E0-4D32-B8F6-D3B7B17FF0F3}"; other lines are ignored, and a miss does not
  // stop the loop, so one run reports every absent interface.
  std::vector<std::string> lines = CATDumpDictionary();
  for (const InterfaceRow& row : kInterfaces) {
    std::string expected = std::string("interface ") + row.name + " " + row.iid;
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
}

}  // namespace
