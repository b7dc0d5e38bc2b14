// Answers of the test PDM service (tools/pdmserver) to the dynamic-invoke calls of forms' data
// sources: which request a rule matches and the answer it gives.
#ifndef TSTDynamicInvoke_h
#define TSTDynamicInvoke_h

#include <string>

#include "PdmServer.h"

// Makes ioServer answer an invoke whose request contains iContains with success and iOutput as
// the method's output.
inline void TSTAnswerDynamicInvoke(pdmserver::PdmServer& ioServer, const std::string& iContains,
                                   const std::string& iOutput) {
  pdmserver::PdmRule rule;
  rule.operation = "invoke";
  rule.contains = iContains;
  rule.returnText = "<response><function name=\"dynamicInvoke\"><return>OKAY</return><output>" + iOutput +
                    "</output></function></response>";
  ioServer.AddRule(rule);
}

// The part of a dynamic-invoke request that names method iMethod and its first text argument
// iName with iValue, to match a rule on.
inline std::string TSTDynamicInvokeArg(const char* iMethod, const char* iName, const std::string& iValue) {
  return std::string(iMethod) + "</method_of_class><input><argument name=\"" + iName +
         "\" type=\"GenericString\">" + iValue + "</argument>";
}

#endif
