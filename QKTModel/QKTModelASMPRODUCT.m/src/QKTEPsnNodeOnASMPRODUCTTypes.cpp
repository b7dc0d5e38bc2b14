// Node types, archive roots, the stored and derived PDM node type, the BOM information and the
// path to the PDM part main node of a product.
#include "CATIProduct.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTEPsnNodeOnASMPRODUCT.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"

// Answers what kind of node a product is, for CATIA and for the PDM system, and where its PDM part
// sits in the tree. The CATIA node type comes from the reference file, with archive roots tested
// first. The PDM type is read from the store in g_QKTLoadManager or derived and then stored
// through SetPdmNodeType, which also sets the auxiliary-file and archive-root marks that later
// questions read. Some questions therefore write: testing an archive root stores its type.
// Questions about ancestors climb with GetFatherProduct until it fails, which counts as the top of
// the tree.
HRESULT QKTPsnSessionPdmClass(const QKTCatiaFileClass& FileClass, CATUnicodeString* pusPdmClass) {
  QKTDebugUtil debug("QKTPsnSessionPdmClass", 0);
  QKT_ASSERT(pusPdmClass != NULL);
  const QKTBomType BomType = QKT_BOM_TYPE_NONBOM;  // the list is the same for both BOM types
  *pusPdmClass = CATUnicodeString();
  // The output was emptied above, so text the caller held before the call does not survive a
  // failed lookup. The result code is passed on as it is for the caller to judge.
  return QKTPdmSessionUtil::GetCatiaFileClassInfo(FileClass, pusPdmClass, NULL, NULL, BomType, NULL);
}

// Maps a node type word to its enum value by its place in the table. Any word outside the table
// gives QKT_CATIAFILECLASS_INVALID.
QKTCatiaFileClass QKTEPsnNodeOnASMPRODUCT::CatiaFileClassStringToEnum(const CATUnicodeString& usNodeType) {
  // The order here must follow the numeric values of QKTCatiaFileClass, because the position is
  // cast to the enum. For example usCATPART at index 1 yields value 2. A word inserted in the
  // middle would shift the result for those after it, and the loop limit of 7 has to grow with the
  // table.
  const CATUnicodeString* words[] = {&usCATPRODUCT, &usCATPART, &usCATDRAWING, &usDVZARCHIVE,
                                     &usCGR,        &usDESIGNTABLE, &usV4MODEL};
  for (int i = 0; i < 7; ++i)
    if (usNodeType == *words[i]) return static_cast<QKTCatiaFileClass>(i + 1);
  return QKT_CATIAFILECLASS_INVALID;
}

// Returns the archive word for an archive root and otherwise the type of the reference file. The
// file name is optional and belongs to the same answer: the archive file for a root, the reference
// file for other products.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetPsnNodeType(CATUnicodeString* pusPsnNodeType, CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetPsnNodeType", 0);
  QKT_ASSERT(pusPsnNodeType != NULL);
  unsigned char bIsRoot = 0;
  CATUnicodeString usArchiveFileName;
  // This has to come before the reference file is asked, since an archive root also has a
  // reference document and would otherwise be reported with that document's type.
  QKT_CHECK_HR(IsDvzArchiveRoot(&bIsRoot, &usArchiveFileName), "IsDvzArchiveRoot");
  if (bIsRoot) {
    *pusPsnNodeType = usDVZARCHIVE;
    if (pusFileName) *pusFileName = usArchiveFileName;
    QKT_RETURN_OK;
  }
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  CATUnicodeString usFileName, usFileType;
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnThis, &usFileName, &usFileType),
               "QKTFileUtil::GetReferenceFileName");
  *pusPsnNodeType = usFileType;
  if (pusFileName) *pusFileName = usFileName;
  QKT_RETURN_OK;
}

