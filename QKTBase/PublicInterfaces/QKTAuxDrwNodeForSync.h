// The record of a drawing in a drawing group: the drawing's editor and the PDM document object
// that holds it. It writes "auxDrwNodeForSync" (the drawing's file name and its PDM entry),
// is matched in a response by the drawing's file name and, when the PDM records another file
// name for the drawing, saves the drawing under that name in the exchange map. It never asks
// for a PDM action of its own.
#ifndef QKTAuxDrwNodeForSync_h
#define QKTAuxDrwNodeForSync_h

#include "QKTCatiaNodeForSync.h"

class QKTAuxDrwNodeForSync : public QKTCatiaNodeForSync {
 public:
  QKTAuxDrwNodeForSync();
  QKTAuxDrwNodeForSync(const QKTAuxDrwNodeForSync& iOther);
  QKTAuxDrwNodeForSync& operator=(const QKTAuxDrwNodeForSync& iOther);
  ~QKTAuxDrwNodeForSync() override;

  // The file entry NOT_IN_PDM with the session's drawing class; the server tells the rest.
  HRESULT BuildFromCatDrw(const CATIEditor_var& spIEditorOnDrw);
  HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement) override;
  HRESULT ToXml(CATUnicodeString* pusXmlString) const override;
  HRESULT NeedsPdmUpdate(unsigned char* pbNeedsPdmUpdate, CATListValCATUnicodeString* pActionTexts,
                         unsigned char* pbNewFileObject) const override;
  CATUnicodeString GetCatiaNodeXmlTag() override { return "drwNode"; }
  CATUnicodeString GetIdentifyingCatiaAttributeXmlTag() override { return "CatiaFileName"; }
  // The drawing's file name; a plain failure without editor or with an empty name.
  HRESULT GetIdentifyingCatiaAttributeValue(CATUnicodeString* pAttrValue) override;
  using QKTCatiaNodeForSync::operator==;
  using QKTCatiaNodeForSync::operator!=;
  int operator==(const QKTAuxDrwNodeForSync& iOther) const;
  int operator!=(const QKTAuxDrwNodeForSync& iOther) const;

 private:
  HRESULT DrwNodeToXml(CATUnicodeString* pusXmlString) const;

  QKTPdmNodeForSync m_AuxPdmRelNodeForSync;
  CATUnicodeString m_usXmlTag;
};

#endif
