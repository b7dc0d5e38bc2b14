// Trace dumps of node attributes and of the PDM graph's nodes (see QKTTraceUtil.h).
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTracePrint.h"
#include "QKTTraceUtil.h"

using namespace QKTTracePrint;


// Writes the attributes of a node, or of a list of PDM nodes, to the trace as numbered text.
// PrintQktAttributes is the centre: it prints the node's key, asks for the data type of each
// attribute name and passes list, table and object attributes to a helper for that type. An object
// attribute leads back into PrintQktAttributes one level deeper, so nested nodes appear as an
// indented tree. The list dumps start it at depth 0 for each node, and the container dumps fetch
// their nodes from the global PDM node container first. Text leaves the trace line open and Line
// or EmptyLine ends it, so the order of the calls shapes the output.
HRESULT QKTTraceUtil::PrintQktAttributes(const CATBaseUnknown_var& ispNode, int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintQktAttributes", 0);
  QKTINodeAttributes_var spINodeAttributesOnQktNode(ispNode);
  QKT_TRACE_CHECK_VAR(spINodeAttributesOnQktNode, "spINodeAttributesOnQktNode");
  CATUnicodeString usKey;
  QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetKey(&usKey), "spINodeAttributesOnQktNode->GetKey");
  // Not indented: under an object attribute it completes that attribute's line.
  Line("Key:" + usKey);

  // The names drive the whole dump: data type and value are both looked up by name, so an empty
  // list leaves just the key line.
  CATListValCATUnicodeString names;
  QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetAllAttributeNames(&names),
                     "spINodeAttributesOnQktNode->GetAllAttributeNames");
  // Host lists count from 1, and the same index is printed as the attribute's number. It restarts
  // at 1 for each nested object.
  for (int i = 1; i <= names.Size(); ++i) {
    const CATUnicodeString& usName = names[i];
    CATUnicodeString usType;
    QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetAttributeDataType(usName, &usType),
                       "spINodeAttributesOnQktNode->GetAttributeDataType");
    // The data type is a text, so the kinds are told apart by comparing strings. The type decides
    // which getter is called, and each getter fills a different kind of pointer or value.
    if (usType == usSTRING) {
      CATUnicodeString usValue;
      QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetStringAttributeValue(usName, &usValue, 0, 1),
                         "spINodeAttributesOnQktNode->GetStringAttributeValue");
      PrintTabs(iDepth);
      Line(Num(i) + ".: STRING: name:" + usName + " value:" + usValue);
    } else if (usType == usSIMPLE_LIST) {
      // Starts as NULL so that the helper's own assertion can catch a getter that succeeds without
      // setting it. The pointer is not released here.
      QKTSimpleListAttr* pAttr = NULL;
      QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetSimpleListAttributePtr(usName, &pAttr),
                         "spINodeAttributesOnQktNode->GetSimpleListAttributePtr");
      // The helper gets the running number and the depth, so its line fits into the same numbering
      // and indentation as the STRING lines.
      QKT_TRACE_CHECK_HR(PrintSimpleListAttribute(pAttr, i, iDepth), "PrintSimpleListAttribute");
    } else if (usType == usNAME_VALUE_LIST) {
      QKTNameValueListAttr* pAttr = NULL;
      QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetNameValueListAttributePtr(usName, &pAttr),
                         "spINodeAttributesOnQktNode->GetNameValueListAttributePtr");
      QKT_TRACE_CHECK_HR(PrintNameValueListAttribute(pAttr, i, iDepth), "PrintNameValueListAttribute");
    } else if (usType == usTABLE) {
      QKTTableAttr* pAttr = NULL;
      QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetTableAttributePtr(usName, &pAttr),
                         "spINodeAttributesOnQktNode->GetTableAttributePtr");
      QKT_TRACE_CHECK_HR(PrintTableAttribute(pAttr, i, iDepth), "PrintTableAttribute");
    } else if (usType == usOBJECT) {
      QKTObjectAttr* pAttr = NULL;
      QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetObjectAttributePtr(usName, &pAttr),
                         "spINodeAttributesOnQktNode->GetObjectAttributePtr");
      // This is the recursive case: the helper calls this method again for the object with iDepth
      // + 1.
      QKT_TRACE_CHECK_HR(PrintObjectAttribute(pAttr, i, iDepth), "PrintObjectAttribute");
    } else {
      // No other data type has a dump (object lists included).
      QKT_TRACE_ASSERT(false, "FALSE");
    }
  }
  // Only the outermost call closes the dump with an empty line. Nested objects skip it, so the
  // remaining attributes of the outer node follow directly.
  if (iDepth == 0) EmptyLine();
  QKT_RETURN_OK;
}