// Reads the archive-root mark from the load manager and, for a root, makes sure the archive class
// is stored as its PDM type. The archive file name is written only for a root and only when the
// caller asks for it.
HRESULT QKTEPsnNodeOnASMPRODUCT::IsDvzArchiveRoot(unsigned char* pbIsDvzArchiveRoot,
                                                  CATUnicodeString* pusArchiveFileName) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::IsDvzArchiveRoot", 0);
  QKT_ASSERT(pbIsDvzArchiveRoot != NULL);
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  CATUnicodeString usReferenceFileName;
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnThis, &usReferenceFileName),
               "QKTFileUtil::GetReferenceFileName");
  // The flag is not written on this path, so callers set it to 0 before the call, as
  // GetPsnNodeType and IsUnderDvzArchiveRoot do.
  if (usReferenceFileName.IsNull()) QKT_RETURN_OK;  // no document: never an archive root
  CATUnicodeString usArchiveFileName;
  QKT_CHECK_HR(g_QKTLoadManager.GetCatiaFileIsDvzArchiveRoot(spIProductOnThis, pbIsDvzArchiveRoot, &usArchiveFileName),
               "g_QKTLoadManager.GetCatiaFileIsDvzArchiveRoot");
  if (*pbIsDvzArchiveRoot) {
    // An archive root is typed as an archive file: later type questions rely on that mark.
    CATUnicodeString usArchiveClass;
    // SetPdmNodeType reads the root mark directly from the load manager and not through this
    // method. Keep it that way, or the two methods would call each other without end.
    QKT_CHECK_HR(QKTPsnSessionPdmClass(QKT_CATIAFILECLASS_ARCHIVE, &usArchiveClass),
                 "QKTPdmSessionUtil::GetCatiaFileClassInfo");
    if (!usArchiveClass.IsNull()) QKT_CHECK_HR(SetPdmNodeType(usArchiveClass), "SetPdmNodeType");
    if (pusArchiveFileName) *pusArchiveFileName = usArchiveFileName;
  }
  QKT_RETURN_OK;
}

// Stores the PDM type of the product and brings the two dependent marks in line with it: auxiliary
// file or part, and archive root or not. The type may be given as a CATIA document type or as a
// PDM class, but must not be empty.
HRESULT QKTEPsnNodeOnASMPRODUCT::SetPdmNodeType(const CATUnicodeString& usPdmNodeType) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::SetPdmNodeType", 0);
  QKT_ASSERT(usPdmNodeType != "");
  QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::SetPdmNodeType -> usPdmNodeType:[" + usPdmNodeType + "]");
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  CATUnicodeString usType = usPdmNodeType;
  CATUnicodeString usConverted;
  // Conversion comes before the comparison with the stored value, so a CATIA word whose PDM class
  // is already stored is recognised as unchanged.
  if (SUCCEEDED(QKTPdmSessionUtil::CatDocTypeCatToPdm(usPdmNodeType, &usConverted, 0)) && !usConverted.IsNull()) {
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::SetPdmNodeType -> changing string 'usPdmNodeType' from '" + usPdmNodeType +
              "' to '" + usConverted + "'.");
    usType = usConverted;
  }
  CATError::CATCleanLastError();  // a type that is no CATIA word is stored as given
  const unsigned char bLoad = 1;
  CATUnicodeString usStored;
  QKT_CHECK_HR(g_QKTLoadManager.GetPdmNodeType(spIProductOnThis, &usStored, bLoad), "g_QKTLoadManager.GetPdmNodeType");
  // An unchanged type ends the call here, and the marks below are not written again. Code that
  // changes a mark elsewhere cannot count on this method to restore it while the type stays the
  // same.
  if (usStored == usType) QKT_RETURN_OK;
  QKT_CHECK_HR(g_QKTLoadManager.SetPdmNodeType(spIProductOnThis, usType, bLoad), "g_QKTLoadManager.SetPdmNodeType");
  CATListValCATUnicodeString PartClassNames;
  QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
  // Locate gives the 1-based position, or 0 when the name is absent. A type found at position 1 or
  // later is a part class and gets mark 0, and any other type gets mark 1. GetPdmBomInfo later
  // reads 0 as BOM and 1 as non-BOM.
  const unsigned char bIsAuxFile = PartClassNames.Locate(usType) ? 0 : 1;
  QKT_CHECK_HR(g_QKTLoadManager.SetPsnReferenceIsAuxFile(spIProductOnThis, bIsAuxFile),
               "g_QKTLoadManager.SetPsnReferenceIsAuxFile");
  unsigned char bIsArchiveClass = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usType, &bIsArchiveClass),
               "QKTPdmSessionUtil::IsCatiaFileClass");
  const CATUnicodeString usNoArchiveFileName;
  if (bIsArchiveClass) {
    unsigned char bIsRoot = 0;
    // A failure here does not fail the call: the type and the auxiliary-file mark are already
    // stored, and only the root mark is left out.
    if (FAILED(g_QKTLoadManager.GetCatiaFileIsDvzArchiveRoot(spIProductOnThis, &bIsRoot, NULL))) {
      CATError::CATCleanLastError();  // nothing to mark without a part number for the link
      QKT_RETURN_OK;
    }
    // A product that is already a root is not marked again, so its mark is not overwritten by a
    // call that carries no archive file name.
    if (!bIsRoot)
      QKT_CHECK_HR(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(spIProductOnThis, 1, usNoArchiveFileName),
                   "g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot");
  } else {
    // A type other than the archive class must take the root mark away. Otherwise IsDvzArchiveRoot
    // would find the old mark and set the type back to the archive class.
    QKT_CHECK_HR(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(spIProductOnThis, 0, usNoArchiveFileName),
                 "g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot");
  }
  QKT_RETURN_OK;
}

