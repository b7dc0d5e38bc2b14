// The PDM session's attributes for test fixtures, set as a login sets them: from the object of a
// "getQktSessionInformation" answer.
#ifndef TSTPdmSession_h
#define TSTPdmSession_h

#include <string>

#include <gtest/gtest.h>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"

// Replaces the session attributes by the name-value pairs of iAttrs (any container of pairs of
// texts), in its order. The session keeps the answer's element: the caller holds the document
// given in *opDoc as long as the session is used.
template <class Attrs>
::testing::AssertionResult TSTSetPdmSessionAttributes(const Attrs& iAttrs, CATIDOMDocument_var* opDoc) {
  QKTPdmSessionUtil::RemoveAllPdmSessionAttributes();
  std::string text = "<response><function name=\"getQktSessionInformation\"><o>";
  for (const auto& a : iAttrs) text += "<a name=\"" + std::string(a.first) + "\">" + std::string(a.second) + "</a>";
  text += "</o></function></response>";
  CATUnicodeString usXml(text.c_str());
  CATIDOMDocument_var spDoc;
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)))
    return ::testing::AssertionFailure() << "the session answer does not parse: " << text;
  CATIDOMElement_var spObject;
  if (FAILED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)))
    return ::testing::AssertionFailure() << "the session answer has no object: " << text;
  const HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject);
  if (hr != S_OK) return ::testing::AssertionFailure() << "the session refused its attributes: " << AttachedMessage(hr);
  *opDoc = spDoc;
  return ::testing::AssertionSuccess();
}

#endif
