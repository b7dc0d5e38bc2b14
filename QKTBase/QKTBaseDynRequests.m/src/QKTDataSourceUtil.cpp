// Resolution of a schema data source into the values it offers.
#include "QKTDataSourceUtil.h"

#include <new>

#include "CATListOfCATBaseUnknown.h"
#include "CATMsgCatalog.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTOutArg.h"
#include "QKTSchema.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaInArg.h"
#include "QKTSchemaInvokeMethod.h"
#include "QKTSchemaOutArg.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaValue.h"

// Turns a data source named in the current schema into a container that holds its values and a
// flag for their kind. The schema's type text selects the branch: values are copied from the
// schema, with display texts looked up in its catalog, or a server method is called and its answer
// stored. Argument sources of such a method are resolved later, when
// QKTInvokeMethodContainer::Invoke calls back into GetDataSourceInformation. The lists put in a
// container are parallel, so an index means the same entry in each of them.
CATImplementClass(QKTDataSourceContainer, Implementation, CATBaseUnknown, CATNull)

// ---- QKTDataSourceContainer -------------------------------------------------------------------

QKTDataSourceContainer::QKTDataSourceContainer()
    : m_bIsSingleValue(false),
      m_bIsValueSet(false),
      m_bIsBooleanValueSet(false),
      m_bIsNameValueSet(false),
      m_bIsInvokeMethod(false),
      m_bIsContextCopy(false),
      m_pInvokeMethod(NULL) {}

QKTDataSourceContainer::~QKTDataSourceContainer() {
  if (m_pInvokeMethod) m_pInvokeMethod->Release();
  m_pInvokeMethod = NULL;
}

// Takes over the caller's reference: there is no AddRef here, and the destructor releases it. The
// early return for the same pointer keeps the object from being released just before it is stored
// again.
void QKTDataSourceContainer::SetInvokeMethod(QKTInvokeMethodContainer* ipInvokeMethod) {
  if (ipInvokeMethod == m_pInvokeMethod) return;
  if (m_pInvokeMethod) m_pInvokeMethod->Release();
  m_pInvokeMethod = ipInvokeMethod;
}

// ---- QKTDataSourceUtil ------------------------------------------------------------------------

namespace {

// The text shown for a value's name (or value name): the catalog text of its display key, the
// raw text when the key is empty or the catalog has none.
CATUnicodeString DisplayText(const CATUnicodeString& iusDisplayKey, const CATUnicodeString& iusRaw) {
  if (iusDisplayKey == "") return iusRaw;
  CATUnicodeString usText = QKTSchemaUtil::GetCurrentSchemaNlsString(iusDisplayKey);
  return usText != "" ? usText : iusRaw;
}

// A text of the user-message catalog; the key itself when the catalog has no text for it.
CATUnicodeString UserMessage(const char* iKey, const CATUnicodeString* iParams = NULL, int iNbParams = 0) {
  CATUnicodeString usText = CATMsgCatalog::BuildMessage("QKTUserMessages", iKey, iParams, iNbParams, "");
  return usText != "" ? usText : CATUnicodeString(iKey);
}

// The choices offered in front of a part field: a duplicated part when a duplicate target part
// is recorded; else one "create" entry per part class, "query", "select in session" and the
// part nodes loaded in the CATIA session, whose keys become the process-wide part node keys.
HRESULT AddPartChoices(bool ibSort, CATListValCATUnicodeString& ioNames, CATListValCATUnicodeString& ioDisplayNames) {
  QKTDebugUtil debug("QKTDataSourceUtil::AddPartChoices", 0);
  // Puts the same text in both lists, which keeps them equal in length and makes the name of a
  // choice identical to the text the user sees.
  auto Add = [&](const CATUnicodeString& iusEntry) {
    ioNames.Append(iusEntry);
    ioDisplayNames.Append(iusEntry);
  };
  QKTIPdmNode_var spIPdmNodeOnTargetPart;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmNodesForDuplicate(NULL, NULL, &spIPdmNodeOnTargetPart, NULL),
               "QKTGlobVarsUtil::GetPdmNodesForDuplicate");
  // With a duplicate target part the list has this single entry; the session's parts are not read
  // and the process-wide part node keys are not set.
  if (!!spIPdmNodeOnTargetPart) {
    Add(UserMessage("DuplicatedPart"));
    QKT_RETURN_OK;
  }

