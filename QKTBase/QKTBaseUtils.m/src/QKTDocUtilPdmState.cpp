// How the documents of the session stand towards the PDM: whether a document must be written
// back, whether the PDM knows it, and which PDM parts the session has loaded.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBomType.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"

// Answers three questions about session documents and the PDM, each through an out-parameter,
// while the HRESULT tells whether the question could be answered at all. The save question is a
// chain of tests in which the first one that decides sets the flag and returns, so their order is
// part of the result. The existence question goes through the link of the root product, or through
// the load manager when there is no root product. The loaded parts are collected from the
// documents and their reference children into a set keyed by PDM key, then copied to the caller's
// list, sorted on request. Lookups that may fail in normal use clear the last error before the
// code goes on.
HRESULT QKTDocUtil::DocumentNeedsToBeSavedInPdm(const CATUnicodeString& usFilePath, unsigned char* pbNeedsToBeSaved,
                                                const unsigned char& ibIsDesignTable,
                                                const unsigned char& ibParentIsInSession) {
  QKTDebugUtil debug("QKTDocUtil::DocumentNeedsToBeSavedInPdm", 0);
  QKT_ASSERT(pbNeedsToBeSaved != NULL);
  const CATUnicodeString usPrefix = "QKTDocUtil::DocumentNeedsToBeSavedInPdm (" + usFilePath + ") -> ";
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usFilePath, &usFileName), "QKTFileUtil::GetFileNameFromPathString");

  unsigned char bIsReadOnlyFile = 0;
  QKT_CHECK_HR(QKTFileUtil::IsReadOnlyFile(usFileName, &bIsReadOnlyFile), "QKTFileUtil::IsReadOnlyFile");
  // Read-only is tested first and so outweighs everything below: such a file gives FALSE even when
  // it lies outside the exchange map.
  if (bIsReadOnlyFile) {
    QKT_TRACE(usPrefix + "bIsReadOnlyFile -> FALSE");
    *pbNeedsToBeSaved = 0;
    QKT_RETURN_OK;
  }

  CATUnicodeString usDirectory, usExMapPath;
  QKT_CHECK_HR(QKTFileUtil::GetDirPathFromPathString(usFilePath, &usDirectory), "QKTFileUtil::GetDirPathFromPathString");
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  unsigned char bInExMap = 0;
  QKT_CHECK_HR(QKTFileUtil::CompareDirPath(usDirectory, usExMapPath, &bInExMap), "QKTFileUtil::CompareDirPath");
  // A file in another directory gives TRUE whether or not it is loaded or changed. Past this test
  // the path is known to lie in the exchange map, which is why the bare file name is enough for
  // the next lookup.
  if (!bInExMap) {
    QKT_TRACE("QKTDocUtil::DocumentNeedsToBeSavedInPdm -> usStorageNameDirectoryPath:[" + usDirectory +
              "],  usExMapPath:[" + usExMapPath + "] -> TRUE");
    *pbNeedsToBeSaved = 1;
    QKT_RETURN_OK;
  }

  unsigned char bExistsInExMap = 0, bModifiedInExMap = 0;
  QKT_CHECK_HR(QKTFileUtil::FileExistsInExMap(usFileName, &bExistsInExMap, &bModifiedInExMap),
               "QKTFileUtil::FileExistsInExMap");
  // This comes before the session tests, so a file changed in the exchange map gives TRUE even
  // when its document is not loaded.
  if (bExistsInExMap && bModifiedInExMap) {
    QKT_TRACE(usPrefix + "file is modified in exchange map -> TRUE");
    *pbNeedsToBeSaved = 1;
    QKT_RETURN_OK;
  }

  // A design table is not looked up as a session document; the caller's word on whether its parent
  // is loaded takes the place of that lookup.
  if (!ibIsDesignTable) {
    CATDocument* pDocument = NULL;
    const HRESULT hrFull = CATDocumentServices::GetDocumentInSession(usFilePath, pDocument);
    // Both conditions must hold: a lookup that reports failure but still delivers a document
    // counts as found.
    if (FAILED(hrFull) && pDocument == NULL) {
      CATError::CATCleanLastError();
      pDocument = NULL;
      // A new document that was never saved to disk is known by its bare file name.
      if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usFileName, pDocument)) || pDocument != NULL) {
        QKT_TRACE(usPrefix + "in session but not saved to disk -> TRUE");
        *pbNeedsToBeSaved = 1;
        QKT_RETURN_OK;
      }
      CATError::CATCleanLastError();
      QKT_TRACE(usPrefix + "not in session -> FALSE");
      *pbNeedsToBeSaved = 0;
      QKT_RETURN_OK;
    }
  } else if (!ibParentIsInSession) {
    QKT_TRACE(usPrefix + "parent document of design table file is not in session -> FALSE");
    *pbNeedsToBeSaved = 0;
    QKT_RETURN_OK;
  }

  // Only loaded documents and design tables with a loaded parent get this far. An unloaded
  // document with no file in the exchange map has already been answered with FALSE above, so
  // moving this test up would turn that answer into TRUE.
  if (!bExistsInExMap) {
    QKT_TRACE(usPrefix + "file does not exist in exchange map -> TRUE");
    *pbNeedsToBeSaved = 1;
    QKT_RETURN_OK;
  }
  // For a design table only the state of its file counts, so the session's modified flag is not
  // asked.
  if (!ibIsDesignTable) {
    unsigned char bModifiedInSession = 0;
    QKT_CHECK_HR(DocumentIsModifiedInSession(usFilePath, &bModifiedInSession), "DocumentIsModifiedInSession");
    if (bModifiedInSession) {
      QKT_TRACE(usPrefix + "file is modified in session -> TRUE");
      *pbNeedsToBeSaved = 1;
      QKT_RETURN_OK;
    }
  }
  QKT_TRACE(usPrefix + "file passed all tests -> FALSE");
  *pbNeedsToBeSaved = 0;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::DocumentExistsInPdm(CATFrmEditor* pFrmEditor, unsigned char* pbExistsInPdm) {
  QKTDebugUtil debug("QKTDocUtil::DocumentExistsInPdm", 0);
  QKT_ASSERT(pFrmEditor != NULL);
  QKT_ASSERT(pbExistsInPdm != NULL);
  CATIProduct_var spIProductOnRoot;
  if (SUCCEEDED(GetRootProductFromEditor(pFrmEditor, &spIProductOnRoot)) && !!spIProductOnRoot) {
    QKTILinkToQkt_var spILinkToQkt(spIProductOnRoot);
    // Once there is a root product, the link's answer is final: a "no" from it does not lead to
    // the lookup by file name below.
    QKT_CHECK_VAR(spILinkToQkt);
    QKTIPdmNode_var spIPdmNodeOnFile;
    QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(pbExistsInPdm, &spIPdmNodeOnFile),
                 "spILinkToQkt->CatiaFilePdmNodeExists");
    QKT_RETURN_OK;
  }
  // No root product (a drawing, for example): the document's file as the session index knows it.
  CATError::CATCleanLastError();
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetRootDocFileName(pFrmEditor, &usFileName), "QKTFileUtil::GetRootDocFileName");
  CATUnicodeString usPdmFileObjInfo;
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
  QKTIPdmNode_var spIPdmNode;
  // A failed lookup and an empty node both mean that the PDM does not know the file. The caller
  // gets 0 as a normal answer, not an error.
  if (SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNode, 0)) && !!spIPdmNode) {
    *pbExistsInPdm = 1;
  } else {
    CATError::CATCleanLastError();
    *pbExistsInPdm = 0;
  }
  QKT_RETURN_OK;
}

