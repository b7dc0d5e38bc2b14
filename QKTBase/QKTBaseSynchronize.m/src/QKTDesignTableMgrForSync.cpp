/*
 * Sorts the design tables of one product by what a synchronization has to do with them, and keeps
 * for each a record of its PDM object and one of the relation to that object. BuildFromPsnNode
 * fills the lists from a single query, and each entry's Build derives both records from the kind
 * of node it is handed. ToXml writes lists of entries into a string that the nested calls share.
 * UpdateFromXml reads an answer into a separate list, so the lists built from the product are not
 * changed by it. Lists count from 1.
 */
#include "QKTDesignTableMgrForSync.h"

#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTableUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// ---- One design table -------------------------------------------------------------------------

QKTDesignTableInfoForSync::QKTDesignTableInfoForSync()
    : m_DesTabPdmObjForSync("designTablePdmObj"), m_DesTabPdmRelForSync("designTablePdmRel") {}

QKTDesignTableInfoForSync::QKTDesignTableInfoForSync(const QKTDesignTableInfoForSync& iOther) = default;

// Copies member by member, so a field added to the class has to be added here too, whereas the
// defaulted copy constructor picks it up by itself.
QKTDesignTableInfoForSync& QKTDesignTableInfoForSync::operator=(const QKTDesignTableInfoForSync& iOther) {
  if (this == &iOther) return *this;
  m_DesignTable = iOther.m_DesignTable;
  m_DesTabPdmObjForSync = iOther.m_DesTabPdmObjForSync;
  m_DesTabPdmRelForSync = iOther.m_DesTabPdmRelForSync;
  return *this;
}

QKTDesignTableInfoForSync::~QKTDesignTableInfoForSync() = default;

// Only the tables are compared: two entries with the same table but different PDM records count as
// equal. When neither table is valid the answer is 0, even for an entry compared with itself, so a
// search by equality does not find such an entry.
int QKTDesignTableInfoForSync::operator==(const QKTDesignTableInfoForSync& iOther) const {
  if (!m_DesignTable.IsValid() && !iOther.m_DesignTable.IsValid()) return 0;
  return m_DesignTable == iOther.m_DesignTable ? 1 : 0;
}

// The strict opposite of operator==, so two entries without a valid table are unequal here as
// well.
int QKTDesignTableInfoForSync::operator!=(const QKTDesignTableInfoForSync& iOther) const {
  return operator==(iOther) ? 0 : 1;
}

// The node decides the outcome. No node gives object and relation NOT_IN_PDM; an object node gives
// an EXISTING object and a relation NOT_IN_PDM; anything else has to be a relation node and gives
// both EXISTING.
HRESULT QKTDesignTableInfoForSync::Build(const QKTDesignTable& DesignTable, const QKTIPdmNode_var& spIPdmNode) {
  QKTDebugUtil debug("QKTDesignTableInfoForSync::Build", 0);
  // Taken over before the first check, so after a failed Build the entry holds the new table
  // beside its earlier records. BuildFromPsnNode appends an entry only when Build has succeeded.
  m_DesignTable = DesignTable;
  CATUnicodeString usObjClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_DESIGNTABLE, &usObjClass, NULL, NULL,
                                                         QKT_BOM_TYPE_NONBOM, NULL),
               "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  unsigned char bUseDesignTables = 0;
  CATUnicodeString usRelClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, &usRelClass),
               "QKTPdmSessionUtil::GetDesignTableInformation");
  // Precondition: Build is meant for sessions that use design tables, since the relation class
  // comes from that same setting.
  QKT_ASSERT(bUseDesignTables == TRUE);
  // Both records are worked out before either changes, so a refused node leaves them as they were.
  QKTPdmNodeForSync Obj(m_DesTabPdmObjForSync), Rel(m_DesTabPdmRelForSync);
  if (!spIPdmNode) {
    QKT_CHECK_HR(Obj.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usObjClass, "", NULL_var), "m_DesTabPdmObjForSync.SetStatus");
    QKT_CHECK_HR(Rel.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usRelClass, "", NULL_var), "m_DesTabPdmRelForSync.SetStatus");
  } else if (QKTIPdmObjNode_var(spIPdmNode) != NULL_var) {
    // The object is known to the PDM, but this node says nothing of a relation, so only the
    // relation remains to be made.
    QKTIPdmNode_var spIPdmNodeOnObj(spIPdmNode);
    QKT_CHECK_VAR(spIPdmNodeOnObj);
    QKT_CHECK_HR(Obj.SetStatus(QKT_PDM_STATUS_EXISTING, usObjClass, "", spIPdmNodeOnObj),
                 "m_DesTabPdmObjForSync.SetStatus");
    QKT_CHECK_HR(Rel.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usRelClass, "", NULL_var), "m_DesTabPdmRelForSync.SetStatus");
  } else {
    // Neither empty nor an object, so the node must offer the relation interface; one that does
    // not is refused.
    QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
    QKT_CHECK_VAR(spIPdmRelNode);
    // The relation leads to the table's object on its right side, so this one node supplies both
    // records.
    QKTIPdmObjNode_var spIPdmObjNodeOnRight;
    QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
    QKTIPdmNode_var spIPdmNodeOnDesTabRel(spIPdmRelNode);
    QKT_CHECK_VAR(spIPdmNodeOnDesTabRel);
    QKTIPdmNode_var spIPdmNodeOnDesTabObj(spIPdmObjNodeOnRight);
    QKT_CHECK_VAR(spIPdmNodeOnDesTabObj);
    QKT_CHECK_HR(Obj.SetStatus(QKT_PDM_STATUS_EXISTING, usObjClass, "", spIPdmNodeOnDesTabObj),
                 "m_DesTabPdmObjForSync.SetStatus");
    QKT_CHECK_HR(Rel.SetStatus(QKT_PDM_STATUS_EXISTING, usRelClass, "", spIPdmNodeOnDesTabRel),
                 "m_DesTabPdmRelForSync.SetStatus");
  }
  // Nothing after this point can fail, so the two records change together or not at all.
  m_DesTabPdmObjForSync = Obj;
  m_DesTabPdmRelForSync = Rel;
  QKT_RETURN_OK;
}