// Builds the text "base name/PDM class" from the file behind the node. A file Wheel.CATPart gives
// "Wheel/" followed by the class the session has for CATPart; for an archive root the archive file
// name is used instead.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetPdmFileObjInfo(CATUnicodeString* pusPdmFileObjInfo) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetPdmFileObjInfo", 0);
  QKT_ASSERT(pusPdmFileObjInfo != NULL);
  CATUnicodeString usNodeType, usFileName;
  QKT_CHECK_HR(GetPsnNodeType(&usNodeType, &usFileName), "GetPsnNodeType");
  const QKTCatiaFileClass FileClass = CatiaFileClassStringToEnum(usNodeType);
  CATUnicodeString usPdmClass;
  QKT_CHECK_HR(QKTPsnSessionPdmClass(FileClass, &usPdmClass), "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  CATUnicodeString usBaseName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usBaseName),
               "QKTFileUtil::GetFileNameWithoutExtension");
  *pusPdmFileObjInfo = usBaseName + "/" + usPdmClass;
  QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetPdmFileObjInfo -> *pusPdmFileObjInfo:[" + *pusPdmFileObjInfo + "]");
  QKT_RETURN_OK;
}

// Writes the node's label, type and file name to the trace. It is not purely a reading call,
// because GetPsnNodeType stores the archive type when the product is an archive root.
HRESULT QKTEPsnNodeOnASMPRODUCT::PrintNodeInformation() {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::PrintNodeInformation", 0);
  CATIProduct_var spIProductOnThis(this);
  const unsigned char bBracket = 0;
  CATUnicodeString usText = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIProductOnThis), bBracket);
  CATUnicodeString usNodeType, usFileName;
  QKT_CHECK_HR(GetPsnNodeType(&usNodeType, &usFileName), "GetPsnNodeType");
  usText += " type:[" + usNodeType + "]" + " file name:[" + usFileName + "]";
  QKT_TRACE("PSN node information: " + usText);
  QKT_RETURN_OK;
}

// ---- PDM node type ----