  CATListValCATUnicodeString PartClassNames;
  QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
  for (int i = 1; i <= PartClassNames.Size(); ++i) {
    CATUnicodeString usClassText;
    // A class without a readable text is still offered, under its raw class name; the failure does
    // not end the listing.
    if (FAILED(QKTSchemaUtil::GetPdmNodeTypeNlsString(0, PartClassNames[i], &usClassText, 0)))
      usClassText = PartClassNames[i];
    Add(UserMessage("CreateNewPartOfType", &usClassText, 1));
  }
  Add(UserMessage("QueryForPart"));
  Add(UserMessage("SelectPartInSession"));

  CATListValCATBaseUnknown_var LoadedParts;
  QKT_CHECK_HR(QKTDocUtil::GetLoadedPartsInSession(&LoadedParts, ibSort ? 1 : 0), "QKTDocUtil::GetLoadedPartsInSession");
  // Keys are collected for the loaded parts alone, so they are offset against the choices. With 2
  // part classes, entries 1 and 2 create, 3 queries and 4 selects; the first loaded part is entry
  // 5 of these choices but key 1.
  CATListValCATUnicodeString PartNodeKeys;
  for (int i = 1; i <= LoadedParts.Size(); ++i) {
    QKTIPdmObjNode_var spIPdmObjNodeOnPart(LoadedParts[i]);
    QKT_CHECK_VAR(spIPdmObjNodeOnPart);
    CATUnicodeString usDescription;
    QKT_CHECK_HR(spIPdmObjNodeOnPart->GetDescriptionString(&usDescription),
                 "spIPdmObjNodeOnPart->GetDescriptionString");
    QKTINodeAttributes_var spINodeAttributesOnPart(LoadedParts[i]);
    QKT_CHECK_VAR(spINodeAttributesOnPart);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributesOnPart->GetKey(&usKey), "spINodeAttributesOnPart->GetKey");
    // The two leading spaces are part of the name as well as of the display text, so code that
    // compares a chosen name with a description has to allow for them.
    Add("  " + usDescription);
    PartNodeKeys.Append(usKey);
  }
  // Stored after the loop, once every loaded part has given its key, in the same order as the
  // entries appended above.
  QKTGlobVarsUtil::SetPdmPartNodeKeys(PartNodeKeys);
  QKT_RETURN_OK;
}

// Entries put in front of the values of a value list, as the data source's "additionalValues"
// keyword asks.
HRESULT AddLeadingEntries(QKTSchemaDataSource* pSchemaDataSource, const CATUnicodeString& iusAttributeName,
                          bool ibSort, CATListValCATUnicodeString& ioNames, CATListValCATUnicodeString& ioDisplayNames) {
  QKTDebugUtil debug("QKTDataSourceUtil::AddLeadingEntries", 0);
  const CATUnicodeString& usAdditionalValues = pSchemaDataSource->GetAdditionalValuesString();
  // A keyword other than the two tested here adds nothing and is no error. Recently used values
  // are kept per attribute, so they also need an attribute name; Invoke passes an empty one when
  // it resolves an argument's source and so gets none.
  if (usAdditionalValues == "PdmPartsInQktSession") {
    QKT_CHECK_HR(AddPartChoices(ibSort, ioNames, ioDisplayNames), "AddPartChoices");
  } else if (usAdditionalValues == "RecentlyUsedValues" && iusAttributeName != "") {
    CATListValCATUnicodeString UsedValues;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetUsedAttrValueList(iusAttributeName, &UsedValues),
                 "QKTGlobVarsUtil::GetUsedAttrValueList");
    for (int i = 1; i <= UsedValues.Size(); ++i) {
      // "@@@" in the stored list stands for an empty value: stored "A", "@@@" are offered as "A"
      // and an empty entry.
      const CATUnicodeString usValue = (UsedValues[i] == "@@@") ? CATUnicodeString() : UsedValues[i];
      ioNames.Append(usValue);
      ioDisplayNames.Append(usValue);
    }
  }
  QKT_RETURN_OK;
}

