// PDM object and relation node doubles for the tests of the request data containers.
//
// A TSTCntObj component answers QKTIPdmNode and QKTIPdmObjNode, a TSTCntRel component
// QKTIPdmNode and QKTIPdmRelNode. Both give their class, key and description, can be told to
// fail the class-name or description query, and write their own XML as "<o k=KEY>" or
// "<r k=KEY>" around the extra content they are given, recording the arguments of that call.
#ifndef TSTContainerNodes_h
#define TSTContainerNodes_h

#include <string>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"

struct TSTCntNodeState {
  CATUnicodeString m_Class;
  CATUnicodeString m_Key;
  CATUnicodeString m_Description;
  bool m_bClassNameFails = false;
  bool m_bDescriptionFails = false;
  bool m_bToXmlFails = false;
  // Arguments of the last ToXml call.
  CATUnicodeString m_LastInnerXml;
  CATUnicodeString m_LastOpeningTagText;
  int m_LastAdjacentFlag = -1;
  int m_ToXmlCalls = 0;
};

class TSTCntObj : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTCntNodeState m_State;
  static CATBaseUnknown_var Create(const char* iClass, const char* iKey);
};

class TSTCntRel : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTCntNodeState m_State;
  static CATBaseUnknown_var Create(const char* iClass, const char* iKey, const char* iDescription = "");
};

// The state of a double behind any of its handles.
TSTCntNodeState& TSTCntState(const CATBaseUnknown_var& iNode);

#endif