namespace {

// The PDM part nodes met, each key once, in the order their keys were first met.
struct QKTLoadedParts {
  std::vector<CATBaseUnknown_var> Nodes;
  // Maps a key to its position in Nodes. The positions stay valid because nodes are only appended
  // or replaced in place, never removed.
  std::unordered_map<std::string, size_t> Index;

  void Put(const CATUnicodeString& usKey, const CATBaseUnknown_var& spNode) {
    auto it = Index.find(usKey.StdString());
    if (it != Index.end()) {
      // The latest node wins but keeps the first one's place: putting keys A, B, A leaves the
      // second A node at position 0 and B at position 1.
      Nodes[it->second] = spNode;
      return;
    }
    // The size must be read before the append, since it is then the position the new node will
    // get: with two nodes stored, the index is 2.
    Index.emplace(usKey.StdString(), Nodes.size());
    Nodes.push_back(spNode);
  }
};

// The product's PDM part node into the set; bFound tells whether it has one.
HRESULT AddPartOfProduct(const CATBaseUnknown_var& spProduct, QKTLoadedParts& Parts, unsigned char* pbFound) {
  QKTDebugUtil debug("QKTDocUtil::GetLoadedPartsInSession", 0);
  QKTILinkToQkt_var spILinkToQkt(spProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnPart;
  QKT_CHECK_HR(spILinkToQkt->ProdStrucPdmNodeExists(&bExists, &spIPdmNodeOnPart, NULL),
               "spILinkToQkt->ProdStrucPdmNodeExists");
  *pbFound = bExists && !!spIPdmNodeOnPart ? 1 : 0;
  // A product without a part node is a normal result: the set stays as it is and the caller reads
  // the flag.
  if (!*pbFound) QKT_RETURN_OK;
  QKTINodeAttributes_var spINodeAttributes(spIPdmNodeOnPart);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
  Parts.Put(usKey, spIPdmNodeOnPart);
  QKT_RETURN_OK;
}

}  // namespace

// Empties the caller's list first, so earlier content is lost. With ibSorted zero the nodes come
// in the order their keys were first met, otherwise by ascending description.
HRESULT QKTDocUtil::GetLoadedPartsInSession(CATListValCATBaseUnknown_var* pLoadedPartPdmNodes, unsigned char ibSorted) {
  QKTDebugUtil debug("QKTDocUtil::GetLoadedPartsInSession", 0);
  QKT_ASSERT(pLoadedPartPdmNodes != NULL);
  pLoadedPartPdmNodes->RemoveAll();
  QKTLoadedParts Parts;

  CATListPtrCATDocument Documents;
  QKT_CHECK_HR(GetPsnDocumentsInSession(&Documents), "GetPsnDocumentsInSession");
  for (int i = 1; i <= Documents.Size(); ++i) {
    CATDocument* pDocument = Documents[i];
    QKT_ASSERT(pDocument != NULL);
    CATIProduct_var spIProductOnRoot;
    // A document without a root product is skipped and does not end the whole collection.
    if (FAILED(GetDocumentRootProduct(*pDocument, &spIProductOnRoot)) || !spIProductOnRoot) {
      CATError::CATCleanLastError();
      QKT_TRACE("QKTDocUtil::GetLoadedPartsInSession -> no root product in [" + pDocument->StorageName() + "]");
      continue;
    }
    unsigned char bFound = 0;
    QKT_CHECK_HR(AddPartOfProduct(spIProductOnRoot, Parts, &bFound), "AddPartOfProduct");
    // Without a part node on the root, the children of this document are not visited either; they
    // can still enter the set through another document.
    if (!bFound) continue;
    QKTIPsnNode_var spIPsnNode(spIProductOnRoot);
    QKT_CHECK_VAR(spIPsnNode);
    CATListValCATBaseUnknown_var Children;
    QKT_CHECK_HR(spIPsnNode->GetAllReferenceChildNodes(&Children, QKT_BOM_TYPE_BOM, NULL),
                 "spIPsnNode->GetAllReferenceChildNodes");
    for (int j = 1; j <= Children.Size(); ++j) {
      unsigned char bChildFound = 0;
      // The found flag is not needed here, as a child without a part node adds nothing. A child
      // used in several documents is merged by its key.
      QKT_CHECK_HR(AddPartOfProduct(Children[j], Parts, &bChildFound), "AddPartOfProduct");
    }
  }

  for (const CATBaseUnknown_var& spNode : Parts.Nodes) {
    QKTIPdmObjNode_var spIPdmObjNode(spNode);
    QKT_CHECK_VAR(spIPdmObjNode);
    QKT_TRACE("QKTDocUtil::GetLoadedPartsInSession -> '" + QKTTraceUtil::GetNodeString(spNode, 0) + "'");
    if (!ibSorted) {
      pLoadedPartPdmNodes->Append(spNode);
      continue;
    }
    QKTIPdmNode_var spIPdmNode(spNode);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usDescription;
    QKT_CHECK_HR(spIPdmNode->GetDescriptionString(&usDescription), "spIPdmNode->GetDescriptionString");
    // Starts as the position after the last entry, which holds when no description in the list is
    // greater, and also for an empty list.
    int iPos = pLoadedPartPdmNodes->Size() + 1;
    for (int k = 1; k <= pLoadedPartPdmNodes->Size(); ++k) {
      QKTIPdmNode_var spOther((*pLoadedPartPdmNodes)[k]);
      QKT_CHECK_VAR(spOther);
      CATUnicodeString usOther;
      QKT_CHECK_HR(spOther->GetDescriptionString(&usOther), "spOther->GetDescriptionString");
      // The strict comparison puts equal descriptions after one another in the order they were
      // met. Inserting C into B, D stops at k = 2 and gives B, C, D.
      if (usDescription < usOther) {
        iPos = k;
        break;
      }
    }
    pLoadedPartPdmNodes->InsertAt(iPos, spNode);
  }
  QKT_RETURN_OK;
}