// Takes over the two PDM records and leaves m_DesignTable alone. The relation is updated first and
// directly in the member, so a failure on the object leaves the relation already changed.
HRESULT QKTDesignTableInfoForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement) {
  QKT_CHECK_VAR(spIDOMElement);
  CATIDOMElement_var spIDOMElementOnRel, spIDOMElementOnObj;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "designTablePdmRel", &spIDOMElementOnRel, 0),
               "QKTXmlUtil::GetSingleChildElement");
  QKT_CHECK_HR(m_DesTabPdmRelForSync.UpdateFromXml(spIDOMElementOnRel), "m_DesTabPdmRelForSync.UpdateFromXml");
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "designTablePdmObj", &spIDOMElementOnObj, 0),
               "QKTXmlUtil::GetSingleChildElement");
  QKT_CHECK_HR(m_DesTabPdmObjForSync.UpdateFromXml(spIDOMElementOnObj), "m_DesTabPdmObjForSync.UpdateFromXml");
  QKT_RETURN_OK;
}

HRESULT QKTDesignTableInfoForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString != NULL);
  // The writer and the ToXml calls below work on the same string, so the order of the calls is the
  // order of the elements inside the enclosing one.
  QKTXmlWriter xml(*pusXmlString);
  xml.Start("designTableInfoForSync");
  QKT_CHECK_HR(m_DesignTable.ToXml(pusXmlString), "m_DesignTable.ToXml");
  QKT_CHECK_HR(m_DesTabPdmRelForSync.ToXml(pusXmlString), "m_DesTabPdmRelForSync.ToXml");
  QKT_CHECK_HR(m_DesTabPdmObjForSync.ToXml(pusXmlString), "m_DesTabPdmObjForSync.ToXml");
  xml.End("designTableInfoForSync");
  QKT_RETURN_OK;
}

CATUnicodeString QKTDesignTableInfoForSync::ToString() const {
  return "QKTDesignTableInfoForSync: " + m_DesignTable.ToString() + " " + m_DesTabPdmRelForSync.ToString() + " " +
         m_DesTabPdmObjForSync.ToString();
}

// ---- The design tables of one file --------------------------------------------------------------

QKTDesignTableMgrForSync::QKTDesignTableMgrForSync() = default;
QKTDesignTableMgrForSync::QKTDesignTableMgrForSync(const QKTDesignTableMgrForSync& iOther) = default;
QKTDesignTableMgrForSync& QKTDesignTableMgrForSync::operator=(const QKTDesignTableMgrForSync& iOther) = default;
QKTDesignTableMgrForSync::~QKTDesignTableMgrForSync() = default;