// Appends, for every value of the data source in order, its name and the text shown for it;
// iMore(pSchemaValue) then appends what the list type carries besides.
template <class More>
HRESULT AppendValues(QKTSchemaDataSource* pSchemaDataSource, CATListValCATUnicodeString& ioNames,
                     CATListValCATUnicodeString& ioDisplayNames, More iMore) {
  const int NbValues = pSchemaDataSource->GetValuesCount();
  for (int i = 1; i <= NbValues; ++i) {
    QKTSchemaValue* pSchemaValue = NULL;
    QKT_CHECK_HR(pSchemaDataSource->GetValuePtr(i, &pSchemaValue), "pSchemaDataSource->GetValuePtr");
    QKT_ASSERT(pSchemaValue != NULL);
    ioNames.Append(pSchemaValue->GetName());
    ioDisplayNames.Append(DisplayText(pSchemaValue->GetDisplayName(), pSchemaValue->GetName()));
    // Called once per value, after its name and display text are appended, so a list filled by
    // iMore stays aligned with the names as long as iMore appends exactly one entry to it.
    iMore(pSchemaValue);
  }
  return S_OK;
}

}  // namespace

// On success the caller owns one reference to the container and must release it. A type without a
// branch below still succeeds, with a container on which no kind flag is set, so callers must test
// the flags before reading values.
HRESULT QKTDataSourceUtil::GetDataSourceInformation(const CATUnicodeString& usDataSourceName,
                                                    QKTDataSourceContainer** oppDataSourceContainer,
                                                    const CATUnicodeString& iusAttributeName,
                                                    CATUnicodeString* opusAdditionalValues, bool ibSort) {
  QKTDebugUtil debug("QKTDataSourceUtil::GetDataSourceInformation", 0);
  QKT_ASSERT(usDataSourceName != "");
  QKT_ASSERT(oppDataSourceContainer != NULL);

  // The container is handed out only when it is complete.
  CATBaseUnknown_var spHolder;
  // The new object starts with one reference, the handle adds a second and the Release drops the
  // first. The handle is then the sole owner, so an early return destroys the half-filled
  // container; the AddRef at the end provides the caller's reference.
  QKTDataSourceContainer* pContainer = new QKTDataSourceContainer();
  spHolder = pContainer;
  pContainer->Release();

  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  QKTSchemaDataSource* pSchemaDataSource = NULL;
  QKT_CHECK_HR(pSchema->GetDataSourcePtr(usDataSourceName, &pSchemaDataSource), "pSchema->GetDataSourcePtr");
  QKT_ASSERT(pSchemaDataSource != NULL);
  // Written before the values are resolved, so it can be filled even when a later step fails.
  if (opusAdditionalValues) *opusAdditionalValues = pSchemaDataSource->GetAdditionalValuesString();

  const CATUnicodeString& usType = pSchemaDataSource->GetType();
  if (usType == "SingleValue" || usType == "PdmSessionAttrSingleValue") {
    QKTSchemaValue* pSchemaValue = NULL;
    // Only the first value counts for a single-value source; further ones are not read.
    QKT_CHECK_HR(pSchemaDataSource->GetValuePtr(1, &pSchemaValue), "pSchemaDataSource->GetValuePtr");
    QKT_ASSERT(pSchemaValue != NULL);
    pContainer->SetSingleValue(pSchemaValue->GetName());
    pContainer->SetSingleValueDisplay(DisplayText(pSchemaValue->GetDisplayName(), pSchemaValue->GetName()));
    pContainer->SetIsSingleValue(true);
  } else if (usType == "ValueList" || usType == "PdmSessionAttrValueList") {
    CATListValCATUnicodeString Names, DisplayNames;
    // Must run before AppendValues, as both append to the same lists. With 2 recently used values
    // and 3 schema values the result has 5 entries, and the first schema value is entry 3.
    QKT_CHECK_HR(AddLeadingEntries(pSchemaDataSource, iusAttributeName, ibSort, Names, DisplayNames),
                 "AddLeadingEntries");
    HRESULT hr = AppendValues(pSchemaDataSource, Names, DisplayNames, [](QKTSchemaValue*) {});
    if (FAILED(hr)) return hr;
    pContainer->SetValueSetNames(Names);
    pContainer->SetValueSetDisplayNames(DisplayNames);
    pContainer->SetIsValueSet(true);
  } else if (usType == "BooleanValueList") {
    CATListValCATUnicodeString Names, DisplayNames, BooleanValues;
    // The boolean texts run parallel to the names. When such a source feeds a method argument,
    // Invoke sends these texts and not the names.
    HRESULT hr = AppendValues(pSchemaDataSource, Names, DisplayNames, [&](QKTSchemaValue* pSchemaValue) {
      BooleanValues.Append(pSchemaValue->GetBooleanValue());
    });
    if (FAILED(hr)) return hr;
    pContainer->SetValueSetNames(Names);
    pContainer->SetValueSetDisplayNames(DisplayNames);
    pContainer->SetBooleanValues(BooleanValues);
    pContainer->SetIsBooleanValueSet(true);
  } else if (usType == "NameValueList") {
    CATListValCATUnicodeString Names, DisplayNames, Values, DisplayValues;
    // Four parallel lists: entry i of each belongs to the same schema value. The value name falls
    // back to its raw text in the same way as the name does.
    HRESULT hr = AppendValues(pSchemaDataSource, Names, DisplayNames, [&](QKTSchemaValue* pSchemaValue) {
      Values.Append(pSchemaValue->GetValueName());
      DisplayValues.Append(DisplayText(pSchemaValue->GetDisplayValue(), pSchemaValue->GetValueName()));
    });
    if (FAILED(hr)) return hr;
    pContainer->SetNameValueSetNames(Names);
    pContainer->SetNameValueSetDisplayNames(DisplayNames);
    pContainer->SetNameValueSetValues(Values);
    pContainer->SetNameValueSetDisplayValues(DisplayValues);
    pContainer->SetIsNameValueSet(true);
  } else if (usType == "invokeMessage") {
    QKTSchemaInvokeMethod* pInvokeMethod = static_cast<QKTSchemaInvokeMethod*>(pSchemaDataSource->GetInvokeMethodPtr());
    QKT_ASSERT(pInvokeMethod != NULL);
    // This branch sets no other kind flag, although the answer is later stored as a single value
    // or a value set. Invoke tests those kinds first, so setting their flags here too would keep
    // it from reaching its nested-method case.
    pContainer->SetIsInvokeMethod(true);

    CATListValCATUnicodeString Names, Types, Values, DataSourceNames;
    for (int i = 1; i <= pInvokeMethod->GetInArgsCount(); ++i) {
      QKTSchemaInArg* pInArg = NULL;
      QKT_CHECK_HR(pInvokeMethod->GetInArgPtr(i, &pInArg), "pInvokeMethod->GetInArgPtr");
      QKT_ASSERT(pInArg != NULL);
      Names.Append(pInArg->GetName());
      Types.Append(pInArg->GetType());
      // Both cases append to Values and to DataSourceNames, which keeps the four lists parallel.
      // An argument with value "A" followed by one fed by source "S" gives Values "A", "" and
      // DataSourceNames "", "S". Invoke takes an empty source name to mean that the argument's own
      // value is used.
      if (pInArg->HasValue()) {
        Values.Append(pInArg->GetValue());
        DataSourceNames.Append(CATUnicodeString());
      } else {
        QKTSchemaDataSource* pDataSource = pInArg->GetDataSourcePtr();
        QKT_ASSERT(pDataSource != NULL);
        Values.Append(CATUnicodeString());
        // Only the name is passed on; Invoke resolves the source when it needs the argument, which
        // may in turn call another server method.
        DataSourceNames.Append(pDataSource->GetName());
      }
    }
    QKTSchemaOutArg* pOutArg = static_cast<QKTSchemaOutArg*>(pInvokeMethod->GetOutArgPtr());
    QKT_ASSERT(pOutArg != NULL);

    QKTInvokeMethodContainer* pInvokeMethodContainer = new QKTInvokeMethodContainer();
    pInvokeMethodContainer->SetName(pInvokeMethod->GetName());
    pInvokeMethodContainer->SetClass(pInvokeMethod->GetClass());
    pInvokeMethodContainer->SetInArgs(Names, Types, Values, DataSourceNames);
    pInvokeMethodContainer->SetOutArg(pOutArg->GetName(), pOutArg->GetType());
    // The reference from new passes to the container here, so there is no Release in this
    // function. Because this comes before the call, a failed invocation frees the method together
    // with the container.
    pContainer->SetInvokeMethod(pInvokeMethodContainer);
    // Resolving a source of this type calls the server at once; the container is handed out with
    // the answer already in it.
    QKT_CHECK_HR(InvokeAndSetOutArgs(pInvokeMethodContainer, pContainer), "InvokeAndSetOutArgs");
  } else if (usType == "ContextCopy") {
    pContainer->SetIsContextCopy(true);
  }
  // "Table" and any other type offer no values.

  pContainer->AddRef();
  *oppDataSourceContainer = pContainer;
  QKT_RETURN_OK;
}

