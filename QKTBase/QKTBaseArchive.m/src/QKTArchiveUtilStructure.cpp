// The archive structure file: the writer that describes a root product and everything below
// it, and the full path of a product's document that the writer and the tests share.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "CATDocument.h"
#include "CATIDocId.h"
#include "CATILinkableObject.h"
#include "CATIMovable.h"
#include "CATIProduct.h"
#include "CATLib.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMathTransformation.h"
#include "CATMsgCatalog.h"
#include "CATSettingRepository.h"
#include "QKTArchiveManager.h"
#include "QKTArchiveNames.h"
#include "QKTArchiveUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTMessageUtil.h"
#include "QKTXmlWriter.h"

namespace {

// One line: the markup pieces as they stand, the values escaped once.
class LineWriter {
 public:
  // The string is borrowed, not owned. The writers here are temporaries used within one statement,
  // so the pointer need only stay valid that long.
  explicit LineWriter(std::string* pText) : m_pText(pText) {}
  // Markup goes in unescaped, so pass literals here and send anything read from a product through
  // V. A part number such as A&B would otherwise break the XML.
  LineWriter& M(const char* iMarkup) {
    *m_pText += iMarkup;
    return *this;
  }
  LineWriter& V(const CATUnicodeString& iValue) {
    QKTXmlWriter::AppendEscaped(*m_pText, iValue.StdString());
    return *this;
  }
  void End() { *m_pText += "\n"; }

 private:
  std::string* m_pText;
};

void Line(std::string* pText, const char* iMarkup) { LineWriter(pText).M(iMarkup).End(); }

// Cache activation: read once per process from "CATIAV5Cache".
bool CacheActivation() {
  // The lambda runs on the first call and its result is kept, so a setting changed during the
  // session has no effect until the process restarts.
  static const bool s_bOn = [] {
    CATSettingRepository* pRepository = CATSettingRepository::GetRepository("CATIAV5Cache");
    int value = 0;
    // Exactly one value must come back for the setting to count as read. A missing repository or
    // any other result means off, and so does a stored value other than 1.
    if (!pRepository || pRepository->ReadSetting("CacheActivation", &value, 1) != 1) {
      QKT_TRACE("QKT: Could not get CacheActivation, assuming Cache Activation is off");
      return false;
    }
    QKT_TRACE(value == 1 ? "QKT: CacheActivation is on" : "QKT: CacheActivation is off");
    return value == 1;
  }();
  return s_bOn;
}

// Path and type of a document (empty texts when it has no id).
void PathAndTypeOf(CATDocument* pDocument, CATUnicodeString* pusPath, CATUnicodeString* pusType) {
  // On each early return the output texts stay as the caller passed them, so callers hand in empty
  // ones. Both are assigned together at the end, so a path never comes without its type.
  if (!pDocument) return;
  CATIDocId* pDocId = NULL;
  if (FAILED(pDocument->GetDocId(&pDocId)) || !pDocId) return;
  CATUnicodeString usType;
  const HRESULT hr = pDocId->GetType(usType);
  // Released before the result is tested, so the id is given back on the failure path too.
  pDocId->Release();
  if (FAILED(hr)) return;
  *pusPath = pDocument->StorageName();
  *pusType = usType;
}

// The document behind the product's "Default" shape representation.
void DefaultRepresentation(const CATIProduct_var& spIProduct, CATUnicodeString* pusPath, CATUnicodeString* pusType) {
  CATILinkableObject_var spRep;
  int type = 0;
  // A product without this representation is a normal case. The host's last error is cleared and
  // the caller's empty texts stay empty.
  if (FAILED(spIProduct->GetShapeRep(spRep, "Default", &type, 1, 0)) || !spRep) {
    CATError::CATCleanLastError();
    return;
  }
  PathAndTypeOf(spRep->GetDocument(), pusPath, pusType);
}

// The host hands over a list that the caller must delete, hence the unique_ptr. With iAll the list
// covers all levels below the product, otherwise the direct children. It may be null, so test it
// before use.
std::unique_ptr<CATListValCATBaseUnknown_var> Children(const CATIProduct_var& spIProduct, bool iAll) {
  return std::unique_ptr<CATListValCATBaseUnknown_var>(iAll ? spIProduct->GetAllChildren("CATIProduct")
                                                            : spIProduct->GetChildren("CATIProduct"));
}

}  // namespace

