// The real PDM graph in a test: made through the dictionary and handed to the frame's global,
// responses merged into it, and emptied at the end together with the rep nodes a test made to
// show its nodes (the links between rep nodes and to the PDM nodes are cycles of handles, so
// they go first).
#ifndef TSTPdmGraph_h
#define TSTPdmGraph_h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNodeCont.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"

// A fresh graph, also the frame's graph (the frame must exist).
inline void TSTMakePdmGraph(QKTIPdmNodeCont_var* pspGraph) {
  CATBaseUnknown* pGraph = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
  *pspGraph = pGraph;
  pGraph->Release();
  ASSERT_FALSE(!*pspGraph);
  TSTGlobalOnFrame::s_spPdmNodeCont = *pspGraph;
}

// The response text merged into the graph; a failure fails the test with the attached message.
inline void TSTMergeIntoPdmGraph(const QKTIPdmNodeCont_var& ispGraph, const std::string& iXml) {
  CATUnicodeString usXml(iXml.c_str());
  CATIDOMDocument_var spDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iXml;
  const HRESULT hr = ispGraph->UpdatePdmGraph(spDoc, NULL, NULL);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
}

// The rep nodes' links cut (a test may have cut some already), the graph emptied and let go.
inline void TSTReleasePdmGraph(std::vector<CATBaseUnknown_var>* pReps, QKTIPdmNodeCont_var* pspGraph) {
  for (auto& spRep : *pReps) {
    QKTINodeRelations_var spRelations(spRep);
    if (!!spRelations) (void)spRelations->RemoveAllRels(NULL);  // a rep node may have no links
  }
  pReps->clear();
  if (!!*pspGraph) {
    EXPECT_EQ(S_OK, (*pspGraph)->Cleanup());
  }
  TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  *pspGraph = NULL_var;
}

#endif