// Prints one line for the whole list. With number 2, name A and values x and y it reads "2.:
// SIMPLE_LIST: name:A values: x y", after iDepth tabs.
HRESULT QKTTraceUtil::PrintSimpleListAttribute(const QKTSimpleListAttr* ipSimpleListAttr, int iNumber, int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintSimpleListAttribute", 0);
  QKT_TRACE_ASSERT(ipSimpleListAttr != NULL, "pSimpleListAttr != NULL");
  PrintTabs(iDepth);
  Text(Num(iNumber) + ".: SIMPLE_LIST: ");
  CATUnicodeString usName;
  QKT_TRACE_CHECK_HR(ipSimpleListAttr->GetName(&usName), "pSimpleListAttr->GetName");
  Text("name:" + usName + " values:");
  CATListValCATUnicodeString values;
  QKT_TRACE_CHECK_HR(ipSimpleListAttr->GetValues(&values), "pSimpleListAttr->GetValues");
  // Each value brings its own leading blank, so no separator is left over at the end and an empty
  // list ends right after "values:".
  for (int i = 1; i <= values.Size(); ++i) Text(" " + values[i]);
  // Ends the line left open by the Text calls above; it does not add a blank one.
  EmptyLine();
  QKT_RETURN_OK;
}

// Unlike a simple list, this takes several lines: a heading at iDepth, then one line for each
// pair, one tab deeper and numbered from 1.
HRESULT QKTTraceUtil::PrintNameValueListAttribute(const QKTNameValueListAttr* ipNameValueListAttr, int iNumber,
                                                  int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintNameValueListAttribute", 0);
  QKT_TRACE_ASSERT(ipNameValueListAttr != NULL, "pNameValueListAttr != NULL");
  PrintTabs(iDepth);
  Text(Num(iNumber) + ".: NAME_VALUE_LIST: ");
  CATUnicodeString usName;
  QKT_TRACE_CHECK_HR(ipNameValueListAttr->GetName(&usName), "pNameValueListAttr->GetName");
  Line("name:" + usName);
  CATListValCATUnicodeString names;
  QKT_TRACE_CHECK_HR(ipNameValueListAttr->GetNvNames(&names), "pNameValueListAttr->GetNames");
  for (int j = 1; j <= names.Size(); ++j) {
    CATUnicodeString usValue;
    // The value is looked up by the pair's name, not by its position, so the names list alone sets
    // the order of the output.
    QKT_TRACE_CHECK_HR(ipNameValueListAttr->GetNvValue(names[j], &usValue), "pNameValueListAttr->GetNvValue");
    PrintTabs(iDepth + 1);
    Line(Num(j) + ".: name:" + names[j] + " value:" + usValue);
  }
  QKT_RETURN_OK;
}

