/*
 * Keeps the synchronization record of one PDM object: its status, class and info texts, its PDM
 * node, and the XML tag it is written under. SetStatus fills the record from code, while
 * UpdateFromXml takes the status from an element and finds the node again by its key in the global
 * node container. ToXml goes the other way and writes the status, the texts and the node's class
 * and key. Comparison and the node getters depend on the node handle, which may be null, so most
 * methods treat a record without node as a case of its own.
 */
#include "QKTPdmNodeForSync.h"

#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {
// PdmStatusText indexes this table directly with the status value, so the order must follow the
// enum. A new status needs its text here and a wider range check there.
const char* const kStatusTexts[] = {"INVALID", "NOT_IN_PDM", "NEW_IN_TRANSACTION", "EXISTING", "TO_BE_DELETED",
                                    "TO_BE_MOVED"};

// The text of the only direct child "a" of pdmNode whose "name" is the given attribute name.
HRESULT ReadNamedEntry(const CATIDOMElement_var& spIDOMElementOnPdmNode, const CATUnicodeString& usName,
                       CATUnicodeString* pusValue, bool bKey) {
  CATListValCATBaseUnknown_var Entries;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnPdmNode, "a", "name", usName, &Entries),
               "QKTXmlUtil::GetElements");
  if (bKey) {
    CATListValCATBaseUnknown_var& KeyNodeList = Entries;
    // Exactly one entry must carry the name: none or a duplicate is an error, because there would
    // be no telling which value counts. The list counts from 1, so the entry is at index 1. The
    // class name branch keeps the same rule.
    QKT_ASSERT(KeyNodeList.Size() == 1);
    CATIDOMElement_var spIDOMElementOnKeyAttribute(KeyNodeList[1]);
    QKT_CHECK_VAR(spIDOMElementOnKeyAttribute);
    QKT_CHECK_HR(QKTXmlUtil::GetCharData(spIDOMElementOnKeyAttribute, pusValue), "QKTXmlUtil::GetCharData");
  } else {
    CATListValCATBaseUnknown_var& ClassNameNodeList = Entries;
    QKT_ASSERT(ClassNameNodeList.Size() == 1);
    CATIDOMElement_var spIDOMElementOnClassAttribute(ClassNameNodeList[1]);
    QKT_CHECK_VAR(spIDOMElementOnClassAttribute);
    QKT_CHECK_HR(QKTXmlUtil::GetCharData(spIDOMElementOnClassAttribute, pusValue), "QKTXmlUtil::GetCharData");
  }
  return S_OK;
}
}  // namespace

// A fresh record is INVALID and has no node until SetStatus or UpdateFromXml gives it one.
QKTPdmNodeForSync::QKTPdmNodeForSync(const CATUnicodeString& usXmlTag)
    : m_usXmlTag(usXmlTag), m_PdmStatus(QKT_PDM_STATUS_INVALID) {}

QKTPdmNodeForSync::QKTPdmNodeForSync(const QKTPdmNodeForSync& iOther) = default;

QKTPdmNodeForSync& QKTPdmNodeForSync::operator=(const QKTPdmNodeForSync& iOther) {
  if (this == &iOther) return *this;
  // The tag stays: it is the record's place in the XML.
  m_PdmStatus = iOther.m_PdmStatus;
  // Both texts are copied even when they are null, unlike in SetStatus, where a null text keeps
  // the old one.
  m_usPdmClass = iOther.m_usPdmClass;
  m_usPdmInfo = iOther.m_usPdmInfo;
  m_spIPdmNode = iOther.m_spIPdmNode;
  return *this;
}

QKTPdmNodeForSync::~QKTPdmNodeForSync() = default;

// Two records are equal when they hold the same node; status, class and info do not count. Without
// a node the answer is 0, even for a record compared with itself, so such records must not be
// searched for by equality.
int QKTPdmNodeForSync::operator==(const QKTPdmNodeForSync& iOther) const {
  if (!m_spIPdmNode || !iOther.m_spIPdmNode) return 0;
  return m_spIPdmNode == iOther.m_spIPdmNode ? 1 : 0;
}

int QKTPdmNodeForSync::operator!=(const QKTPdmNodeForSync& iOther) const { return operator==(iOther) ? 0 : 1; }

CATUnicodeString QKTPdmNodeForSync::PdmStatusText(int Status) {
  if (Status < QKT_PDM_STATUS_INVALID || Status > QKT_PDM_STATUS_TO_BE_MOVED) return "???";
  return kStatusTexts[Status];
}

// Only three texts are recognized. Any other text, "TO_BE_DELETED" and "TO_BE_MOVED" included,
// becomes INVALID, and UpdateFromXml then ends without looking for a node.
QKTPdmStatus QKTPdmNodeForSync::PdmStatusFromText(const CATUnicodeString& usText) {
  if (usText == "NOT_IN_PDM") return QKT_PDM_STATUS_NOT_IN_PDM;
  if (usText == "NEW_IN_TRANSACTION") return QKT_PDM_STATUS_NEW_IN_TRANSACTION;
  if (usText == "EXISTING") return QKT_PDM_STATUS_EXISTING;
  return QKT_PDM_STATUS_INVALID;
}

