// Rules that give product-structure nodes a special behaviour ("IgnoreNode", "SkipNode").
#include "QKTCatiaNodeBehavior.h"

#include <new>

#include "QKTCatiaNodeBehaviorDefinitions.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaXmlUtil.h"

// ---- QKTCatiaNodeBehavior ---------------------------------------------------------------------

QKTCatiaNodeBehavior::QKTCatiaNodeBehavior() {}
QKTCatiaNodeBehavior::~QKTCatiaNodeBehavior() {}

// Used as the factory for ParseRecurringElement below; the nothrow form of new makes a lack of
// memory show as a null pointer.
QKTSchemaElementBase* QKTCatiaNodeBehavior::CreateObject() { return new (std::nothrow) QKTCatiaNodeBehavior(); }

void QKTCatiaNodeBehavior::Empty() {
  QKTEmptySchemaText(m_usCatiaNodeType);
  QKTEmptySchemaText(m_usPartNumberPrefix);
  QKTEmptySchemaText(m_usBehavior);
}

HRESULT QKTCatiaNodeBehavior::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTCatiaNodeBehavior::InitFromElement", 0);
  // Clearing first keeps values of an earlier read from surviving when one of the reads below
  // fails.
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "catiaNodeType", &m_usCatiaNodeType),
               "spIDOMElement->GetAttribute catiaNodeType");
  // The node type and the behavior must not be empty. The part number prefix read next may be, as
  // no check follows it.
  QKT_ASSERT(m_usCatiaNodeType != "");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "partNumberPrefix", &m_usPartNumberPrefix),
               "spIDOMElement->GetAttribute partNumberPrefix");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "behavior", &m_usBehavior),
               "spIDOMElement->GetAttribute behavior");
  QKT_ASSERT(m_usBehavior != "");
  QKT_RETURN_OK;
}

// A rule with type "A", no prefix and behavior "SkipNode" gives "catia node type:[A], part number
// prefix:[], behavior:[SkipNode]".
HRESULT QKTCatiaNodeBehavior::ToString(CATUnicodeString* pusCatiaNodeBehavior) const {
  QKTDebugUtil debug("QKTCatiaNodeBehavior::ToString", 0);
  QKT_ASSERT(pusCatiaNodeBehavior != NULL);
  *pusCatiaNodeBehavior = "catia node type:[" + m_usCatiaNodeType + "], " + "part number prefix:[" +
                          m_usPartNumberPrefix + "], " + "behavior:[" + m_usBehavior + "]";
  QKT_RETURN_OK;
}

// ---- QKTCatiaNodeBehaviorDefinitions ----------------------------------------------------------

QKTCatiaNodeBehaviorDefinitions::QKTCatiaNodeBehaviorDefinitions() {}
QKTCatiaNodeBehaviorDefinitions::~QKTCatiaNodeBehaviorDefinitions() {}

QKTSchemaElementBase* QKTCatiaNodeBehaviorDefinitions::CreateObject() {
  return new (std::nothrow) QKTCatiaNodeBehaviorDefinitions();
}

void QKTCatiaNodeBehaviorDefinitions::Empty() { m_ListOfCatiaNodeBehaviors.clear(); }

HRESULT QKTCatiaNodeBehaviorDefinitions::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTCatiaNodeBehaviorDefinitions::InitFromElement", 0);
  Empty();
  const unsigned char bAnyDepth = 0;
  CATListPtrQKTSchemaElementBase Parsed;
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spIDOMElement, "catiaNodeBehavior", &Parsed, NULL,
                                                       QKTCatiaNodeBehavior::CreateObject, bAnyDepth);
  // The parsed rules are handed to the owning list before hr is checked, so that rules created
  // ahead of a failure still have an owner.
  QKTAdoptParsed(Parsed, m_ListOfCatiaNodeBehaviors);
  QKT_CHECK_HR(hr, "ParseRecurringElement catiaNodeBehavior");
  QKT_RETURN_OK;
}

// Index counts from 1 while the list member counts from 0: with three rules, Index 3 reads element
// 2, and Index 0 or 4 fails the range check. The output is set to null before that check. The
// pointer handed out is borrowed; the list keeps the rule, and Empty drops it.
HRESULT QKTCatiaNodeBehaviorDefinitions::GetCatiaNodeBehaviorPtr(int Index,
                                                                 QKTCatiaNodeBehavior** ppCatiaNodeBehavior) const {
  QKTDebugUtil debug("QKTCatiaNodeBehaviorDefinitions::GetCatiaNodeBehaviorPtr Index", 0);
  QKT_ASSERT(ppCatiaNodeBehavior != NULL);
  *ppCatiaNodeBehavior = NULL;
  QKT_ASSERT_TEXT((Index > 0) && (Index <= GetCatiaNodeBehaviorCount()),
                  "(Index > 0) && (Index <= m_ListOfCatiaNodeBehaviors.Size())");
  *ppCatiaNodeBehavior = m_ListOfCatiaNodeBehaviors[Index - 1].get();
  QKT_ASSERT(*ppCatiaNodeBehavior != NULL);
  QKT_RETURN_OK;
}

// Writes one line for each rule between a heading and a closing blank line. The text grows
// directly in the caller's string, so after a failure midway it holds the heading and the rules
// done so far.
HRESULT QKTCatiaNodeBehaviorDefinitions::ToString(CATUnicodeString* pusCatiaNodeBehaviorDefinitions) const {
  QKTDebugUtil debug("QKTCatiaNodeBehaviorDefinitions::ToString", 0);
  QKT_ASSERT(pusCatiaNodeBehaviorDefinitions != NULL);
  *pusCatiaNodeBehaviorDefinitions = "\nCATIA node behavior definitions:\n";
  for (int i = 1; i <= GetCatiaNodeBehaviorCount(); ++i) {
    QKTCatiaNodeBehavior* pCatiaNodeBehavior = NULL;
    QKT_CHECK_HR(GetCatiaNodeBehaviorPtr(i, &pCatiaNodeBehavior), "GetCatiaNodeBehaviorPtr");
    CATUnicodeString usRule;
    QKT_CHECK_HR(pCatiaNodeBehavior->ToString(&usRule), "pCatiaNodeBehavior->ToString");
    *pusCatiaNodeBehaviorDefinitions += usRule + "\n";
  }
  *pusCatiaNodeBehaviorDefinitions += "\n";
  QKT_RETURN_OK;
}