// Runs the method and copies its out argument into the container, as one value or as a value set
// according to the type in the schema. It leaves the kind flags as they are.
HRESULT QKTDataSourceUtil::InvokeAndSetOutArgs(QKTInvokeMethodContainer* pInvokeMethodContainer,
                                               QKTDataSourceContainer* pDataSourceContainer) {
  QKTDebugUtil debug("QKTDataSourceUtil::InvokeAndSetOutArgs", 0);
  QKT_ASSERT(pInvokeMethodContainer != NULL);
  QKT_ASSERT(pDataSourceContainer != NULL);
  QKTOutArg* pOutArg = pInvokeMethodContainer->GetOutArg();
  QKT_ASSERT(pOutArg != NULL);
  // The type the schema gives, before the server's answer overwrites it.
  const CATUnicodeString usOutArgType = pOutArg->GetType();
  QKT_ASSERT(usOutArgType != "");

  QKT_CHECK_HR(pInvokeMethodContainer->Invoke(), "pInvokeMethodContainer->Invoke");

  const CATUnicodeString usTestTypeString("GenericString");
  const CATUnicodeString usTestTypeSetOfStrings("GenericSimpleList");
  // Checked against the type saved before the call. A type other than these two is reported only
  // after the request has been made.
  QKT_ASSERT((usOutArgType == usTestTypeString) || (usOutArgType == usTestTypeSetOfStrings));
  if (usOutArgType == usTestTypeString) {
    pDataSourceContainer->SetSingleValue(pOutArg->GetValue());
  } else {
    const CATListValCATUnicodeString& Values = pOutArg->GetValueSet();
    CATListValCATUnicodeString DisplayNames;
    for (int i = 1; i <= Values.Size(); ++i) {
      // The answer brings values without display keys, so each value serves as its own catalog key
      // and is shown as it is when the catalog has no text for it.
      CATUnicodeString usText = QKTSchemaUtil::GetCurrentSchemaNlsString(Values[i]);
      DisplayNames.Append(usText != "" ? usText : Values[i]);
    }
    pDataSourceContainer->SetValueSetNames(Values);
    pDataSourceContainer->SetValueSetDisplayNames(DisplayNames);
  }
  QKT_RETURN_OK;
}
