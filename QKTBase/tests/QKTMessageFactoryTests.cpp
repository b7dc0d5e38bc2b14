// The user-message factories: every factory's kind, message id and parameters in one table,
// and the catalog texts behind every key the factories and the prompts use.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "CATError.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTMessage.h"
#include "QKTMessageUtil.h"
#include "QKTPdmMessage.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "SchemaTestSupport.h"
#include "TSTInterfaceStubs.h"
#include "TSTTexts.h"

// A PDM node with a description and a schema class, for the factories that describe nodes.
class TSTMsgPdmNode : public CATBaseUnknown {
  // CATDeclareClass goes with the CATImplementClass line of the same class further down. The pair
  // lets CATInstantiateComponent create the class from its name, as MakeComponent does.
  CATDeclareClass
 public:
  // CATInstantiateComponent gets a type name and no constructor arguments, so the description of
  // the next node is handed over through this static. MakePdmNode sets it right before it creates
  // the node.
  static std::string s_NextDescription;
};
std::string TSTMsgPdmNode::s_NextDescription;

// The node's behaviour sits in this extension, separate from TSTMsgPdmNode. It overrides the two
// methods whose answers the tests choose and inherits the rest from TSTStubPdmNode.
class TSTMsgEPdmNode : public TSTStubPdmNode {
  CATDeclareClass
 public:
  // The description is copied when the extension is built, so a later change of the static does
  // not reach nodes that already exist. The CreatedPdmRelation row needs this: its three nodes,
  // "rel", "left" and "right", are alive at the same time.
  TSTMsgEPdmNode() : m_Description(TSTMsgPdmNode::s_NextDescription) {}
  HRESULT GetDescriptionString(CATUnicodeString* pus) override {
    *pus = m_Description.c_str();
    return S_OK;
  }
  // Hands out the shared schema node, or fails with E_FAIL when there is none; the output pointer
  // is written in both cases. The row for NecessaryInternalAttributeMissingError relies on it: its
  // node has the description "n", but the message is expected to name it by the display name of
  // the class Part.
  HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) override {
    *ppSchemaNode = s_pSchemaNode;
    return s_pSchemaNode ? S_OK : E_FAIL;
  }
  // One schema node serves the extensions of this class together. The pointer is not owned: the
  // fixture's SetUp points it at the schema's Part object, and TearDown sets it back to null.
  static QKTSchemaNode* s_pSchemaNode;

 private:
  std::string m_Description;
};
QKTSchemaNode* TSTMsgEPdmNode::s_pSchemaNode = nullptr;

// A CATIA product's link to the PDM: the part number it answers ("" makes the call fail).
class TSTMsgProduct : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Must hold at least one entry before a TSTMsgELinkToQkt is built, because its constructor takes
  // the index modulo the size, and modulo 0 is undefined.
  static std::vector<std::string> s_PartNumbers;  // handed out in creation order
};
std::vector<std::string> TSTMsgProduct::s_PartNumbers;

class TSTMsgELinkToQkt : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  // Takes the next part number at construction and keeps it, so repeated calls on the same link
  // object give the same answer.
  TSTMsgELinkToQkt() {
    // The position is never set back and runs on for the whole process. With a list of three and
    // three link objects built per use, the next use begins at 3 % 3 = 0 again. With another
    // number of objects it would begin in the middle of the list, and the products would get their
    // numbers in another order.
    static size_t s_next = 0;
    m_PartNumber = TSTMsgProduct::s_PartNumbers[s_next++ % TSTMsgProduct::s_PartNumbers.size()];
  }
  HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusPartNumber, const unsigned char& ibLoad) override {
    // Besides an empty number, a load flag of 0 makes the call fail. The "P1" expected from
    // NoBomChildNodesAllowed therefore also shows that the factory asks with a nonzero flag.
    if (m_PartNumber.empty() || !ibLoad) return E_FAIL;
    *pusPartNumber = m_PartNumber.c_str();
    return S_OK;
  }

 private:
  std::string m_PartNumber;
};

// Both components are registered in the same way: the Implementation is the component itself, the
// DataExtension names the component it extends, and the TIE connects an interface to that
// extension. Asking a TSTMsgPdmNode for QKTIPdmNode thus reaches TSTMsgEPdmNode, and asking a
// TSTMsgProduct for QKTILinkToQkt reaches TSTMsgELinkToQkt.
CATImplementClass(TSTMsgPdmNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTMsgEPdmNode, DataExtension, CATBaseUnknown, TSTMsgPdmNode)
CATImplementTIE(QKTIPdmNode, TSTMsgEPdmNode)
CATImplementClass(TSTMsgProduct, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTMsgELinkToQkt, DataExtension, CATBaseUnknown, TSTMsgProduct)
CATImplementTIE(QKTILinkToQkt, TSTMsgELinkToQkt)

namespace {
namespace qkt_message_factory_tests {

// Creates a component from its class name, which has to be one registered above. A failed creation
// is reported without ending the test and gives a null handle, so the caller goes on with that.
CATBaseUnknown_var MakeComponent(const char* iLateType) {
  CATBaseUnknown* raw = nullptr;
  EXPECT_EQ(CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&raw)), S_OK);
  CATBaseUnknown_var sp(raw);
  // CATInstantiateComponent returns a reference that belongs to the caller, and the handle takes
  // one of its own. Releasing the first leaves the handle as the sole owner; without this the
  // component would never be freed. The test for null covers a failed creation.
  if (raw) raw->Release();
  return sp;
}

// The static has to be set before the component is made, because the extension reads it in its
// constructor. The other way round a node would carry the description of the one made before it.
QKTIPdmNode_var MakePdmNode(const std::string& iDescription) {
  TSTMsgPdmNode::s_NextDescription = iDescription;
  // Converting the handle to QKTIPdmNode_var asks the component for that interface, so the
  // extension exists, with its description copied, before the function returns. The next call may
  // then set another description.
  return QKTIPdmNode_var(MakeComponent("TSTMsgPdmNode"));
}

// The relation and object handles of CreatedPdmRelation: the factory asks them only for
// QKTIPdmNode, so a PDM node stands in for them.
template <class Handle, class Itf>
Handle AsHandle(const QKTIPdmNode_var& iNode) {
  // The node's pointer is passed on under another interface type without a query. This holds just
  // as long as the callee does no more than ask the handle for QKTIPdmNode: a method that belongs
  // to the relation or object interface would be called through the wrong function table.
  return Handle(reinterpret_cast<Itf*>(static_cast<QKTIPdmNode*>(iNode)));
}