// Chooses between two sources: the document found for the product and the document behind its
// default representation. A null product still succeeds and gives empty texts, while a null
// pusFullPath fails. The type is optional.
HRESULT QKTArchiveUtil::GetProductFullPathAndType(const CATIProduct_var& spIProduct, CATUnicodeString* pusFullPath,
                                                  CATUnicodeString* pusType) {
  QKTDebugUtil debug("QKTArchiveUtil::GetProductFullPathAndType", 0);
  if (pusFullPath == NULL) QKT_RETURN_FAIL;
  const bool bCache = CacheActivation();
  CATUnicodeString usPath, usType;
  if (!!spIProduct) {
    const CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
    CATUnicodeString usRepPath, usRepType;
    // Read before the choice below because three of its four outcomes use the representation's
    // path: the cache case, a cgr document and no document at all.
    DefaultRepresentation(spIProduct, &usRepPath, &usRepType);
    // With the cache on, an empty part number together with a CATPart representation is enough to
    // take the representation directly, and the document lookup is skipped.
    if (bCache && usPartNumber == "" && usRepType == "CATPart") {
      usPath = usRepPath;
      usType = usRepType;
    } else {
      CATDocument* pDocument = NULL;
      if (FAILED(QKTDocUtil::DvzGetDocForProduct(spIProduct, usPartNumber, &pDocument))) {
        CATError::CATCleanLastError();
        pDocument = NULL;
      }
      if (pDocument) {
        CATUnicodeString usDocPath;
        PathAndTypeOf(pDocument, &usDocPath, &usType);
        // For a cgr document the path comes from the representation but the type stays "cgr", so
        // path and type may describe different documents.
        usPath = usType == "cgr" ? usRepPath : usDocPath;
      } else {
        usPath = usRepPath;
        usType = usRepType;
      }
    }
  }
  if (pusType) *pusType = usType;
  *pusFullPath = usPath;
  QKT_RETURN_OK;
}

// Expects twelve numbers, three for each of four rows. The identity placement gives "1 0 0 0 0 1 0
// 0 0 0 1 0 0 0 0 1".
HRESULT QKTArchiveUtil::ConvertToString(const double* pCoef, CATUnicodeString* pusMatrix) {
  // Rows of the rotation and the translation, each closed by its fourth column ("0", "0", "0",
  // "1"); the host's number texts never depend on the process locale.
  std::string text;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      CATUnicodeString usNumber;
      // Row 3, column 0 reads pCoef[9], the first translation value. Sixteen significant digits
      // keep the loss from rounding very small.
      usNumber.BuildFromNum(pCoef[row * 3 + col], "%.16g");
      text += usNumber.StdString() + " ";
    }
    // The last row closes without a blank, so the text has sixteen numbers and no trailing
    // separator.
    text += row == 3 ? "1" : "0 ";
  }
  if (pusMatrix) *pusMatrix = text.c_str();
  return S_OK;
}