HRESULT QKTEPsnNodeOnASMPRODUCT::IsUnderDvzArchiveRoot(unsigned char* pbIsUnderDvzArchiveRoot) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::IsUnderDvzArchiveRoot", 0);
  QKT_ASSERT(pbIsUnderDvzArchiveRoot != NULL);
  *pbIsUnderDvzArchiveRoot = 0;
  QKTIPsnNode_var spIPsnNode(this);
  QKT_CHECK_VAR(spIPsnNode);
  while (true) {
    CATIProduct_var spIProductOnFather;
    if (FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1))) {
      CATError::CATCleanLastError();  // no father left: not below an archive root
      QKT_RETURN_OK;
    }
    spIPsnNode = spIProductOnFather;
    // The assignment above asks the father for the QKTIPsnNode interface, so the handle must be
    // checked again on each level before it is used.
    QKT_CHECK_VAR(spIPsnNode);
    unsigned char bIsRoot = 0;
    QKT_CHECK_HR(spIPsnNode->IsDvzArchiveRoot(&bIsRoot, NULL), "spIPsnNode->IsDvzArchiveRoot");
    if (bIsRoot) {
      *pbIsUnderDvzArchiveRoot = 1;
      QKT_RETURN_OK;
    }
  }
}

// Looks only at the direct father and reports whether it has a PDM part and whether that part may
// hold sub-parts. Both flags stay 0 when there is no father or the father has no part object, so
// the second flag means something only when the first is 1.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetParentPdmPartInfo(unsigned char* pbParentPdmPartExists,
                                                      unsigned char* pbCanHaveSubParts) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetParentPdmPartInfo", 0);
  QKT_ASSERT(pbParentPdmPartExists != NULL);
  QKT_ASSERT(pbCanHaveSubParts != NULL);
  *pbParentPdmPartExists = 0;
  *pbCanHaveSubParts = 0;
  CATIProduct_var spIProductOnFather;
  if (FAILED(GetFatherProduct(&spIProductOnFather, 1))) {
    CATError::CATCleanLastError();  // a top product has no parent part
    QKT_RETURN_OK;
  }
  QKTILinkToQkt_var spILinkToQktOnFatherNode(spIProductOnFather);
  QKT_CHECK_VAR(spILinkToQktOnFatherNode);
  unsigned char bExists = 0;
  QKTIPdmRelNode_var spIPdmRelNode;
  QKTIPdmObjNode_var spIPdmObjNodeOnPart;
  QKT_CHECK_HR(spILinkToQktOnFatherNode->CorrespondingPdmNodesExist(&bExists, &spIPdmRelNode, &spIPdmObjNodeOnPart, NULL),
               "spILinkToQktOnFatherNode->CorrespondingPdmNodesExist");
  if (!bExists || !spIPdmObjNodeOnPart) QKT_RETURN_OK;
  *pbParentPdmPartExists = 1;
  unsigned char bIsPartNode = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNodeOnPart, &bIsPartNode, NULL, pbCanHaveSubParts),
               "QKTPdmGraphUtil::IsPartNode");
  QKT_ASSERT(bIsPartNode);
  QKT_RETURN_OK;
}

