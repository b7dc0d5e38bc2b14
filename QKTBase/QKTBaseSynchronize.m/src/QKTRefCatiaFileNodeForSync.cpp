/*
 * Ties a product to the PDM record of its file and to its design table data, and carries the three
 * through a synchronization. Build fills them from the session, ToXml writes them as one element,
 * and UpdateFromXml brings the file record and, where design tables are in use, their data up to
 * date from XML. The product itself is set by Build or by copying, not from XML, so Build comes
 * before ToXml.
 */
#include "QKTRefCatiaFileNodeForSync.h"

#include "CATIDOMElement.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// The file record writes itself under this tag, and UpdateFromXml looks for a child of the same
// name; the two must change together.
QKTRefCatiaFileNodeForSync::QKTRefCatiaFileNodeForSync() : m_FilePdmNodeForSync("filePdmObj") {}

QKTRefCatiaFileNodeForSync::QKTRefCatiaFileNodeForSync(const QKTRefCatiaFileNodeForSync& iOther) = default;

QKTRefCatiaFileNodeForSync& QKTRefCatiaFileNodeForSync::operator=(const QKTRefCatiaFileNodeForSync& iOther) {
  if (this == &iOther) return *this;
  m_spIProduct = iOther.m_spIProduct;
  m_FilePdmNodeForSync = iOther.m_FilePdmNodeForSync;
  m_DesignTableMgrForSync = iOther.m_DesignTableMgrForSync;
  return *this;
}

QKTRefCatiaFileNodeForSync::~QKTRefCatiaFileNodeForSync() = default;

// Only the file's PDM node decides; the product and the design tables are not compared.
int QKTRefCatiaFileNodeForSync::operator==(const QKTRefCatiaFileNodeForSync& iOther) const {
  // A record without node equals nothing.
  if (!m_FilePdmNodeForSync.PdmNodeExists() || !iOther.m_FilePdmNodeForSync.PdmNodeExists()) {
    QKT_TRACE("QKTRefCatiaFileNodeForSync::operator== -> a record without PDM node");
    return 0;
  }
  QKTIPdmNode_var spMine, spTheirs;
  (void)m_FilePdmNodeForSync.GetPdmNode(&spMine);  // both have their node: cannot fail
  (void)iOther.m_FilePdmNodeForSync.GetPdmNode(&spTheirs);
  return spMine == spTheirs ? 1 : 0;
}

// As the exact opposite of equality, this gives 1 for two records that both lack a node, and for
// such a record against itself.
int QKTRefCatiaFileNodeForSync::operator!=(const QKTRefCatiaFileNodeForSync& iOther) const {
  return operator==(iOther) ? 0 : 1;
}

HRESULT QKTRefCatiaFileNodeForSync::Build(const CATIProduct_var& spIProduct, const QKTPdmNodeForSync& FileEntry) {
  QKTDebugUtil debug("QKTRefCatiaFileNodeForSync::Build", 0);
  QKT_CHECK_VAR(spIProduct);
  m_spIProduct = spIProduct;
  QKT_CHECK_VAR(m_spIProduct);
  m_FilePdmNodeForSync = FileEntry;  // the tag stays "filePdmObj"
  // Runs last, so when it fails the product and the file record have already been replaced.
  QKT_CHECK_HR(m_DesignTableMgrForSync.BuildFromPsnNode(m_spIProduct), "m_DesignTableMgrForSync.BuildFromPsnNode");
  QKT_RETURN_OK;
}

HRESULT QKTRefCatiaFileNodeForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTRefCatiaFileNodeForSync::UpdateFromXml", 0);
  QKT_CHECK_VAR(spIDOMElement);
  CATIDOMElement_var spIDOMElementOnFile;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "filePdmObj", &spIDOMElementOnFile, 0),
               "QKTXmlUtil::GetSingleChildElement");
  QKT_CHECK_HR(m_FilePdmNodeForSync.UpdateFromXml(spIDOMElementOnFile), "m_FilePdmNodeForSync.UpdateFromXml");
  unsigned char bUseDesignTables = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, NULL),
               "QKTPdmSessionUtil::GetDesignTableInformation");
  // Without design tables the designTableMgrForSync child is not looked for and may be missing;
  // the manager keeps the data it had.
  if (!bUseDesignTables) QKT_RETURN_OK;
  CATIDOMElement_var spIDOMElementOnMgr;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "designTableMgrForSync", &spIDOMElementOnMgr, 0),
               "QKTXmlUtil::GetSingleChildElement");
  QKT_CHECK_HR(m_DesignTableMgrForSync.UpdateFromXml(spIDOMElementOnMgr), "m_DesignTableMgrForSync.UpdateFromXml");
  QKT_RETURN_OK;
}

HRESULT QKTRefCatiaFileNodeForSync::GetPdmNode(QKTIPdmNode_var* pspIPdmNode) const {
  QKT_ASSERT(pspIPdmNode != NULL);
  // Fails when the file record holds no node, for instance after an update whose key was not
  // found.
  QKT_CHECK_HR(m_FilePdmNodeForSync.GetPdmNode(pspIPdmNode), "m_FilePdmNodeForSync.GetPdmNode");
  QKT_RETURN_OK;
}

HRESULT QKTRefCatiaFileNodeForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString != NULL);
  QKTXmlWriter xml(*pusXmlString);
  // The writer and both ToXml calls below add to the same string, so the order of the statements
  // is the order in the XML. Moving one past the end call would put its element outside
  // refCatiaFileNodeForSync.
  xml.Start("refCatiaFileNodeForSync");
  CATUnicodeString usPsnNode;
  QKT_CHECK_HR(QKTXmlUtil::CatiaPropertiesToXml(m_spIProduct, &usPsnNode, "psnNode"),
               "QKTXmlUtil::CatiaPropertiesToXml");
  xml.Fragment(usPsnNode);
  QKT_CHECK_HR(m_FilePdmNodeForSync.ToXml(pusXmlString), "m_FilePdmNodeForSync.ToXml");
  QKT_CHECK_HR(m_DesignTableMgrForSync.ToXml(pusXmlString), "m_DesignTableMgrForSync.ToXml");
  xml.End("refCatiaFileNodeForSync");
  QKT_RETURN_OK;
}

void QKTRefCatiaFileNodeForSync::Print(const CATUnicodeString& usTitle) const {
  // Tested first so that no texts are built when debug output is off.
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKTDebugUtil::OutputString("QKTRefCatiaFileNodeForSync::Print " + usTitle);
  QKTDebugUtil::OutputString(QKTTraceUtil::GetNodeString(m_spIProduct, 0) + " / " + m_FilePdmNodeForSync.ToString());
  m_DesignTableMgrForSync.Print();
  QKTDebugUtil::OutputString("");
}