// Can be called again for another product: the lists are emptied before the query. A failure part
// way leaves them partly filled, so they are usable only after success.
HRESULT QKTDesignTableMgrForSync::BuildFromPsnNode(const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTDesignTableMgrForSync::BuildFromPsnNode", 0);
  m_NewDesignTableInfosForSync.RemoveAll();
  m_NewlyRelatedDesignTableInfosForSync.RemoveAll();
  m_DeletedDesignTableInfosForSync.RemoveAll();
  m_DirtyDesignTableInfosForSync.RemoveAll();
  m_UntouchedDesignTableInfosForSync.RemoveAll();
  // Tables and nodes belong together by position: Dirty[i] with DirtyObjs[i], NewlyRelated[i] with
  // NewlyRelatedObjs[i], Untouched[i] with UntouchedRels[i]. SurplusRels has no tables beside it.
  CATListValQKTDesignTable Dirty, New, NewlyRelated, Untouched;
  CATListValCATBaseUnknown_var DirtyObjs, NewlyRelatedObjs, SurplusRels, UntouchedRels;
  QKT_CHECK_HR(QKTDesignTableUtil::GetDesignTableInformation(spIProduct, &Dirty, &DirtyObjs, &New, &NewlyRelated,
                                                             &NewlyRelatedObjs, &SurplusRels, &Untouched, &UntouchedRels,
                                                             "QKTDesignTableMgrForSync::BuildFromPsnNode"),
               "QKTDesignTableUtil::GetDesignTableInformation");
  // Works on a fresh local entry and appends it only after Build has succeeded, so no half-built
  // entry gets into a list.
  auto Add = [](CATListValQKTDesignTableInfoForSync& List, const QKTDesignTable& Table,
                const QKTIPdmNode_var& spNode) -> HRESULT {
    QKTDesignTableInfoForSync DesignTableInfoForSync;
    QKT_CHECK_HR(DesignTableInfoForSync.Build(Table, spNode), "DesignTableInfoForSync.Build");
    List.Append(DesignTableInfoForSync);
    return S_OK;
  };
  // New tables have no node, which makes Build mark both object and relation NOT_IN_PDM.
  for (int i = 1; i <= New.Size(); ++i)
    QKT_CHECK_HR(Add(m_NewDesignTableInfosForSync, New[i], NULL_var), "DesignTableInfoForSync.Build");
  // The index is checked because the node list may be shorter. With 3 tables and 2 nodes, the
  // third table gets an empty node and ends with both records NOT_IN_PDM instead of reading past
  // the end.
  for (int i = 1; i <= NewlyRelated.Size(); ++i)
    QKT_CHECK_HR(Add(m_NewlyRelatedDesignTableInfosForSync, NewlyRelated[i],
                     i <= NewlyRelatedObjs.Size() ? QKTIPdmNode_var(NewlyRelatedObjs[i]) : QKTIPdmNode_var()),
                 "DesignTableInfoForSync.Build");
  // A surplus relation has no table left in the document, so an empty QKTDesignTable stands in and
  // the node carries the information. An empty node is therefore an error here, unlike in the
  // other loops.
  for (int i = 1; i <= SurplusRels.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnSurplusDesTabRel(SurplusRels[i]);
    QKT_CHECK_VAR(spIPdmNodeOnSurplusDesTabRel);
    QKT_CHECK_HR(Add(m_DeletedDesignTableInfosForSync, QKTDesignTable(), spIPdmNodeOnSurplusDesTabRel),
                 "DesignTableInfoForSync.Build");
  }
  // Build judges the node by the interface it offers, not by the list it came from.
  for (int i = 1; i <= Dirty.Size(); ++i)
    QKT_CHECK_HR(Add(m_DirtyDesignTableInfosForSync, Dirty[i],
                     i <= DirtyObjs.Size() ? QKTIPdmNode_var(DirtyObjs[i]) : QKTIPdmNode_var()),
                 "DesignTableInfoForSync.Build");
  // A relation node here gives both records EXISTING.
  for (int i = 1; i <= Untouched.Size(); ++i)
    QKT_CHECK_HR(Add(m_UntouchedDesignTableInfosForSync, Untouched[i],
                     i <= UntouchedRels.Size() ? QKTIPdmNode_var(UntouchedRels[i]) : QKTIPdmNode_var()),
                 "DesignTableInfoForSync.Build");
  // Set last, so after a failure it still names the product of the previous successful build.
  m_spIProductOnPsnNode = spIProduct;
  QKT_RETURN_OK;
}