// The first source that has an answer wins: an archive root above, the stored type, the existing
// PDM objects, then a type chosen from the CATIA node type. Only the last two lead to storing the
// type. The display text and the file-type flag are optional outputs.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetPdmNodeType(CATUnicodeString* pusPdmNodeType, CATUnicodeString* pusDisplayText,
                                                unsigned char* pbIsFileType) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetPdmNodeType", 0);
  QKT_ASSERT(pusPdmNodeType != NULL);
  CATUnicodeString usType;
  unsigned char bIsFileType = 0;
  CATUnicodeString usArchiveClass;
  QKT_CHECK_HR(QKTPsnSessionPdmClass(QKT_CATIAFILECLASS_ARCHIVE, &usArchiveClass),
               "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  unsigned char bUnderArchive = 0;
  if (FAILED(IsUnderDvzArchiveRoot(&bUnderArchive))) {
    CATError::CATCleanLastError();  // counts as not below an archive root
    bUnderArchive = 0;
  }
  bool bDecided = false;
  // Everything below an archive root belongs to the archive, so this overrides even a type stored
  // for the product itself. The answer is not stored, because the derivation block is skipped.
  if (bUnderArchive) {
    usType = usArchiveClass;
    bIsFileType = 1;
    bDecided = true;
  }
  if (!bDecided) {
    CATIProduct_var spIProductOnThis(this);
    QKT_CHECK_VAR(spIProductOnThis);
    const unsigned char bLoad = 0;
    QKT_CHECK_HR(g_QKTLoadManager.GetPdmNodeType(spIProductOnThis, &usType, bLoad), "g_QKTLoadManager.GetPdmNodeType");
    if (!usType.IsNull()) {
      CATUnicodeString usDocType;
      // A type that converts back to a CATIA document type counts as a file class; a failed
      // conversion means it is not one.
      bIsFileType = SUCCEEDED(QKTPdmSessionUtil::CatDocTypePdmToCat(usType, &usDocType, NULL)) ? 1 : 0;
      CATError::CATCleanLastError();  // a part class is no file class
      bDecided = true;
    }
  }
  if (!bDecided) {
    bool bDerived = false;
    QKTILinkToQkt_var spILinkToQktOnThis(this);
    QKT_CHECK_VAR(spILinkToQktOnThis);
    unsigned char bExist = 0;
    QKTIPdmRelNode_var spIPdmRelNodeOnPartRel;
    QKTIPdmObjNode_var spIPdmObjNodeOnPartObj, spIPdmObjNodeOnFileObj;
    QKT_CHECK_HR(spILinkToQktOnThis->CorrespondingPdmNodesExist(&bExist, &spIPdmRelNodeOnPartRel,
                                                                &spIPdmObjNodeOnPartObj, &spIPdmObjNodeOnFileObj),
                 "spILinkToQktOnThis->CorrespondingPdmNodesExist");
    // The part object goes first: a product linked to both a part and a file takes the class of
    // its part and is not reported as a file type.
    if (!!spIPdmObjNodeOnPartObj) {
      QKT_CHECK_HR(spIPdmObjNodeOnPartObj->GetClassAttr(&usType, NULL), "spIPdmObjNodeOnPartObj->GetClassAttr");
      bIsFileType = 0;
      bDerived = true;
    } else if (!!spIPdmObjNodeOnFileObj) {
      QKT_CHECK_HR(spIPdmObjNodeOnFileObj->GetClassAttr(&usType, NULL), "spIPdmObjNodeOnFileObj->GetClassAttr");
      bIsFileType = 1;
      bDerived = true;
    }
    if (!bDerived) {
      CATUnicodeString usNodeType;
      if (QKTPdmSessionUtil::UseBomPartStructure()) {
        CATListValCATUnicodeString All, ClassNamesWithSubParts, ClassNamesWithoutSubParts;
        QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&All, &ClassNamesWithSubParts, &ClassNamesWithoutSubParts),
                     "QKTSchemaUtil::GetPartClassNames");
        // CATIA lists start at 1, and the choices below read element 1 of this list, so it must
        // not be empty.
        QKT_ASSERT(ClassNamesWithSubParts.Size() > 0);
        CATUnicodeString usPartFileClass;
        unsigned char bPartIsBomClass = 0;
        QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATPART, &usPartFileClass, NULL, NULL,
                                                              QKT_BOM_TYPE_NONBOM, &bPartIsBomClass),
                     "QKTPdmSessionUtil::GetCatiaFileClassInfo");
        QKT_CHECK_HR(GetPsnNodeType(&usNodeType, NULL), "GetPsnNodeType");
        if (usNodeType == usCATPRODUCT) {
          unsigned char bParentExists = 0, bCanHaveSubParts = 0;
          QKT_CHECK_HR(GetParentPdmPartInfo(&bParentExists, &bCanHaveSubParts), "GetParentPdmPartInfo");
          // Only a father part that exists and forbids sub-parts leads to the archive class. A top
          // product has both flags 0 and so takes the first class that allows sub-parts, as does
          // an assembly under a part that accepts them.
          if (bParentExists && !bCanHaveSubParts) {
            usType = usArchiveClass;  // the sub-assembly becomes an archive of its part
            bIsFileType = 1;
          } else {
            usType = ClassNamesWithSubParts[1];
            bIsFileType = 0;
          }
        } else if (usNodeType == usCATPART) {
          if (bPartIsBomClass) {
            // A CATPart prefers a class without sub-parts. With an empty list of those it falls
            // back to the first class that allows them.
            usType = ClassNamesWithoutSubParts.Size() ? ClassNamesWithoutSubParts[1] : ClassNamesWithSubParts[1];
            bIsFileType = 0;
          } else {
            // When the session does not treat the CATPart class as a BOM class, the CATPart is
            // held as a file and not as a part.
            usType = usPartFileClass;
            bIsFileType = 1;
          }
        } else if (usNodeType == usCGR || usNodeType == usV4MODEL) {
          CATUnicodeString usClass;
          if (SUCCEEDED(QKTPsnSessionPdmClass(usNodeType == usCGR ? QKT_CATIAFILECLASS_CGR : QKT_CATIAFILECLASS_V4MODEL,
                                              &usClass)) &&
              !usClass.IsNull()) {
            usType = usClass;
            bIsFileType = 1;
          } else {
            CATError::CATCleanLastError();
            QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetPdmNodeType -> PSN node type [" + usNodeType +
                      "] not supported yet (no entry in QKTSchema.xml file !");
          }
        } else if (usNodeType == usDVZARCHIVE) {
          usType = usArchiveClass;
          bIsFileType = 1;
        } else {
          QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetPdmNodeType -> PSN node type [" + usNodeType + "] not supported yet");
          // Drawings and design tables, for example, end here. GetPdmBomInfo catches this failure
          // and falls back on the CATIA node type.
          QKT_RETURN_FAIL;
        }
      } else {
        // Without the BOM part structure there are no part classes to choose from, so the answer
        // is a file class picked by node type.
        bIsFileType = 1;
        QKT_CHECK_HR(GetPsnNodeType(&usNodeType, NULL), "GetPsnNodeType");
        if (usNodeType == usCATPRODUCT) {
          QKT_CHECK_HR(QKTPsnSessionPdmClass(QKT_CATIAFILECLASS_CATPRODUCT, &usType),
                       "QKTPdmSessionUtil::GetCatiaFileClassInfo");
        } else if (usNodeType == usCATPART) {
          QKT_CHECK_HR(QKTPsnSessionPdmClass(QKT_CATIAFILECLASS_CATPART, &usType),
                       "QKTPdmSessionUtil::GetCatiaFileClassInfo");
        } else if (usNodeType == usCGR || usNodeType == usV4MODEL) {
          CATUnicodeString usClass;
          if (SUCCEEDED(QKTPsnSessionPdmClass(usNodeType == usCGR ? QKT_CATIAFILECLASS_CGR : QKT_CATIAFILECLASS_V4MODEL,
                                              &usClass)))
            usType = usClass;
          CATError::CATCleanLastError();
        } else if (usNodeType == usDVZARCHIVE) {
          usType = usArchiveClass;
        } else {
          QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetPdmNodeType -> PSN node type [" + usNodeType + "] not supported yet");
          QKT_RETURN_FAIL;
        }
      }
    }
    // The derived type is stored (with its marks) so that BOM information, the archive-root
    // test and the node-type menu see it; the CATProduct file class is derived every time.
    CATUnicodeString usProductClass;
    QKT_CHECK_HR(QKTPsnSessionPdmClass(QKT_CATIAFILECLASS_CATPRODUCT, &usProductClass),
                 "QKTPdmSessionUtil::GetCatiaFileClassInfo");
    // SetPdmNodeType also sets the archive-root mark when the derived type is the archive class,
    // as for an assembly under a part that forbids sub-parts.
    if (usType != usProductClass) QKT_CHECK_HR(SetPdmNodeType(usType), "SetPdmNodeType");
  }
  *pusPdmNodeType = usType;
  // The result above is already written, so a failing text lookup returns an error although
  // *pusPdmNodeType holds the type.
  if (pusDisplayText) {
    const unsigned char bActive = 0;
    QKT_CHECK_HR(QKTSchemaUtil::GetPdmNodeTypeNlsString(bActive, usType, pusDisplayText, 1),
                 "QKTSchemaUtil::GetPdmNodeTypeNlsString");
  }
  if (pbIsFileType) *pbIsFileType = bIsFileType;
  QKT_RETURN_OK;
}

