// The instances of one multi-quantity part-to-part relation: each with its placement, its index
// in the relation's matrix lists and its instance name (three parallel lists, in the order
// appended). Written as the relation's "catiaMatrix" fragment followed by the CATIA properties
// that list the instance names and matrix indices.
//
// The placements are held as values: a copy of the info has copies of them, and nothing the
// caller frees is referred to.
#ifndef QKTPartToPartRelInstanceInfo_h
#define QKTPartToPartRelInstanceInfo_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMathTransformation.h"
#include "CATUnicodeString.h"
#include "QKTIPdmRelNode.h"

class QKTPartToPartRelInstanceInfo {
 public:
  QKTPartToPartRelInstanceInfo();
  QKTPartToPartRelInstanceInfo(const QKTPartToPartRelInstanceInfo& iOther);
  QKTPartToPartRelInstanceInfo& operator=(const QKTPartToPartRelInstanceInfo& iOther);
  virtual ~QKTPartToPartRelInstanceInfo();

  // A null handle: a plain failure, nothing stored.
  HRESULT SetPartToPartPdmRelation(const QKTIPdmRelNode_var& ispIPdmRelNode);
  // Copies the stored handle out; a null pointer, or a stored null handle (copied out all the
  // same): a plain failure.
  HRESULT GetPartToPartPdmRelation(QKTIPdmRelNode_var* pspIPdmRelNode) const;

  // Appends one instance (a copy of the placement); a null placement: a plain failure, nothing
  // appended.
  HRESULT AppendTrafoMatrixInfo(const CATMathTransformation* pTrafo, const int& iMatrixIndex,
                                const CATUnicodeString& iusInstanceName);
  // Copies the three lists out; a null pointer or lists of unequal length: a plain failure.
  HRESULT GetTrafoMatrixInfos(CATListValCATMathTransformation* pTrafos, CATRawCollint* pMatrixIndices,
                              CATListValCATUnicodeString* pInstanceNames) const;

  // Equal when the relation handles designate the same node and the three lists are equal.
  int operator==(const QKTPartToPartRelInstanceInfo& iOther) const;
  int operator!=(const QKTPartToPartRelInstanceInfo& iOther) const;

  // Appends "catiaMatrix" (sixteen elements "a", CatiaMatrix11 to CatiaMatrix44, each the
  // "{v1}{v2}..." list of that element over the instances) and "catiaProperties" (CatiaUnit,
  // CatiaInstanceNames, CatiaMatrixIndices). With ibWithRelation the relation node writes its
  // own XML around the two. Nothing is appended on failure.
  HRESULT ToXml(CATUnicodeString* pusXmlString, unsigned char ibWithRelation) const;

  // Trace dump of the relation and its instances.
  void Print() const;

 private:
  QKTIPdmRelNode_var m_spIPdmRelNodeOnPartToPartPdmRelation;
  CATListValCATMathTransformation m_Trafos;
  CATRawCollint m_MatrixIndices;
  CATListValCATUnicodeString m_InstanceNames;
};

CATLISTV_DECLARE(QKTPartToPartRelInstanceInfo)

#endif