// Prints a heading at iDepth and then one line per table row, one tab deeper. A table with 2 rows
// and 3 columns gives the heading and rows 0 and 1 with three cells each.
HRESULT QKTTraceUtil::PrintTableAttribute(QKTTableAttr* ipTableAttr, int iNumber, int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintTableAttribute", 0);
  QKT_TRACE_ASSERT(ipTableAttr != NULL, "pTableAttr != NULL");
  PrintTabs(iDepth);
  Text(Num(iNumber) + ".: TABLE: ");
  CATUnicodeString usName;
  QKT_TRACE_CHECK_HR(ipTableAttr->GetName(&usName), "pTableAttr->GetName");
  Line("name:" + usName);
  int rows = 0, columns = 0;
  QKT_TRACE_CHECK_HR(ipTableAttr->GetNumberOfRows(&rows), "pTableAttr->GetNumberOfRows");
  QKT_TRACE_CHECK_HR(ipTableAttr->GetNumberOfColumns(&columns), "pTableAttr->GetNumberOfColumns");
  // Rows are numbered from 0 here.
  for (int r = 0; r < rows; ++r) {
    PrintTabs(iDepth + 1);
    Text(Num(r) + ".: ");
    for (int c = 0; c < columns; ++c) {
      // Declared inside the loop so that each cell starts empty. A failed read therefore cannot
      // repeat the text of the cell before it.
      CATUnicodeString usValue;
      // A cell that cannot be read prints an empty value.
      (void)ipTableAttr->GetValue(c, r, &usValue);
      // The blanks in front of each cell are the only column separator; cells are not padded to a
      // common width.
      Text("   " + usValue);
    }
    EmptyLine();
  }
  QKT_RETURN_OK;
}

// The number and the kind are written before the checks, so the trace still shows which attribute
// was being printed when the object is missing.
HRESULT QKTTraceUtil::PrintObjectAttribute(const QKTObjectAttr* ipObjectAttr, int iNumber, int iDepth) {
  QKTDebugUtil debug("QKTTraceUtil::PrintObjectAttribute", 0);
  PrintTabs(iDepth);
  Text(Num(iNumber) + ".: OBJECT: ");
  QKT_TRACE_ASSERT(ipObjectAttr != NULL, "pObjectAttr != NULL");
  CATBaseUnknown_var spBaseUnknownOnNode = ipObjectAttr->GetObject();
  QKT_TRACE_CHECK_VAR(spBaseUnknownOnNode, "spBaseUnknownOnNode");
  // PrintQktAttributes makes the same query again. Asking here first reports an object without
  // attributes under this method's own name.
  QKTINodeAttributes_var spINodeAttributesOnNode(spBaseUnknownOnNode);
  QKT_TRACE_CHECK_VAR(spINodeAttributesOnNode, "spINodeAttributesOnNode");
  // The object's "Key:" line completes this one; its attributes follow one tab deeper.
  QKT_TRACE_CHECK_HR(PrintQktAttributes(spBaseUnknownOnNode, iDepth + 1), "PrintQktAttributes");
  QKT_RETURN_OK;
}

// Prints just the name-value list called "QktInfo" and ignores the node's other attributes. The
// layout is flat, without the leading number, kind and tabs of PrintNameValueListAttribute.
HRESULT QKTTraceUtil::PrintP0QktInfoAttributes(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTTraceUtil::PrintP0QktInfoAttributes", 0);
  // A null node is a valid input here: it is written as "NULL_var" and the method succeeds.
  if (!ispIPdmNode) {
    Line("NULL_var");
    QKT_RETURN_OK;
  }
  QKTINodeAttributes_var spINodeAttributesOnQktNode(ispIPdmNode);
  QKT_TRACE_CHECK_VAR(spINodeAttributesOnQktNode, "spINodeAttributesOnQktNode");
  QKTNameValueListAttr* pNameValueListAttr = NULL;
  QKT_TRACE_CHECK_HR(spINodeAttributesOnQktNode->GetNameValueListAttributePtr("QktInfo", &pNameValueListAttr),
                     "spINodeAttributesOnQktNode->GetNameValueListAttributePtr");
  QKT_TRACE_ASSERT(pNameValueListAttr != NULL, "pNameValueListAttr != NULL");
  CATUnicodeString usName;
  QKT_TRACE_CHECK_HR(pNameValueListAttr->GetName(&usName), "pNameValueListAttr->GetName");
  Line("name:" + usName);
  CATListValCATUnicodeString names;
  QKT_TRACE_CHECK_HR(pNameValueListAttr->GetNvNames(&names), "pNameValueListAttr->GetNames");
  for (int i = 1; i <= names.Size(); ++i) {
    CATUnicodeString usValue;
    QKT_TRACE_CHECK_HR(pNameValueListAttr->GetNvValue(names[i], &usValue), "pNameValueListAttr->GetNvValue");
    Line(Num(i) + ".: name:" + names[i] + " value:" + usValue);
  }
  EmptyLine();
  QKT_RETURN_OK;
}