// ---- BOM information and the PDM part main node ----

HRESULT QKTEPsnNodeOnASMPRODUCT::GetPdmBomInfo(QKTBomType* pBomType) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetPdmBomInfo", 0);
  QKT_ASSERT(pBomType != NULL);
  if (!QKTPdmSessionUtil::UseBomPartStructure()) {
    *pBomType = QKT_BOM_TYPE_NONBOM;
    QKT_RETURN_OK;
  }
  QKTILinkToQkt_var spILinkToQktOnThis(this);
  QKT_CHECK_VAR(spILinkToQktOnThis);
  unsigned char bExists = 0;
  QKT_CHECK_HR(spILinkToQktOnThis->ProdStrucPdmNodeExists(&bExists, NULL, NULL),
               "spILinkToQktOnThis->ProdStrucPdmNodeExists");
  // A product structure node in the PDM graph outweighs the stored mark, so this test must stay
  // ahead of it.
  if (bExists) {
    *pBomType = QKT_BOM_TYPE_BOM;
    QKT_RETURN_OK;
  }
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  unsigned char bIsAuxFile = 0;
  if (SUCCEEDED(g_QKTLoadManager.GetPsnReferenceIsAuxFile(spIProductOnThis, &bIsAuxFile))) {
    *pBomType = bIsAuxFile ? QKT_BOM_TYPE_NONBOM : QKT_BOM_TYPE_BOM;
    QKT_RETURN_OK;
  }
  CATError::CATCleanLastError();  // no mark: derive it
  CATUnicodeString usPdmNodeType;
  // This call may store the derived type and with it the auxiliary-file mark, so a later call can
  // be answered by the mark above.
  if (SUCCEEDED(GetPdmNodeType(&usPdmNodeType, NULL, NULL))) {
    CATListValCATUnicodeString PartClassNames;
    QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
    *pBomType = PartClassNames.Locate(usPdmNodeType) ? QKT_BOM_TYPE_BOM : QKT_BOM_TYPE_NONBOM;
    QKT_RETURN_OK;
  }
  CATError::CATCleanLastError();  // no PDM node type: the node type decides
  CATUnicodeString usNodeType;
  // Only a CATProduct counts as BOM here; a drawing, for instance, becomes non-BOM.
  QKT_CHECK_HR(GetPsnNodeType(&usNodeType, NULL), "GetPsnNodeType");
  *pBomType = usNodeType == usCATPRODUCT ? QKT_BOM_TYPE_BOM : QKT_BOM_TYPE_NONBOM;
  QKT_RETURN_OK;
}