// One row of the table: how to make a message and what it must look like. The first test compares
// the expected fields with the message, the second looks for msgId and params in the catalog.
struct FactoryCase {
  // A label for the failure output. MessageFromPdm has four rows, told apart in brackets, because
  // it picks kind and id from the type of the PDM message: "WARNING" gives a QKTWarning with the
  // number 1080, whereas lower-case "warning" is not recognized and gives a QKTError with 1081.
  std::string factory;
  // A function and not a finished message, so that nothing is made until a test asks for it and
  // both tests get messages of their own. The caller receives a raw pointer and hands it to
  // CATErrorPoolAdopt.
  std::function<CATError*()> make;
  // The exact class name that IsA returns. It cannot be derived from the factory's name:
  // FileAlreadyExistsInExMapError is expected to make a QKTWarning.
  std::string kind;
  // The key of the text in the catalog. Its middle part may differ from the factory's name:
  // RestoreBackupFileError uses "QKTMessageUtil.FileListRestoreBackupFailed_1020".
  std::string msgId;
  // The number at the end of msgId, written out again: "QKTMessageUtil.EnvVarNotDefined_1001" goes
  // with 1001. Whoever renumbers a message has to change both.
  unsigned int number;
  // The parameters as the message holds them, which need not equal the arguments: a list becomes
  // one joined string, MaxExpansionLevelReached(7) gives "7", and
  // AddSubPartPdmRelation("ASM/P1.1") keeps what follows the slash, "P1.1". A factory that sets no
  // parameters has an empty vector here.
  std::vector<std::string> params;
};

const CATListValCATUnicodeString kThreeNames = {"a", "b", "c"};
// A list turns into a single parameter: a comma, a blank and a line break follow "a" and "b",
// while the last name is followed by a line break alone.
const char* const kThreeNamesJoined = "a, \nb, \nc\n";

class UserMessageTableTest : public schematest::SchemaFileTest {
 protected:
  // The order matters: the schema text must be in place before Part can be looked up in it. A
  // failed ASSERT in SetUp keeps the test body from running, so the tests can count on both
  // look-ups having succeeded.
  void SetUp() override {
    SchemaFileTest::SetUp();
    UseSchemaText(ReadTextFile(std::string(QKT_SOURCE_DIR) + "/demo/schema.xml"));
    QKTSchemaObject* pPart = nullptr;
    ASSERT_EQ(QKTSchemaUtil::GetSchemaObjectPtr("Part", &pPart), S_OK);
    // From here on the nodes made by MakePdmNode answer GetSchemaNodePtr with Part.
    TSTMsgEPdmNode::s_pSchemaNode = pPart;
    // The display name is the schema catalog's text (empty while the schema has no catalog).
    ASSERT_EQ(QKTSchemaUtil::GetNlsClassName(CATUnicodeString("Part"), &m_usPartDisplayName), S_OK);
  }
  void TearDown() override {
    // The static outlives the fixture, so it is cleared before the base class takes down its own
    // set-up. A node asked after this answers E_FAIL and does not hand out a stale pointer.
    TSTMsgEPdmNode::s_pSchemaNode = nullptr;
    SchemaFileTest::TearDown();
  }

