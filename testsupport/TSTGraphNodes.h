// PDM graph doubles for the tests of the graph utilities.
//
// A TSTGraphObj component answers QKTINodeAttributes, QKTIPdmNode and QKTIPdmObjNode; a
// TSTGraphRel component QKTINodeAttributes, QKTIPdmNode and QKTIPdmRelNode. Both keep their key,
// class, "QktInfo" entries, string attributes and schema definition in a state the test fills.
// Link() joins two objects by a relation: the left object sees it on its right, the right object
// on its left. TSTGraphCont answers QKTIPdmNodeCont with a lookup of the nodes it was given by
// key and records the responses handed to it.
#ifndef TSTGraphNodes_h
#define TSTGraphNodes_h

#include <map>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"

class QKTSchemaNode;
class QKTSchemaObject;
class QKTSchemaRelation;

struct TSTGraphLink {
  std::string relClass;
  CATBaseUnknown_var rel;
  CATBaseUnknown_var obj;
};

struct TSTGraphState {
  std::string key;
  std::string cls;  // class name, class attribute of an object, relation class of a relation
  std::map<std::string, std::string> info;     // "QktInfo" entries
  std::map<std::string, std::string> strings;  // string attributes
  std::vector<std::string> isA;                // further classes a relation is (its parents)
  QKTSchemaObject* schemaObject = nullptr;
  QKTSchemaRelation* schemaRelation = nullptr;
  std::vector<TSTGraphLink> left;   // of an object: relations ending at it
  std::vector<TSTGraphLink> right;  // of an object: relations starting at it
  CATBaseUnknown_var leftObject;    // of a relation
  CATBaseUnknown_var rightObject;   // of a relation
  CATListValCATBaseUnknown_var repNodes;
  // Arguments of the last neighbour read: relation class, classes to keep, newest-versions flag.
  std::string lastRelClass;
  std::vector<std::string> lastClassesToKeep;
  int lastNewestOnly = -1;
  int neighbourReads = 0;
  int redraws = 0;  // RedrawRepNodes calls
};

class TSTGraphObj : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTGraphState m_State;
  static CATBaseUnknown_var Create(const std::string& iKey, const std::string& iClass,
                                   const std::map<std::string, std::string>& iInfo = {});
};

class TSTGraphRel : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTGraphState m_State;
  static CATBaseUnknown_var Create(const std::string& iKey, const std::string& iClass,
                                   const std::map<std::string, std::string>& iInfo = {});
};

class TSTGraphCont : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create();
  std::map<std::string, CATBaseUnknown_var> m_Nodes;
  // Responses handed over: the file path (empty for a document) and whether a document came.
  std::vector<std::string> m_Files;
  int m_Documents = 0;
  // What a merge hands back.
  CATListValCATBaseUnknown_var m_ObjsToReturn;
  CATListValCATBaseUnknown_var m_RelsToReturn;
};

TSTGraphState& TSTGraph(const CATBaseUnknown_var& iNode);
// Joins left and right by the relation (of the relation's class).
void Link(const CATBaseUnknown_var& iLeft, const CATBaseUnknown_var& iRel, const CATBaseUnknown_var& iRight);
TSTGraphCont* TSTGraphContOf(const CATBaseUnknown_var& iCont);
// Links make objects and relations hold each other; this drops every link, rep node and lookup
// entry of the doubles made so far, so that they go when the test lets go of them.
void TSTGraphClear();

#endif