// Tests the product passed in, not the one this object extends, which lets GetPdmPartMainNode use
// it on each ancestor. The PDM node output may be NULL.
HRESULT QKTEPsnNodeOnASMPRODUCT::IsPdmPartMainNode(const CATIProduct_var& spIProduct,
                                                   unsigned char* pbIsPdmPartMainNode, QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::IsPdmPartMainNode", 0);
  QKT_ASSERT(pbIsPdmPartMainNode != NULL);
  QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProduct);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  QKT_CHECK_HR(spILinkToQktOnPsnNode->ProdStrucPdmNodeExists(pbIsPdmPartMainNode, pspIPdmNode, NULL),
               "spILinkToQktOnPsnNode->ProdStrucPdmNodeExists");
  QKT_RETURN_OK;
}

// Finds the nearest product, starting with this one, that has a product structure node in the PDM
// graph. If this product has none but its father does, the father is returned. The call fails when
// the top is reached without a match.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetPdmPartMainNode(QKTIPsnNode_var* pspIPsnNodeOnPdmPartMainNode,
                                                    QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetPdmPartMainNode", 0);
  QKT_ASSERT(pspIPsnNodeOnPdmPartMainNode != NULL);
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  CATIProduct_var spIProductOnCurrent = spIProductOnThis;
  while (true) {
    unsigned char bIsMain = 0;
    QKT_CHECK_HR(IsPdmPartMainNode(spIProductOnCurrent, &bIsMain, pspIPdmNode), "IsPdmPartMainNode");
    if (bIsMain) {
      *pspIPsnNodeOnPdmPartMainNode = spIProductOnCurrent;
      QKT_CHECK_VAR(*pspIPsnNodeOnPdmPartMainNode);
      QKT_RETURN_OK;
    }
    QKTIPsnNode_var spIPsnNodeOnCurrentNode(spIProductOnCurrent);
    QKT_CHECK_VAR(spIPsnNodeOnCurrentNode);
    CATIProduct_var spIProductOnFather;
    if (FAILED(spIPsnNodeOnCurrentNode->GetFatherProduct(&spIProductOnFather, 1))) {
      CATError::CATCleanLastError();
      QKT_RETURN_FAIL;  // no PDM part at or above this product
    }
    spIProductOnCurrent = spIProductOnFather;
  }
}