  // Every factory of QKTMessageUtil with arguments whose parameters are easy to tell apart.
  std::vector<FactoryCase> Cases() {
    // The expected display name is read through the schema in SetUp and not written into the rows.
    // The three rows that use it therefore hold with a translated name as well as with an empty
    // one.
    const std::string part = m_usPartDisplayName.StdString();
    // The arguments "v1" to "v4" are numbered by their position in the call, so a reordering can
    // be read off the expected list: AttributeNotDefinedError("v1", "v2") gives {"v2", "v1"}, and
    // DuplicateDesignTableError moves its first argument to the end. Numbers such as -2 and 21
    // differ so that they cannot be swapped unnoticed, and they come back as text. In
    // XmlResponseError and InvokeError the fault key itself is expected as the parameter. A new
    // factory needs a row here to be covered by both tests.
    return {
      {"EnvVarNotDefinedWarning", [] { return QKTMessageUtil::EnvVarNotDefinedWarning("v1"); }, "QKTWarning", "QKTMessageUtil.EnvVarNotDefined_1001", 1001, {"v1"}},
      {"XmlElementMissingError", [] { return QKTMessageUtil::XmlElementMissingError("v1"); }, "QKTError", "QKTMessageUtil.XmlElementMissing_1006", 1006, {"v1"}},
      {"ExMapDirDoesNotExistWarning", [] { return QKTMessageUtil::ExMapDirDoesNotExistWarning("v1"); }, "QKTWarning", "QKTMessageUtil.ExMapDirDoesNotExist_1015", 1015, {"v1"}},
      {"ExMapDirPathEndsWithSeparator", [] { return QKTMessageUtil::ExMapDirPathEndsWithSeparator("v1"); }, "QKTWarning", "QKTMessageUtil.ExMapDirPathEndsWithSeparator_1036", 1036, {"v1"}},
      {"NoMainCatiaFileClassDefinedWarning", [] { return QKTMessageUtil::NoMainCatiaFileClassDefinedWarning("v1"); }, "QKTWarning", "QKTMessageUtil.NoMainCatiaFileClassDefined_1026", 1026, {"v1"}},
      {"CouldNotFindFittingPdmTree", [] { return QKTMessageUtil::CouldNotFindFittingPdmTree("v1", "v2"); }, "QKTInformation", "QKTMessageUtil.CouldNotFindFittingPdmTree_1067", 1067, {"v1", "v2"}},
      {"SchemaInitError", [] { return QKTMessageUtil::SchemaInitError("v1"); }, "QKTError", "QKTMessageUtil.SchemaInitError_1129", 1129, {"v1"}},
      {"UnsafeFileNameError", [] { return QKTMessageUtil::UnsafeFileNameError("v1"); }, "QKTError", "QKTMessageUtil.UnsafeFileName_1150", 1150, {"v1"}},
      {"FileOperationError", [] { return QKTMessageUtil::FileOperationError("v1", "v2", "v3"); }, "QKTError", "QKTMessageUtil.FileOperationFailed_1160", 1160, {"v1", "v2", "v3"}},
      {"KeyAlreadyExistsInTableError", [] { return QKTMessageUtil::KeyAlreadyExistsInTableError("v1"); }, "QKTError", "QKTMessageUtil.KeyAlreadyExistsInTable_1121", 1121, {"v1"}},
      {"ProcessCreationFailed", [] { return QKTMessageUtil::ProcessCreationFailed(); }, "QKTInformation", "QKTMessageUtil.ProcessCreationFailed_1105", 1105, {}},
      {"ProcessTimeLimitReachedError", [] { return QKTMessageUtil::ProcessTimeLimitReachedError("v1", "v2"); }, "QKTError", "QKTMessageUtil.ProcessTimeLimitReached_1151", 1151, {"v1", "v2"}},
      {"InitCommError", [] { return QKTMessageUtil::InitCommError(); }, "QKTError", "QKTMessageUtil.InitCommFailed_1002", 1002, {}},
      {"LoginFailedError", [] { return QKTMessageUtil::LoginFailedError(); }, "QKTError", "QKTMessageUtil.LoginFailed_1003", 1003, {}},
      {"AttributeNotDefinedError", [] { return QKTMessageUtil::AttributeNotDefinedError("v1", "v2"); }, "QKTError", "QKTMessageUtil.AttributeNotDefined_1007", 1007, {"v2", "v1"}},
      {"RequiredAttributeNotSetWarning", [] { return QKTMessageUtil::RequiredAttributeNotSetWarning("v1"); }, "QKTWarning", "QKTMessageUtil.RequiredAttributeNotSet_1008", 1008, {"v1"}},
      {"OnlyRelationsCanBeDeletedError", [] { return QKTMessageUtil::OnlyRelationsCanBeDeletedError(); }, "QKTError", "QKTMessageUtil.OnlyRelationsCanBeDeleted_1009", 1009, {}},
      {"RelationsCanNotBeCopiedError", [] { return QKTMessageUtil::RelationsCanNotBeCopiedError(); }, "QKTError", "QKTMessageUtil.RelationsCanNotBeCopied_1010", 1010, {}},
      {"RelCreateObjectsNotValidError", [] { return QKTMessageUtil::RelCreateObjectsNotValidError(); }, "QKTError", "QKTMessageUtil.RelCreateObjectsNotValid_1011", 1011, {}},
      {"NoApplicableRelationsError", [] { return QKTMessageUtil::NoApplicableRelationsError("v1", "v2"); }, "QKTError", "QKTMessageUtil.NoApplicableRelations_1012", 1012, {"v1", "v2"}},
      {"MaxExpansionLevelReached", [] { return QKTMessageUtil::MaxExpansionLevelReached(7); }, "QKTInformation", "QKTMessageUtil.MaxExpansionLevelReached_1014", 1014, {"7"}},
      {"FileDownloadError", [] { return QKTMessageUtil::FileDownloadError(kThreeNames); }, "QKTError", "QKTMessageUtil.FileListDownloadFailed_1016", 1016, {kThreeNamesJoined}},
      {"FileUploadError", [] { return QKTMessageUtil::FileUploadError("v1"); }, "QKTError", "QKTMessageUtil.FileUploadFailed_1017", 1017, {"v1"}},
      {"FileUploadFailedBecause", [] { return QKTMessageUtil::FileUploadFailedBecause("v1", "v2"); }, "QKTError", "QKTMessageUtil.FileUploadFailedBecause_1720", 1720, {"v1", "v2"}},
      {"FileCanNotBeOpenedError", [] { return QKTMessageUtil::FileCanNotBeOpenedError("v1"); }, "QKTError", "QKTMessageUtil.FileCannotBeOpened_1018", 1018, {"v1"}},
      {"NoProductForLoad", [] { return QKTMessageUtil::NoProductForLoad(); }, "QKTError", "QKTMessageUtil.NoCATProductFile_1019", 1019, {}},
      {"RestoreBackupFileError", [] { return QKTMessageUtil::RestoreBackupFileError(kThreeNames); }, "QKTError", "QKTMessageUtil.FileListRestoreBackupFailed_1020", 1020, {kThreeNamesJoined}},
      {"DeleteBackupFileError", [] { return QKTMessageUtil::DeleteBackupFileError(kThreeNames); }, "QKTError", "QKTMessageUtil.FileListDeleteBackupFailed_1021", 1021, {kThreeNamesJoined}},
      {"NothingToUpdateInformation", [] { return QKTMessageUtil::NothingToUpdateInformation(); }, "QKTInformation", "QKTMessageUtil.NothingToUpdate_1022", 1022, {}},
      {"InstanceNameOccursMoreThanOnce", [] { return QKTMessageUtil::InstanceNameOccursMoreThanOnce("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023", 1023, {"v1", "v2"}},
      {"LogoutFailedError", [] { return QKTMessageUtil::LogoutFailedError(); }, "QKTError", "QKTMessageUtil.LogoutFailed_1024", 1024, {}},
      {"DifferentMainCatiaFileClasses", [] { return QKTMessageUtil::DifferentMainCatiaFileClasses("v1", "v2", "v3"); }, "QKTError", "QKTMessageUtil.DifferentMainCatiaFileClasses_1027", 1027, {"v1", "v2", "v3"}},
      {"OneRelationAtATime", [] { return QKTMessageUtil::OneRelationAtATime(); }, "QKTError", "QKTMessageUtil.OneRelationAtATime_1028", 1028, {}},
      {"SettingValueNotValidError", [] { return QKTMessageUtil::SettingValueNotValidError("v1", "v2"); }, "QKTError", "QKTMessageUtil.SettingValueNotValid_1280", 1280, {"v1", "v2"}},
      {"DocumentNotRemovedFromSessionError", [] { return QKTMessageUtil::DocumentNotRemovedFromSessionError("v1"); }, "QKTError", "QKTMessageUtil.DocumentNotRemovedFromSession_1281", 1281, {"v1"}},
      {"SaveToDirFailedError", [] { return QKTMessageUtil::SaveToDirFailedError("v1"); }, "QKTError", "QKTMessageUtil.SaveToDirFailed_1059", 1059, {"v1"}},
      {"MissingFileAbortError", [] { return QKTMessageUtil::MissingFileAbortError("v1"); }, "QKTError", "QKTMessageUtil.MissingFileAbort_1058", 1058, {"v1"}},
      {"CouldNotSetInstanceNameError", [] { return QKTMessageUtil::CouldNotSetInstanceNameError("v1"); }, "QKTError", "QKTMessageUtil.CouldNotSetInstanceName_1030", 1030, {"v1"}},
      {"NoDialogAttributesDefinedWarning", [] { return QKTMessageUtil::NoDialogAttributesDefinedWarning(); }, "QKTWarning", "QKTMessageUtil.NoDialogAttributesDefined_1031", 1031, {}},
      {"PsnNodeRefDocNotFoundError", [] { return QKTMessageUtil::PsnNodeRefDocNotFoundError("v1"); }, "QKTError", "QKTMessageUtil.PsnNodeRefDocNotFound_1032", 1032, {"v1"}},
      {"CouldNotCreateCorrespondingPdmNodeWarning", [] { return QKTMessageUtil::CouldNotCreateCorrespondingPdmNodeWarning("v1"); }, "QKTWarning", "QKTMessageUtil.CouldNotCreateCorrespondingPdmNode_1033", 1033, {"v1"}},
      {"LoadStructureCancelledInformation", [] { return QKTMessageUtil::LoadStructureCancelledInformation(); }, "QKTInformation", "QKTMessageUtil.LoadStructureCancelled_1034", 1034, {}},
      {"UpdatePdmCancelledInformation", [] { return QKTMessageUtil::UpdatePdmCancelledInformation(); }, "QKTInformation", "QKTMessageUtil.UpdatePdmCancelled_1035", 1035, {}},
      {"NoMultiSelectInformation", [] { return QKTMessageUtil::NoMultiSelectInformation(); }, "QKTInformation", "QKTMessageUtil.NoMultiSelect_1037", 1037, {}},
      {"PartStructureNotCorrectError", [] { return QKTMessageUtil::PartStructureNotCorrectError(); }, "QKTError", "QKTMessageUtil.PartStructureNotCorrect_1038", 1038, {}},
      {"AttributeContainsInvalidCharactersWarning", [] { return QKTMessageUtil::AttributeContainsInvalidCharactersWarning("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.AttributeContainsInvalidCharactersWarning_1039", 1039, {"v1", "v2"}},
      {"InstanceNameAlreadyInUseWarning", [] { return QKTMessageUtil::InstanceNameAlreadyInUseWarning("v1"); }, "QKTWarning", "QKTMessageUtil.InstanceNameAlreadyInUseWarning_1040", 1040, {"v1"}},
      {"ComboBoxNeedsDataSource", [] { return QKTMessageUtil::ComboBoxNeedsDataSource("v1"); }, "QKTError", "QKTMessageUtil.ComboBoxNeedsDataSource_1041", 1041, {"v1"}},
      {"WrongDataSourceTypeForSingleLineEditor", [] { return QKTMessageUtil::WrongDataSourceTypeForSingleLineEditor("v1"); }, "QKTError", "QKTMessageUtil.WrongDataSourceTypeForSingleLineEditor_1042", 1042, {"v1"}},
      {"DateFormatValueCountWrong", [] { return QKTMessageUtil::DateFormatValueCountWrong(); }, "QKTInformation", "QKTMessageUtil.DateFormatValueCountWrong_1044", 1044, {}},
      {"WrongDateFormat", [] { return QKTMessageUtil::WrongDateFormat("v1"); }, "QKTError", "QKTMessageUtil.WrongDateFormat_1045", 1045, {"v1"}},
      {"YearNotValid", [] { return QKTMessageUtil::YearNotValid(); }, "QKTInformation", "QKTMessageUtil.YearNotValid_1046", 1046, {}},
      {"MonthNotValid", [] { return QKTMessageUtil::MonthNotValid(); }, "QKTInformation", "QKTMessageUtil.MonthNotValid_1047", 1047, {}},
      {"DayNotValid", [] { return QKTMessageUtil::DayNotValid(); }, "QKTInformation", "QKTMessageUtil.DayNotValid_1048", 1048, {}},
      {"BackEndNotRunningInformation", [] { return QKTMessageUtil::BackEndNotRunningInformation(); }, "QKTInformation", "QKTMessageUtil.BackEndNotRunning_1052", 1052, {}},
      {"DvzArchiveStructureFileCorrupted", [] { return QKTMessageUtil::DvzArchiveStructureFileCorrupted("v1", "v2"); }, "QKTError", "QKTMessageUtil.StructureFileCorrupted_1053", 1053, {"v1", "v2"}},
      {"SavingQKTDocumentsNotYetImplemented", [] { return QKTMessageUtil::SavingQKTDocumentsNotYetImplemented(); }, "QKTInformation", "QKTMessageUtil.SavingQKTDocumentsNotYetImplemented_1060", 1060, {}},
      {"FunctionalityNotImplemented", [] { return QKTMessageUtil::FunctionalityNotImplemented(); }, "QKTInformation", "QKTMessageUtil.FunctionalityNotImplemented_1061", 1061, {}},
      {"CreateItemWithProductError", [] { return QKTMessageUtil::CreateItemWithProductError("v1"); }, "QKTError", "QKTMessageUtil.CreateItemWithProduct_1256", 1256, {"v1"}},
      {"DidNotFindCorrespondingPsnWindowForHighlight", [] { return QKTMessageUtil::DidNotFindCorrespondingPsnWindowForHighlight(); }, "QKTInformation", "QKTMessageUtil.NoPsnWindowForHighlight_1063", 1063, {}},
      {"DidNotFindCorrespondingQktWindowForHighlight", [] { return QKTMessageUtil::DidNotFindCorrespondingQktWindowForHighlight(); }, "QKTInformation", "QKTMessageUtil.NoQktWindowForHighlight_1064", 1064, {}},
      {"DidNotFindCorrespondingNodesInWindow", [] { return QKTMessageUtil::DidNotFindCorrespondingNodesInWindow("v1"); }, "QKTInformation", "QKTMessageUtil.NoCorrespondingNodesForHighlight_1065", 1065, {"v1"}},
      {"HighlightedCorrespondingNodesInWindow", [] { return QKTMessageUtil::HighlightedCorrespondingNodesInWindow("v1"); }, "QKTInformation", "QKTMessageUtil.HighlightedCorrespondingNodes_1066", 1066, {"v1"}},
      {"NoUpdateOnlyReadOnlyFilesInformation", [] { return QKTMessageUtil::NoUpdateOnlyReadOnlyFilesInformation(kThreeNames); }, "QKTInformation", "QKTMessageUtil.NoUpdateOnlyReadOnlyFiles_1069", 1069, {kThreeNamesJoined}},
      {"HighlightOnlyForProductStructures", [] { return QKTMessageUtil::HighlightOnlyForProductStructures(kThreeNames); }, "QKTInformation", "QKTMessageUtil.HighlightOnlyForProductStructures_1070", 1070, {kThreeNamesJoined}},
      {"NoBndBoxMarked", [] { return QKTMessageUtil::NoBndBoxMarked(); }, "QKTInformation", "QKTMessageUtil.NoBndBoxMarked_1340", 1340, {}},
      {"DvzArchiveCommandFailed", [] { return QKTMessageUtil::DvzArchiveCommandFailed("v1", -2, 21); }, "QKTError", "QKTMessageUtil.DvzArchiveCommandFailed_1074", 1074, {"v1", "-2", "21"}},
      {"FileAlreadyExistsInExMapError", [] { return QKTMessageUtil::FileAlreadyExistsInExMapError("v1"); }, "QKTWarning", "QKTMessageUtil.FileAlreadyExistsInExMapError_1077", 1077, {"v1"}},
      {"UnableToEditObjectWarning", [] { return QKTMessageUtil::UnableToEditObjectWarning("v1"); }, "QKTWarning", "QKTMessageUtil.UnableToEditObject_1078", 1078, {"v1"}},
      {"UpdatePdmCouldNotBeCompletedError", [] { return QKTMessageUtil::UpdatePdmCouldNotBeCompletedError(); }, "QKTError", "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082", 1082, {}},
      {"InvalidFileNameHasBeenChanged", [] { return QKTMessageUtil::InvalidFileNameHasBeenChanged("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.InvalidFileNameHasBeenChangedByCATIA_1084", 1084, {"v1", "v2"}},
      {"RelatePdmFileObjectToPart", [] { return QKTMessageUtil::RelatePdmFileObjectToPart("v1"); }, "QKTInformation", "QKTMessageUtil.RelatePdmFileObjectToPart_1087", 1087, {"v1"}},
      {"RemovePdmFileObjectFromPart", [] { return QKTMessageUtil::RemovePdmFileObjectFromPart("v1"); }, "QKTInformation", "QKTMessageUtil.RemovePdmFileObjectFromPart_1088", 1088, {"v1"}},
      {"UpdateNotPossibleBomRelevantChanges", [] { return QKTMessageUtil::UpdateNotPossibleBomRelevantChanges(); }, "QKTError", "QKTMessageUtil.UpdateNotPossibleBomRelevantChanges_1091", 1091, {}},
      {"PsnStructureNotValidForSynchronize", [] { return QKTMessageUtil::PsnStructureNotValidForSynchronize(); }, "QKTError", "QKTMessageUtil.PsnStructureNotValidForSynchronize_1092", 1092, {}},
      {"AddInvalidAuxPsnNodeForSync", [] { return QKTMessageUtil::AddInvalidAuxPsnNodeForSync("v1", "v2", kThreeNames); }, "QKTInformation", "QKTMessageUtil.AddInvalidAuxPsnNodeForSync_1093", 1093, {"v1", "v2", kThreeNamesJoined}},
      {"CircleInRecursiveExpandWarning", [] { return QKTMessageUtil::CircleInRecursiveExpandWarning("v1"); }, "QKTWarning", "QKTMessageUtil.CircleInRecursiveExpandWarning_1096", 1096, {"v1"}},
      {"CouldNotAttachPsnNodeFromFile", [] { return QKTMessageUtil::CouldNotAttachPsnNodeFromFile("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.CouldNotAttachPsnNodeFromFile_1097", 1097, {"v1", "v2"}},
      {"RepNodeDeleted", [] { return QKTMessageUtil::RepNodeDeleted("v1", "v2"); }, "QKTInformation", "QKTMessageUtil.RepNodeDeleted_1098", 1098, {"v1", "v2"}},
      {"PartNumberContainsInvalidCharactersInformation", [] { return QKTMessageUtil::PartNumberContainsInvalidCharactersInformation("v1"); }, "QKTInformation", "QKTMessageUtil.PartNumberContainsInvalidCharactersInfo_1099", 1099, {"v1"}},
      {"FileNameContainsInvalidCharactersInformation", [] { return QKTMessageUtil::FileNameContainsInvalidCharactersInformation("v1"); }, "QKTInformation", "QKTMessageUtil.FileNameContainsInvalidCharactersInfo_1100", 1100, {"v1"}},
      {"CanNotRelateNodeToItselfError", [] { return QKTMessageUtil::CanNotRelateNodeToItselfError(); }, "QKTError", "QKTMessageUtil.CanNotRelateNodeToItself_1101", 1101, {}},
      {"SubPartRelationNotPossible", [] { return QKTMessageUtil::SubPartRelationNotPossible("v1", "v2"); }, "QKTError", "QKTMessageUtil.SubPartRelationNotPossible_1102", 1102, {"v1", "v2"}},
      {"AttributeValueEqualToParentPartNumberError", [] { return QKTMessageUtil::AttributeValueEqualToParentPartNumberError("v1", "v2"); }, "QKTError", "QKTMessageUtil.AttributeValueEqualToParentPartNumber_1103", 1103, {"v1", "v2"}},
      {"PartNumberEqualToParentPartNumberWarning", [] { return QKTMessageUtil::PartNumberEqualToParentPartNumberWarning("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.PartNumberEqualToParentPartNumber_1104", 1104, {"v1", "v2"}},
      {"PlacementNotReadableWarning", [] { return QKTMessageUtil::PlacementNotReadableWarning("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.PlacementNotReadable_1297", 1297, {"v1", "v2"}},
      {"NoAnswerFromPdmError", [] { return QKTMessageUtil::NoAnswerFromPdmError("v1", "v2"); }, "QKTError", "QKTMessageUtil.NoAnswerFromPdm_1299", 1299, {"v1", "v2"}},
      {"NotLoadedLeftOutWarning", [] { return QKTMessageUtil::NotLoadedLeftOutWarning("v1"); }, "QKTWarning", "QKTMessageUtil.NotLoadedLeftOut_1298", 1298, {"v1"}},
      {"ClientFileTransceiverInitProblem", [] { return QKTMessageUtil::ClientFileTransceiverInitProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverInitProblem_1106", 1106, {}},
      {"ClientFileTransceiverLoginProblem", [] { return QKTMessageUtil::ClientFileTransceiverLoginProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverLoginProblem_1107", 1107, {}},
      {"ClientFileTransceiverLogoutProblem", [] { return QKTMessageUtil::ClientFileTransceiverLogoutProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverLogoutProblem_1108", 1108, {}},
      {"ClientFileTransceiverDownloadProblem", [] { return QKTMessageUtil::ClientFileTransceiverDownloadProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverDownloadProblem_1109", 1109, {}},
      {"ClientFileTransceiverUploadProblem", [] { return QKTMessageUtil::ClientFileTransceiverUploadProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverUploadProblem_1110", 1110, {}},
      {"ClientFileTransceiverUnknownProblem", [] { return QKTMessageUtil::ClientFileTransceiverUnknownProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverUnknownProblem_1111", 1111, {}},
      {"ClientFileTransceiverCallFailed", [] { return QKTMessageUtil::ClientFileTransceiverCallFailed(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverCallFailed_1113", 1113, {}},
      {"ClientFileTransceiverJavaPathNotFoundProblem", [] { return QKTMessageUtil::ClientFileTransceiverJavaPathNotFoundProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverJavaPathNotFoundProblem_1114", 1114, {}},
      {"ClientFileTransceiverCftJarPathNotFoundProblem", [] { return QKTMessageUtil::ClientFileTransceiverCftJarPathNotFoundProblem(); }, "QKTError", "QKTMessageUtil.ClientFileTransceiverCftJarPathNotFoundProblem_1115", 1115, {}},
      {"SessionTimeoutAtSyncWarning", [] { return QKTMessageUtil::SessionTimeoutAtSyncWarning(); }, "QKTWarning", "QKTMessageUtil.SessionTimeoutAtSync_1116", 1116, {}},
      {"CatDocCouldNotBeLoadedError", [] { return QKTMessageUtil::CatDocCouldNotBeLoadedError("v1"); }, "QKTError", "QKTMessageUtil.CatDocCouldNotBeLoadedError_1117", 1117, {"v1"}},
      {"ObjectIsCheckedOutByUser", [] { return QKTMessageUtil::ObjectIsCheckedOutByUser("v1"); }, "QKTInformation", "QKTMessageUtil.ObjectIsCheckedOutByUser_1118", 1118, {"v1"}},
      {"IgnoredInvalidNodeWarning", [] { return QKTMessageUtil::IgnoredInvalidNodeWarning("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.IgnoredInvalidNodeWarning_1119", 1119, {"v1", "v2"}},
      {"CreationOfDerived2DFileFailedWarning", [] { return QKTMessageUtil::CreationOfDerived2DFileFailedWarning("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.CreationOfDerived2DFileFailed_1120", 1120, {"v1", "v2"}},
      {"DeleteNotAllowedError", [] { return QKTMessageUtil::DeleteNotAllowedError(); }, "QKTError", "QKTMessageUtil.DeleteNotAllowed_1122", 1122, {}},
      {"DuplicateDesignTableError", [] { return QKTMessageUtil::DuplicateDesignTableError("v1", "v2", "v3", "v4"); }, "QKTError", "QKTMessageUtil.DuplicateDesignTable_1123", 1123, {"v2", "v3", "v4", "v1"}},
      {"DesignTableFileDoesNotExist", [] { return QKTMessageUtil::DesignTableFileDoesNotExist("v1", "v2"); }, "QKTError", "QKTMessageUtil.DesignTableFileDoesNotExist_1124", 1124, {"v1", "v2"}},
      {"SetDerivedAttrValInfo", [] { return QKTMessageUtil::SetDerivedAttrValInfo("v1", "v2"); }, "QKTInformation", "QKTMessageUtil.SetDerivedAttrVal_1125", 1125, {"v1", "v2"}},
      {"NoDerivedAttrValTooManyLinksWarning", [] { return QKTMessageUtil::NoDerivedAttrValTooManyLinksWarning("v1"); }, "QKTWarning", "QKTMessageUtil.NoDerivedAttrValTooManyLinks_1126", 1126, {"v1"}},
      {"CreatingDerived2DFilesFailedWarning", [] { return QKTMessageUtil::CreatingDerived2DFilesFailedWarning("v1"); }, "QKTWarning", "QKTMessageUtil.CreatingDerived2DFilesFailed_1127", 1127, {"v1"}},
      {"CreatingDerived2DFilesOfDrawingFailedWarning", [] { return QKTMessageUtil::CreatingDerived2DFilesOfDrawingFailedWarning("v1", "v2"); }, "QKTWarning", "QKTMessageUtil.CreatingDerived2DFilesOfDrawingFailed_1791", 1791, {"v1", "v2"}},
      {"PdmObjectDoesNotContainFileWarning", [] { return QKTMessageUtil::PdmObjectDoesNotContainFileWarning("v1"); }, "QKTWarning", "QKTMessageUtil.PdmObjectDoesNotContainFile_1128", 1128, {"v1"}},
      {"ExternalSoapClientError", [] { return QKTMessageUtil::ExternalSoapClientError("v1", -2); }, "QKTError", "QKTMessageUtil.ExternalSoapClientError_1130", 1130, {"v1", "-2"}},
      {"LockNotAllowedError", [] { return QKTMessageUtil::LockNotAllowedError(); }, "QKTError", "QKTMessageUtil.LockNotAllowed_1131", 1131, {}},
      {"UnlockNotAllowedError", [] { return QKTMessageUtil::UnlockNotAllowedError(); }, "QKTError", "QKTMessageUtil.UnlockNotAllowed_1132", 1132, {}},
      {"TemplateFileNotFoundError", [] { return QKTMessageUtil::TemplateFileNotFoundError("v1"); }, "QKTError", "QKTMessageUtil.TemplateFileNotFound_1133", 1133, {"v1"}},
      {"CouldNotRetrieveCatiaFilesRelatedToPartsError", [] { return QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartsError(); }, "QKTError", "QKTMessageUtil.CouldNotRetrieveCatiaFilesRelatedToParts_1134", 1134, {}},
      {"ObjectAlreadyExistsInPdm", [] { return QKTMessageUtil::ObjectAlreadyExistsInPdm("v1"); }, "QKTError", "QKTMessageUtil.ObjectAlreadyExistsInPdm_1136", 1136, {"v1"}},
      {"NoStandardPartAdminWarning", [] { return QKTMessageUtil::NoStandardPartAdminWarning(); }, "QKTWarning", "QKTMessageUtil.NoStandardPartAdmin_1138", 1138, {}},
      {"StandardPartsAreNotDownloadedWarning", [] { return QKTMessageUtil::StandardPartsAreNotDownloadedWarning(); }, "QKTWarning", "QKTMessageUtil.StandardPartsAreNotDownloaded_1139", 1139, {}},
      {"AttributeValueTooLong", [] { return QKTMessageUtil::AttributeValueTooLong("v1", "v2", 21); }, "QKTError", "QKTMessageUtil.AttributeValueTooLong_1140", 1140, {"v1", "v2", "21"}},
      {"SelectPartFromListInformation", [] { return QKTMessageUtil::SelectPartFromListInformation(); }, "QKTInformation", "QKTMessageUtil.SelectPartFromListInformation_1141", 1141, {}},
      {"OnlyOneObjectInformation", [] { return QKTMessageUtil::OnlyOneObjectInformation(); }, "QKTInformation", "QKTMessageUtil.OnlyOneObjectInformation_1142", 1142, {}},
      {"DocumentInSessionNotInExMapInformation", [] { return QKTMessageUtil::DocumentInSessionNotInExMapInformation("v1"); }, "QKTInformation", "QKTMessageUtil.DocumentInSessionNotInExMap_1148", 1148, {"v1"}},
      {"ActivateCatiaNodeInformation", [] { return QKTMessageUtil::ActivateCatiaNodeInformation(); }, "QKTInformation", "QKTMessageUtil.ActivateCatiaNode_1149", 1149, {}},
      {"NecessaryInternalAttributeMissingError", [] { return QKTMessageUtil::NecessaryInternalAttributeMissingError(MakePdmNode("n"), "v2"); }, "QKTError", "QKTMessageUtil.NecessaryInternalAttributeMissing_1043", 1043, {part, "v2"}},
      {"CouldNotCreatePdmObject", [] { return QKTMessageUtil::CouldNotCreatePdmObject("Part"); }, "QKTInformation", "QKTMessageUtil.CouldNotCreatePdmObject_1085", 1085, {part}},
      {"CreatePdmFileObjectAndRelateToPart", [] { return QKTMessageUtil::CreatePdmFileObjectAndRelateToPart("Part", CATIProduct_var()); }, "QKTInformation", "QKTMessageUtil.CreatePdmFileObjectAndRelateToPart_1086", 1086, {part, ""}},
      {"AddSubPartPdmRelation", [] { return QKTMessageUtil::AddSubPartPdmRelation("ASM/P1.1"); }, "QKTInformation", "QKTMessageUtil.AddSubPartPdmRelation_1089", 1089, {"P1.1"}},
      {"RemoveSubPartPdmRelation", [] { return QKTMessageUtil::RemoveSubPartPdmRelation("P2.1"); }, "QKTInformation", "QKTMessageUtil.RemoveSubPartPdmRelation_1090", 1090, {"P2.1"}},
      {"NoBomChildNodesAllowed", [] {
         // Two children with the part number P1 and one whose part number cannot be read.
         TSTMsgProduct::s_PartNumbers = {"P1", "", "P1"};
         CATListValCATBaseUnknown_var Children;
         // Three children for three part numbers: with one link object per child the list is used
         // up exactly, so the row gives the same result when the second test runs it again.
         for (int i = 0; i < 3; ++i) Children.Append(MakeComponent("TSTMsgProduct"));
         // The unreadable number counts as an empty name and the second P1 is dropped, which
         // leaves the names "P1" and "". They are joined like kThreeNames: P1 gets a comma, a
         // blank and a line break, the empty last name a line break alone. The result is "P1,
         // \n\n".
         return QKTMessageUtil::NoBomChildNodesAllowed("v1", "v2", Children);
       }, "QKTInformation", "QKTMessageUtil.NoBomChildNodesAllowed_1095", 1095, {"v1", "v2", "P1, \n\n"}},
      {"CreatedPdmRelation", [] {
         // The three nodes are arguments of one call, and C++ leaves open in which order they are
         // made. The result does not depend on it: a MakePdmNode call sets the description and
         // builds its node before another one starts, so "rel" cannot end up on the left node.
         return QKTMessageUtil::CreatedPdmRelation(AsHandle<QKTIPdmRelNode_var, QKTIPdmRelNode>(MakePdmNode("rel")),
                                                   AsHandle<QKTIPdmObjNode_var, QKTIPdmObjNode>(MakePdmNode("left")),
                                                   AsHandle<QKTIPdmObjNode_var, QKTIPdmObjNode>(MakePdmNode("right")));
       }, "QKTInformation", "QKTMessageUtil.CreatedPdmRelation_1112", 1112, {"rel", "left", "right"}},
      {"MessageFromPdm (information)", [] { return QKTMessageUtil::MessageFromPdm(QKTPdmMessage("t1", "INFORMATION")); }, "QKTInformation", "QKTMessageUtil.InformationFromPdm_1079", 1079, {"t1"}},
      {"MessageFromPdm (warning)", [] { return QKTMessageUtil::MessageFromPdm(QKTPdmMessage("t2", "WARNING")); }, "QKTWarning", "QKTMessageUtil.WarningFromPdm_1080", 1080, {"t2"}},
      {"MessageFromPdm (error)", [] { return QKTMessageUtil::MessageFromPdm(QKTPdmMessage("t3", "ERROR")); }, "QKTError", "QKTMessageUtil.ErrorFromPdm_1081", 1081, {"t3"}},
      {"MessageFromPdm (invalid)", [] { return QKTMessageUtil::MessageFromPdm(QKTPdmMessage("t4", "warning")); }, "QKTError", "QKTMessageUtil.ErrorFromPdm_1081", 1081, {"t4"}},
      {"XmlResponseError", [] { return QKTMessageUtil::XmlResponseError("x", "NO_SUCH_FAULT_KEY", "", 0); }, "QKTError", "QKTMessageUtil.XmlResponse_1004", 1004, {"NO_SUCH_FAULT_KEY"}},
      {"InvokeError", [] { return QKTMessageUtil::InvokeError("Part", "promote", "x", "NO_SUCH_FAULT_KEY", "", 0); }, "QKTError", "QKTMessageUtil.InvokeError_1068", 1068, {"Part", "promote", "NO_SUCH_FAULT_KEY"}},
      {"TimeoutInformation", [] { return QKTMessageUtil::TimeoutInformation(); }, "QKTInformation", "QKTMessageUtil.Timeout_1005", 1005, {}},
    };
  }

  // Filled in SetUp and read by Cases(), which therefore must not be called earlier.
  CATUnicodeString m_usPartDisplayName;
};

// Brings the message's parameters into the type of FactoryCase::params, so that one EXPECT_EQ
// checks their number, order and text together.
std::vector<std::string> Params(const CATError* pError) { return TSTTexts(pError->GetNLSParameters()); }

// The comparisons are EXPECTs, so one wrong row does not hide the others. Just a factory that
// returns null ends the test, since there would be no message to read from.
TEST_F(UserMessageTableTest, EveryFactoryMakesItsKindIdAndParametersInOrder) {
  // Cases() returns a temporary. The range-for keeps it alive to the end of the loop, so the
  // reference c stays valid.
  for (const FactoryCase& c : Cases()) {
    // Adds the row's label to the failures below. Without it they would not tell which row went
    // wrong, since the rows run through the same lines.
    SCOPED_TRACE(c.factory);
    CATError* pError = c.make();
    ASSERT_NE(pError, nullptr);
    // The test does not release the message itself, yet goes on reading it below, so the pool has
    // to keep an adopted error alive past this call.
    CATErrorPoolAdopt(pError);
    EXPECT_STREQ(pError->IsA(), c.kind.c_str());
    // IsA gives the exact class, IsAKindOf accepts a base class as well. The two checks together
    // pin down the kind and its descent from QKTMessage.
    EXPECT_EQ(pError->IsAKindOf("QKTMessage"), 1);
    EXPECT_EQ(std::string(pError->GetMsgId()), c.msgId);
    // The catalog is the same for the whole table, so FactoryCase has no field for it. The next
    // test looks the ids up in this catalog.
    EXPECT_STREQ(pError->GetMsgCatalog(), "QKTUserMessages");
    EXPECT_EQ(pError->GetId(), c.number);
    EXPECT_EQ(Params(pError), c.params);
  }
}

// A correct id does not show that a text exists for it, so this test goes to the catalogs
// themselves. It takes the keys of the factory rows first, then the messages built directly from
// the catalog, and last the plain keys of three catalogs.
TEST_F(UserMessageTableTest, CatalogsHoldEveryKeyTheCodeUses) {
  CATMsgCatalog::Reset();
  for (const FactoryCase& c : Cases()) {
    const std::string key = c.msgId;
    // An EXPECT and not an ASSERT, so that one run reports the missing keys together.
    EXPECT_TRUE(CATMsgCatalog::HasKey("QKTUserMessages", key.c_str())) << key;
    // Every parameter the factory sets has its place in the text.
    CATError* pError = c.make();
    ASSERT_NE(pError, nullptr) << key;
    CATErrorPoolAdopt(pError);
    // This is the finished text with the parameters filled in. If the catalog text lacks the place
    // for a parameter, that parameter is lost from the message, which the search below brings to
    // light. The search finds out whether a parameter is there, not where it stands.
    const std::string text = pError->GetNLSMessage().StdString();
    // Parameters are looked for whole, a joined list with its line breaks included. An empty one,
    // such as the null product in CreatePdmFileObjectAndRelateToPart, is left out: find("")
    // succeeds at position 0 of any text and would prove nothing.
    for (const std::string& p : c.params)
      if (!p.empty()) {
        EXPECT_NE(text.find(p), std::string::npos) << key << ": " << text;
      }
  }
  // Messages that the archive handling and the tree synchronization build themselves from the
  // catalog, with their parameter counts: every parameter has its place in the text.
  const std::vector<std::pair<const char*, int>> directlyBuilt = {
      {"QKTMessageUtil.MoveFileFailed_1054", 2},    {"QKTMessageUtil.NoFileAccess_1055", 1},
      {"QKTMessageUtil.IgnoreMissingFile_1056", 1}, {"QKTMessageUtil.MissingFileIgnored_1057", 1},
      {"QKTMessageUtil.MissingFileAbort_1058", 1},  {"QKTMessageUtil.SaveToDirFailed_1059", 1},
      {"QKTMessageUtil.ReplaceWrongData_1075", 3}};
  // Some of these keys, such as "QKTMessageUtil.SaveToDirFailed_1059", have a factory row too;
  // here their text is built without the factory.
  for (const auto& key : directlyBuilt) {
    // Three values are enough because the highest count in the list is 3, for
    // "QKTMessageUtil.ReplaceWrongData_1075". A key with four parameters needs a longer array, as
    // the loop below would otherwise read past its end.
    const CATUnicodeString params[3] = {"first-param", "second-param", "third-param"};
    // The count tells how many of the values are in use: for "QKTMessageUtil.MoveFileFailed_1054"
    // it is 2, so the loop looks for "first-param" and "second-param" and leaves the third alone.
    const std::string text = CATMsgCatalog::BuildMessage("QKTUserMessages", key.first, params, key.second, "").StdString();
    // Reported apart from the parameters, so that an empty text can be told from one that lacks a
    // place for a parameter.
    EXPECT_FALSE(text.empty()) << key.first;
    for (int i = 0; i < key.second; ++i)
      EXPECT_NE(text.find(params[i].StdString()), std::string::npos) << key.first << ": " << text;
  }
  // These keys have neither the "QKTMessageUtil." prefix nor a number, and no factory row covers
  // them. Just their presence is checked, not their text.
  for (const char* key : {"Error", "Warning", "Information", "PdmObjsWillBeCreated", "UsedAutonameRule"})
    EXPECT_TRUE(CATMsgCatalog::HasKey("QKTUserMessages", key)) << key;
  for (const char* key : {"ConfirmDeleteItemMessage", "ConfirmDeleteItemTitle", "RelatedCatiaFilesWillBeDeleted",
                          "ConfirmDeleteRelationMessage", "ConfirmDeleteRelationTitle", "ConfirmDeleteListMessage",
                          "ConfirmDeleteRelListTitle", "ConfirmDeleteObjListTitle", "ConfirmDeleteRelAndObjListTitle",
                          "PdmResponse"})
    EXPECT_TRUE(CATMsgCatalog::HasKey("QKTUserPrompts", key)) << key;
  // A number identifies a message within its catalog, not across catalogs: 1001 to 1003 also occur
  // in the factory rows, for example in "QKTMessageUtil.InitCommFailed_1002".
  for (const char* key : {"HResultFailedERR_1001", "NoInterfaceERR_1002", "AssertionFailedERR_1003"})
    EXPECT_TRUE(CATMsgCatalog::HasKey("QKTDebugErrors", key)) << key;
}

}  // namespace qkt_message_factory_tests
}  // namespace