// The list name becomes part of the tag, so "New" gives designTableInfosForSync_New, and it must
// consist of characters an XML name allows. An empty list still produces its opening and closing
// tag.
HRESULT QKTDesignTableMgrForSync::DesignTableInfoListToXml(const CATListValQKTDesignTableInfoForSync& List,
                                                           const CATUnicodeString& usListName,
                                                           CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString != NULL);
  QKTXmlWriter xml(*pusXmlString);
  xml.Fragment("<designTableInfosForSync_" + usListName + ">");
  for (int i = 1; i <= List.Size(); ++i) QKT_CHECK_HR(List[i].ToXml(pusXmlString), "List[i].ToXml");
  xml.Fragment("</designTableInfosForSync_" + usListName + ">");
  QKT_RETURN_OK;
}

HRESULT QKTDesignTableMgrForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString != NULL);
  QKTXmlWriter xml(*pusXmlString);
  xml.Start("designTableMgrForSync");
  QKT_CHECK_HR(DesignTableInfoListToXml(m_NewDesignTableInfosForSync, "New", pusXmlString), "DesignTableInfoListToXml");
  QKT_CHECK_HR(DesignTableInfoListToXml(m_NewlyRelatedDesignTableInfosForSync, "NewlyRelated", pusXmlString),
               "DesignTableInfoListToXml");
  QKT_CHECK_HR(DesignTableInfoListToXml(m_DeletedDesignTableInfosForSync, "Deleted", pusXmlString),
               "DesignTableInfoListToXml");
  QKT_CHECK_HR(DesignTableInfoListToXml(m_UntouchedDesignTableInfosForSync, "Untouched", pusXmlString),
               "DesignTableInfoListToXml");
  xml.End("designTableMgrForSync");
  QKT_RETURN_OK;
}

// Reads the one group ending in "_All", which is not split by state as the written groups are.
HRESULT QKTDesignTableMgrForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTDesignTableMgrForSync::UpdateFromXml", 0);
  QKT_CHECK_VAR(spIDOMElement);
  // Cleared only after the element has been checked, so a call with an empty element keeps the
  // previous answer.
  m_DesignTableInfosForSyncFromPdm.RemoveAll();
  CATIDOMElement_var spIDOMElementOnAll;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "designTableInfosForSync_All", &spIDOMElementOnAll, 0),
               "QKTXmlUtil::GetSingleChildElement");
  CATListValCATBaseUnknown_var Items;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnAll, "designTableInfoForSync", "", "", &Items),
               "QKTXmlUtil::GetElements");
  for (int i = 1; i <= Items.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnDesTabInfoNode(Items[i]);
    QKT_CHECK_VAR(spIDOMElementOnDesTabInfoNode);
    // A new entry for each element; its table stays the default one, because reading the XML sets
    // only the PDM records.
    QKTDesignTableInfoForSync DesignTableInfoForSync;
    QKT_CHECK_HR(DesignTableInfoForSync.UpdateFromXml(spIDOMElementOnDesTabInfoNode),
                 "DesignTableInfoForSync.UpdateFromXml");
    m_DesignTableInfosForSyncFromPdm.Append(DesignTableInfoForSync);
  }
  QKT_RETURN_OK;
}

void QKTDesignTableMgrForSync::PrintDesignTableInfoList(const CATUnicodeString& usListName,
                                                        const CATListValQKTDesignTableInfoForSync& List) const {
  QKTDebugUtil::OutputString("QKTDesignTableMgrForSync::PrintDesignTableInfoList -> '" + usListName + "'");
  for (int i = 1; i <= List.Size(); ++i) {
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(i);
    QKTDebugUtil::OutputString(usIndex + ". :" + List[i].ToString());
  }
}

void QKTDesignTableMgrForSync::Print() const {
  // Leaves before any text is put together, so the call costs little when debug output is off.
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKTDebugUtil::OutputString("QKTDesignTableMgrForSync::Print -> " + QKTTraceUtil::GetNodeString(m_spIProductOnPsnNode, 0));
  PrintDesignTableInfoList("New", m_NewDesignTableInfosForSync);
  PrintDesignTableInfoList("NewlyRelated", m_NewlyRelatedDesignTableInfosForSync);
  PrintDesignTableInfoList("Deleted", m_DeletedDesignTableInfosForSync);
  PrintDesignTableInfoList("Dirty", m_DirtyDesignTableInfosForSync);
  PrintDesignTableInfoList("Untouched", m_UntouchedDesignTableInfosForSync);
  // Filled by UpdateFromXml, not by BuildFromPsnNode, so it may belong to an earlier answer.
  PrintDesignTableInfoList("FromPDM", m_DesignTableInfosForSyncFromPdm);
}