// Lists the steps from the top product down to the PDM part main node, each as the father's part
// number with the instance name of the child. With the main node at the top, the list is empty and
// the call still succeeds. It fails when no main node exists.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetPathToRootPartInstanceInfo(
    CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList, CATIProduct_var* pspIProductOnPdmPartMainNode) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetPathToRootPartInstanceInfo", 0);
  QKT_ASSERT(pPathToRootPartInstanceInfoList != NULL);
  // Cleared before anything can fail. The records are gathered in a local list, so an error during
  // the climb leaves the caller with an empty list and not half a path.
  pPathToRootPartInstanceInfoList->RemoveAll();
  QKTIPsnNode_var spIPsnNodeOnMainNode;
  if (FAILED(GetPdmPartMainNode(&spIPsnNodeOnMainNode, NULL))) {
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  if (pspIProductOnPdmPartMainNode) {
    *pspIProductOnPdmPartMainNode = spIPsnNodeOnMainNode;
    QKT_CHECK_VAR(*pspIProductOnPdmPartMainNode);
  }
  CATListValQKTPartInstanceInfo Records;
  QKTIPsnNode_var spIPsnNodeOnCurrentNode = spIPsnNodeOnMainNode;
  while (true) {
    QKT_CHECK_VAR(spIPsnNodeOnCurrentNode);
    CATIProduct_var spIProductOnFather;
    // The father is fetched before the record is built because it supplies the part number. The
    // top product has no father and so adds no record of its own.
    if (FAILED(spIPsnNodeOnCurrentNode->GetFatherProduct(&spIProductOnFather, 1))) {
      CATError::CATCleanLastError();  // the top is reached
      break;
    }
    CATIProduct_var spIProductOnCurrentNode(spIPsnNodeOnCurrentNode);
    QKT_CHECK_VAR(spIProductOnCurrentNode);
    CATUnicodeString usInstanceName;
    QKT_CHECK_HR(spIProductOnCurrentNode->GetPrdInstanceName(usInstanceName),
                 "spIProductOnCurrentNode->GetPrdInstanceName");
    QKTPartInstanceInfo Record;
    Record.SetInstanceInfo(spIProductOnFather->GetPartNumber(), usInstanceName);
    Records.Append(Record);
    spIPsnNodeOnCurrentNode = spIProductOnFather;
  }
  // The climb collects from the bottom up, so the order is reversed here. For Root with A.1 below
  // it and main node B.1 below that, where A is the part number of A.1, Records holds (A, B.1),
  // (Root, A.1) and the caller gets (Root, A.1), (A, B.1).
  for (int i = Records.Size(); i >= 1; --i) pPathToRootPartInstanceInfoList->Append(Records[i]);
  QKT_RETURN_OK;
}