// Goes from the rep node to its PDM node and dumps that one, not the rep node's own data.
HRESULT QKTTraceUtil::PrintPdmNodeAttributes(const QKTIRepNode_var& ispIRepNode) {
  QKTDebugUtil debug("QKTTraceUtil::PrintPdmNodeAttributes", 0);
  QKT_TRACE_CHECK_VAR(ispIRepNode, "spIRepNode");
  QKTIPdmNode_var spIPdmNode;
  QKT_TRACE_CHECK_HR(ispIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
  // The PDM node is not checked here; the interface query at the start of PrintQktAttributes
  // covers a null one.
  QKT_TRACE_CHECK_HR(PrintQktAttributes(spIPdmNode, 0), "PrintQktAttributes");
  QKT_RETURN_OK;
}

// Each node's dump ends with its own empty line because it runs at depth 0, and one more closes
// the list. An empty list prints that last empty line alone.
HRESULT QKTTraceUtil::PrintQktPdmNodeList(const CATListValCATBaseUnknown_var& iNodes) {
  QKTDebugUtil debug("QKTTraceUtil::PrintQktPdmNodeList", 0);
  for (int i = 1; i <= iNodes.Size(); ++i) {
    Line(Num(i) + ". PDM Node:");
    // Queried only as a check: an entry that is not a PDM node ends the dump at that point, after
    // its number has been printed.
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    QKT_TRACE_CHECK_VAR(spIPdmNode, "spIPdmNode");
    QKT_TRACE_CHECK_HR(PrintQktAttributes(iNodes[i], 0), "PrintQktAttributes");
  }
  EmptyLine();
  QKT_RETURN_OK;
}

// Gets the container straight from QKTGlobVarsUtil, while PrintGlobalPdmNodeContainerContent goes
// through the global interface. Both then print through PrintQktPdmNodeList.
HRESULT QKTTraceUtil::PrintAllPdmNodes() {
  QKTDebugUtil debug("QKTTraceUtil::PrintAllPdmNodes", 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_TRACE_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                     "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_TRACE_CHECK_VAR(spIPdmNodeCont, "spIPdmNodeCont");
  CATListValCATBaseUnknown_var nodes;
  QKT_TRACE_CHECK_HR(spIPdmNodeCont->GetAllPdmNodes(&nodes), "spIPdmNodeCont->GetAllPdmNodes");
  QKT_TRACE_CHECK_HR(PrintQktPdmNodeList(nodes), "PrintQktPdmNodeList");
  QKT_RETURN_OK;
}

HRESULT QKTTraceUtil::PrintGlobalPdmNodeContainerContent() {
  QKTDebugUtil debug("QKTTraceUtil::PrintGlobalPdmNodeContainerContent", 0);
  QKTIGlobal_var spIGlobal;
  // The global interface is fetched first and then asked for its container, so each of the two
  // steps has its own check and its own trace text.
  QKT_TRACE_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_TRACE_CHECK_VAR(spIGlobal, "spIGlobal");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_TRACE_CHECK_HR(spIGlobal->GetGlobalPdmNodeContainer(&spIPdmNodeCont), "spIGlobal->GetGlobalPdmNodeContainer");
  QKT_TRACE_CHECK_VAR(spIPdmNodeCont, "spIPdmNodeCont");
  CATListValCATBaseUnknown_var nodes;
  QKT_TRACE_CHECK_HR(spIPdmNodeCont->GetAllPdmNodes(&nodes), "spIPdmNodeCont->GetAllPdmNodes");
  QKT_TRACE_CHECK_HR(PrintQktPdmNodeList(nodes), "PrintQktPdmNodeList");
  QKT_RETURN_OK;
}