HRESULT QKTPdmNodeForSync::GetPdmNode(QKTIPdmNode_var* pspIPdmNode) const {
  QKT_ASSERT(pspIPdmNode != NULL);
  // A record without node is a failure here, not a null result, so callers that accept a missing
  // node have to test for it first.
  QKT_CHECK_VAR(m_spIPdmNode);
  *pspIPdmNode = m_spIPdmNode;
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeForSync::GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) const {
  QKT_ASSERT(pusPdmNodeKey != NULL);
  // The handle asks the node for its attribute interface and is null when there is no node or the
  // node lacks that interface. The check below covers both cases.
  QKTINodeAttributes_var spINodeAttributes(m_spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  QKT_CHECK_HR(spINodeAttributes->GetKey(pusPdmNodeKey), "spINodeAttributes->GetKey");
  QKT_RETURN_OK;
}

// Tests the node passed in, not the record's own. A null node is a valid question with the answer
// 0, while a node whose key cannot be read is a failure.
HRESULT QKTPdmNodeForSync::PdmNodeKeyIsInList(const QKTIPdmNode_var& spIPdmNode, const CATListValCATUnicodeString& Keys,
                                              unsigned char* pbIsInList) const {
  QKT_ASSERT(pbIsInList != NULL);
  *pbIsInList = 0;
  if (!spIPdmNode) QKT_RETURN_OK;
  QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usKey;
  // Locate returns a position counted from 1, and 0 when the key is absent, hence the comparison
  // with 0 below.
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
  *pbIsInList = Keys.Locate(usKey) > 0 ? 1 : 0;
  QKT_RETURN_OK;
}

unsigned char QKTPdmNodeForSync::CreateNewVersionNeeded() const {
  if (!m_spIPdmNode) return 0;
  unsigned char bValue = 0;
  unsigned char bFound = 0;
  // Every doubt counts as no: a failed call, a missing attribute and a value of 0 all give 0. The
  // caller cannot tell these apart.
  const HRESULT hr = m_spIPdmNode->GetQktInfoAttr("QktCreateNewVersion", &bValue, 0, &bFound, 1);
  return (SUCCEEDED(hr) && bFound && bValue) ? 1 : 0;
}

// Meant for display: a missing node or a failed call yields a placeholder text in place of an
// error code.
CATUnicodeString QKTPdmNodeForSync::GetPdmNodeDescriptionString() const {
  if (!m_spIPdmNode) return "<NULL>";
  CATUnicodeString usDescription;
  if (FAILED(m_spIPdmNode->GetDescriptionString(&usDescription))) return "<ERROR>";
  return usDescription;
}

HRESULT QKTPdmNodeForSync::SetStatus(const QKTPdmStatus& Status, const CATUnicodeString& usPdmClass,
                                     const CATUnicodeString& usPdmInfo, const QKTIPdmNode_var& spIPdmNode) {
  // Both rules are checked before any member changes, so a refused call leaves the record as it
  // was. NOT_IN_PDM excludes a node, NEW_IN_TRANSACTION and EXISTING require one, and the other
  // statuses accept either.
  if (Status == QKT_PDM_STATUS_NOT_IN_PDM) QKT_ASSERT(spIPdmNode == NULL_var);
  if (Status == QKT_PDM_STATUS_NEW_IN_TRANSACTION || Status == QKT_PDM_STATUS_EXISTING) QKT_CHECK_VAR(spIPdmNode);
  m_PdmStatus = Status;
  // A null text means "keep what is there", but the node is always replaced. Going from EXISTING
  // to NOT_IN_PDM with null texts therefore drops the node and keeps the old class and info.
  if (!usPdmClass.IsNull()) m_usPdmClass = usPdmClass;
  if (!usPdmInfo.IsNull()) m_usPdmInfo = usPdmInfo;
  m_spIPdmNode = spIPdmNode;
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTPdmNodeForSync::UpdateFromXml", 0);
  QKT_CHECK_VAR(spIDOMElement);
  CATUnicodeString usStatus;
  QKT_CHECK_HR(spIDOMElement->GetAttribute("pdmStatus", usStatus), "spIDOMElement->GetAttribute");
  m_PdmStatus = PdmStatusFromText(usStatus);
  // Only these two statuses need a pdmNode child; for the others it may be absent.
  if (m_PdmStatus != QKT_PDM_STATUS_NEW_IN_TRANSACTION && m_PdmStatus != QKT_PDM_STATUS_EXISTING) QKT_RETURN_OK;

  CATIDOMElement_var spIDOMElementOnPdmNode;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "pdmNode", &spIDOMElementOnPdmNode, 0),
               "QKTXmlUtil::GetSingleChildElement");
  CATUnicodeString usClassAttr, usClassName, usKeyAttr, usKey;
  // The names of the class and key entries come from the schema, as in ToXml, so that both
  // directions agree on them.
  QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usClassAttr), "QKTSchemaUtil::GetClassAttr");
  // The class name serves only the trace below, yet its entry is required: without it the update
  // fails before the lookup.
  QKT_CHECK_HR(ReadNamedEntry(spIDOMElementOnPdmNode, usClassAttr, &usClassName, false), "ReadNamedEntry");
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
  QKT_CHECK_HR(ReadNamedEntry(spIDOMElementOnPdmNode, usKeyAttr, &usKey, true), "ReadNamedEntry");

  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
               "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  unsigned char bFound = 0;
  // Cleared first, so that a failed lookup cannot leave the node of an earlier update behind.
  m_spIPdmNode = NULL_var;
  QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(usKey, &m_spIPdmNode, &bFound), "spIPdmNodeCont->GetPdmNodeByKey");
  // An unknown key is traced but is no failure: the method returns success and the status stays,
  // for example, EXISTING with a null node.
  if (!bFound) {
    m_spIPdmNode = NULL_var;
    QKT_TRACE("QKTPdmNodeForSync::UpdateFromXml -> PDM node <" + usClassName + ">/<" + usKey + "> does not exist !");
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString != NULL);
  // "-" takes the place of a null text. A NOT_IN_PDM record with neither text is written with "-"
  // for both, without createNewVersion and without a pdmNode child.
  const CATUnicodeString usClass = m_usPdmClass.IsNull() ? CATUnicodeString("-") : m_usPdmClass;
  const CATUnicodeString usInfo = m_usPdmInfo.IsNull() ? CATUnicodeString("-") : m_usPdmInfo;
  CATUnicodeString usCreateNewVersion;
  if (!!m_spIPdmNode) {
    unsigned char bFound = 0;
    // The attribute is optional: when it cannot be read the text is emptied, and createNewVersion
    // is left out of the start tag.
    if (FAILED(m_spIPdmNode->GetQktInfoAttr("QktCreateNewVersion", &usCreateNewVersion, 0, &bFound, 1)) || !bFound) {
      usCreateNewVersion = "";
      QKT_TRACE("QKTPdmNodeForSync::ToXml -> not QktCreateNewVersion QKT info attribute on PDM node");
    }
  }
  // The start tag ends in " >", as the server has always received it; every value is escaped.
  CATUnicodeString usStart = "<" + m_usXmlTag + " pdmStatus=\"" + QKTXmlWriter::Escape(GetPdmStatusString()) +
                             "\" pdmClass=\"" + QKTXmlWriter::Escape(usClass) + "\" pdmInfo=\"" +
                             QKTXmlWriter::Escape(usInfo) + "\"";
  if (!usCreateNewVersion.IsNull()) usStart += " createNewVersion=\"" + QKTXmlWriter::Escape(usCreateNewVersion) + "\"";
  usStart += " >";
  // The writer works on the caller's string itself. When a later step fails, the start tag is
  // already in it, so the string must be discarded.
  QKTXmlWriter xml(*pusXmlString);
  xml.Fragment(usStart);
  if (!!m_spIPdmNode) {
    // All values are fetched before pdmNode is opened, so no failing call can stop between its
    // start and its end.
    CATUnicodeString usClassAttr, usClassName, usKeyAttr, usKey;
    QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usClassAttr), "QKTSchemaUtil::GetClassAttr");
    QKT_CHECK_HR(m_spIPdmNode->GetClassName(&usClassName), "m_spIPdmNode->GetClassName");
    QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
    QKTINodeAttributes_var spINodeAttributesOnPdmNode(m_spIPdmNode);
    QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
    QKT_CHECK_HR(spINodeAttributesOnPdmNode->GetKey(&usKey), "spINodeAttributesOnPdmNode->GetKey");
    CATUnicodeString usLeft, usRight;
    // This handle is null unless the node is a relation; only relations get the Left and Right
    // entries with the keys of their two objects.
    QKTIPdmRelNode_var spIPdmRelNode(m_spIPdmNode);
    if (!!spIPdmRelNode) QKT_CHECK_HR(spIPdmRelNode->GetObjectKeys(&usLeft, &usRight), "spIPdmRelNode->GetObjectKeys");
    xml.Start("pdmNode");
    xml.AttrElement(usClassAttr, usClassName);
    xml.AttrElement(usKeyAttr, usKey);
    if (!!spIPdmRelNode) {
      xml.AttrElement("Left", usLeft);
      xml.AttrElement("Right", usRight);
    }
    xml.End("pdmNode");
  }
  xml.Fragment("</" + m_usXmlTag + ">");
  QKT_RETURN_OK;
}

CATUnicodeString QKTPdmNodeForSync::ToString() const {
  return "QKTPdmNodeForSync: <" + m_usXmlTag + "> " + GetPdmStatusString() + " " +
         QKTTraceUtil::GetNodeString(m_spIPdmNode, 0);
}

HRESULT QKTPdmNodeForSync::Print() const {
  QKT_TRACE(ToString());
  QKT_RETURN_OK;
}