// Looks the child up as an instance inside the parent's reference product and reads its position
// there. pCoef must have room for twelve numbers and is written only in the last step, so after a
// failure its content must not be used.
HRESULT QKTArchiveUtil::GetProductPosition(const CATIProduct_var& spIProductParent,
                                           const CATIProduct_var& spIProductChild, double* pCoef) {
  if (!spIProductParent || !spIProductChild || pCoef == NULL) QKT_RETURN_FAIL;
  CATIProduct_var spReference = spIProductParent->GetReferenceProduct();
  if (!spReference) QKT_RETURN_FAIL;
  CATIProduct_var spInstance = spIProductChild->FindInstance(spReference);
  if (!spInstance) QKT_RETURN_FAIL;
  CATIMovable_var spMovable(spInstance);
  if (!spMovable) QKT_RETURN_FAIL;
  CATMathTransformation position;
  int mode = 0;
  if (FAILED(spMovable->GetPosition(position, CATIMovable_var(), mode))) {
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  position.GetCoef(pCoef, 12);
  return S_OK;
}

HRESULT QKTArchiveUtil::GetModelInfoFromPsnNode(const CATIProduct_var&, CATListValCATString*, CATListValCATString*) {
  return E_NOTIMPL;
}

HRESULT QKTArchiveUtil::GetFeatureExtentionsFromPsnNode(const CATIProduct_var&, CATListValCATString*,
                                                        CATListValCATString*, CATListValCATString*,
                                                        CATListValCATString*, CATListValCATString*) {
  return E_NOTIMPL;
}

// The product must not be null. The part number is tested before the first line is written, so a
// failure adds nothing to the text. The root ignores that failure, while the loop over the parts
// stops on it.
HRESULT QKTArchiveUtil::WritePartDataTag(std::string* pText, const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTArchiveUtil::WritePartDataTag", 0);
  const CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
  CATUnicodeString usPath, usFileName;
  (void)GetProductFullPathAndType(spIProduct, &usPath, NULL);  // always succeeds with a path out
  (void)QKTFileUtil::GetFileNameFromPathString(usPath, &usFileName);  // always succeeds with a name out
  if (usPartNumber == "") {
    QKT_TRACE("Warning: Empty partnumber found");
    QKT_RETURN_FAIL;
  }
  Line(pText, "    <PartData>");
  Line(pText, "      <AttributeList>");
  LineWriter(pText).M("        <Attribute Name=\"PARTNUMBER\">").V(usPartNumber).M("</Attribute>").End();
  LineWriter(pText).M("        <Attribute Name=\"FILENAME\">").V(usFileName).M("</Attribute>").End();
  Line(pText, "      </AttributeList>");
  Line(pText, "    </PartData>");
  return S_OK;
}

// Instance name and matrix are optional: if either can't be read, its attribute is written empty
// and the child is still listed. Without a parent both are empty.
HRESULT QKTArchiveUtil::WriteProductChildrenTag(std::string* pText, const CATIProduct_var& spIProductParent,
                                                const CATIProduct_var& spIProductChild) {
  CATUnicodeString usInstanceName, usMatrix;
  if (!!spIProductParent) {
    if (FAILED(spIProductChild->GetPrdInstanceName(usInstanceName))) {
      CATError::CATCleanLastError();
      // Drops whatever the failed call may have left in the name.
      usInstanceName = "";
    }
    double coef[12];
    // The array is uninitialised until GetProductPosition succeeds, so the conversion must stay
    // behind this test.
    if (SUCCEEDED(GetProductPosition(spIProductParent, spIProductChild, coef))) (void)ConvertToString(coef, &usMatrix);
    else QKT_TRACE("QKT: Could not read Product position, ignoring Matrix");
  } else {
    QKT_TRACE("QKT: Could not read Product position, ignoring Matrix");
  }
  // ChildId carries the part number, the same value that a Part element has as its Id. This is how
  // a reader gets from a child to its description.
  LineWriter(pText)
      .M("      <Child ChildId=\"")
      .V(spIProductChild->GetPartNumber())
      .M("\" InstanceName=\"")
      .V(usInstanceName)
      .M("\" Matrix=\"")
      .V(usMatrix)
      .M("\">")
      .End();
  Line(pText, "      </Child>");
  return S_OK;
}

// Lists direct children only; deeper levels appear under their own Part elements. Two instances of
// one part give two Child lines, each with its own name and matrix. Without a list the element is
// written empty.
HRESULT QKTArchiveUtil::WriteChildrenTag(std::string* pText, const CATIProduct_var& spIProduct) {
  Line(pText, "    <Children>");
  std::unique_ptr<CATListValCATBaseUnknown_var> children = Children(spIProduct, false);
  if (children) {
    // Host lists count from 1, so the last index is Size() itself.
    for (int i = 1; i <= children->Size(); ++i) {
      CATIProduct_var spChild((*children)[i]);
      if (!!spChild) (void)WriteProductChildrenTag(pText, spIProduct, spChild);  // always S_OK
    }
  }
  Line(pText, "    </Children>");
  return S_OK;
}

HRESULT QKTArchiveUtil::WriteNonCatiaTags(std::string* pText, const CATUnicodeString& usStructureFile) {
  QKTArchiveManager& manager = QKTArchiveManager::Get();
  // Pass 0 takes the names from the extra directory and pass 1 those from the xmap; the InExtraDir
  // flag records which. Names are not compared between passes, so one returned by both would get
  // two entries.
  for (int pass = 0; pass < 2; ++pass) {
    CATListValCATUnicodeString names;
    if (pass == 0) manager.GetNonCatiaFilesInExtraDir(usStructureFile, names);
    else manager.GetNonCatiaFilesInXmap(usStructureFile, names);
    for (const CATUnicodeString& usName : names) {
      LineWriter(pText).M("  <NonCatia Id = \"").V(usName).M(pass == 0 ? "\" InExtraDir=\"1\">" : "\" InExtraDir=\"0\">").End();
      Line(pText, "    <NonCatiaData>");
      Line(pText, "      <AttributeList>");
      LineWriter(pText).M("        <Attribute Name=\"FILENAME\">").V(usName).M("</Attribute>").End();
      Line(pText, "      </AttributeList>");
      Line(pText, "    </NonCatiaData>");
      Line(pText, "  </NonCatia>");
    }
  }
  return S_OK;
}

// Builds the whole text in memory in the order root, parts, non-CATIA files, then writes it once,
// and puts the DTD in its directory last.
HRESULT QKTArchiveUtil::WriteStructureFile(const CATIProduct_var& spIProductOnRoot,
                                           const CATUnicodeString& usStructureFile, const CATUnicodeString& usDtdDir) {
  QKTDebugUtil debug("QKTArchiveUtil::WriteStructureFile", 0);
  if (!spIProductOnRoot) {
    QKT_TRACE("DVZ: AttachArchive: Selected is NULL");
    QKT_RETURN_FAIL;
  }
  QKT_TRACE("Writing Archive xml to:" + usStructureFile);
  std::string text;
  Line(&text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  // The DTD is named by a relative system identifier, which XML parsers resolve against the
  // location of the structure file.
  Line(&text, "<!DOCTYPE DVZArchive SYSTEM \"DVZArchive.dtd\">");
  Line(&text, "<DVZArchive Version=\"1.0\" CreatedBy=\"QKT\" Key=\"\" >");

  CATUnicodeString usParentPartNumber;
  // A father in the loaded product tree takes precedence. The manager is asked by structure file
  // name only when there is none, and an empty answer marks the root as not in an assembly.
  CATIProduct_var spFather = spIProductOnRoot->GetFatherProduct();
  if (!!spFather) usParentPartNumber = spFather->GetPartNumber();
  else usParentPartNumber = QKTArchiveManager::Get().GetParentPartNumber(usStructureFile);
  if (usParentPartNumber != "")
    LineWriter(&text).M("<Root ParentPartnumber=\"").V(usParentPartNumber).M("\" InAssembly=\"1\">").End();
  else
    Line(&text, "  <Root ParentPartnumber=\"\" InAssembly=\"0\">");
  (void)WritePartDataTag(&text, spIProductOnRoot);  // a root without part number has no part data
  (void)WriteChildrenTag(&text, spIProductOnRoot);  // always S_OK
  Line(&text, "  </Root>");

  // Every distinct part number below the root, where its first instance comes.
  HRESULT hrParts = S_OK;
  std::unordered_set<std::string> written;
  std::unique_ptr<CATListValCATBaseUnknown_var> all = Children(spIProductOnRoot, true);
  for (int i = 1; all && i <= all->Size(); ++i) {
    CATIProduct_var spProduct((*all)[i]);
    if (!spProduct) continue;
    const CATUnicodeString usPartNumber = spProduct->GetPartNumber();
    // For instances with part numbers A, B, A the third is skipped, giving one Part for A and one
    // for B. Their separate placements are kept in the Child lines of their parents.
    if (written.count(usPartNumber.StdString())) continue;
    LineWriter(&text).M("  <Part Id = \"").V(usPartNumber).M("\">").End();
    if (FAILED(WritePartDataTag(&text, spProduct))) {
      QKT_TRACE("WritePartDataTag Failed");
      hrParts = E_FAIL;
      break;
    }
    (void)WriteChildrenTag(&text, spProduct);  // always S_OK
    Line(&text, "  </Part>");
    written.insert(usPartNumber.StdString());
  }
  if (SUCCEEDED(hrParts)) (void)WriteNonCatiaTags(&text, usStructureFile);  // always S_OK
  Line(&text, "</DVZArchive>");

  // The file is replaced in one step, so a failed write leaves the former file whole.
  if (CATWriteFileSafely(usStructureFile.ConvertToChar(), text.data(), text.size()) != CATLibSuccess) {
    // errno is turned into text first, because building the message and tracing may overwrite it.
    const CATUnicodeString usReason(strerror(errno));
    const CATUnicodeString usParam = usStructureFile;
    QKT_TRACE("QKT: " + CATMsgCatalog::BuildMessage("QKTUserMessages", "QKTMessageUtil.NoFileAccess_1055", &usParam, 1, ""));
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Writing the file", usStructureFile, usReason));
  }
  // A failure in the parts loop is returned only here, after the structure file was written and
  // before the DTD is.
  if (FAILED(hrParts)) QKT_RETURN_FAIL;

  CATUnicodeString usDtdPath;
  QKT_CHECK_HR(QKTFileUtil::MakePath(usDtdDir, kArchiveDtdFileName, &usDtdPath), "QKTFileUtil::MakePath");
  if (!QKTArchiveManager::Get().WriteDTD(usDtdPath))
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Writing the file", usDtdPath, CATUnicodeString(strerror(errno))));
  QKT_RETURN_OK;
}
