// The one door to the PDM web service: every request the add-in sends is one operation here.
// Each operation writes the request, sends it through the transport and hands the parsed
// response document back.
//
// Interface identifier: IID_QKTICommunicationServices; handle: QKTICommunicationServices_var.
#ifndef QKTICommunicationServices_h
#define QKTICommunicationServices_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"

// Forward declarations are enough here because the signatures use these types just by reference or
// pointer. A source file that calls an operation has to include the real headers itself, for
// example to create the QKTIPsnNode_var whose address SynchronizePart takes.
class CATIDOMDocument_var;
class CATIProduct_var;
class CATListValQKTCftResultMessage;
class QKTDialogAttributeList;
class QKTDialogObjContainer;
class QKTINodeAttributes_var;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIPsnNode_var;
class QKTInvokeMethodContainer;

// Declares the counted smart pointer for the interface ahead of the class body. A handle built
// from an object that does not implement the interface is null, so compare it with NULL_var before
// calling through it.
CATDeclareHandler(QKTICommunicationServices, CATBaseUnknown)

class QKTICommunicationServices : public CATBaseUnknown {
  CATDeclareInterface

 public:
  // Declaring the copy constructor below suppresses the implicit default constructor, so derived
  // classes depend on this declaration to construct their base part.
  QKTICommunicationServices();
  QKTICommunicationServices(const QKTICommunicationServices& iOther);
  QKTICommunicationServices& operator=(const QKTICommunicationServices& iOther);
  ~QKTICommunicationServices() override;

  // The operations from here on are pure virtual: a class that leaves one out stays abstract and
  // cannot be instantiated. Adding, removing or reordering them changes the virtual table, so
  // implementers and callers have to be rebuilt together.
  virtual HRESULT Login() = 0;
  virtual HRESULT Logout(unsigned char ibShortTimeOuts) = 0;
  virtual HRESULT GetPdmSessionInformation() = 0;
  // The flag is an unsigned char, not a bool: an int of 256 passed as ibCountOnly is narrowed to 0
  // and reads as false. Pass the result of a comparison rather than a masked bit value. It also
  // stands after the output parameter, unlike the inputs before it.
  virtual HRESULT Query(const QKTDialogObjContainer& iDialogObjContainer,
                        CATIDOMDocument_var* pspIDOMDocumentOnResponse, unsigned char ibCountOnly) = 0;
  virtual HRESULT Expand(const QKTINodeAttributes_var& ispINodeAttributes,
                         const QKTDialogObjContainer& iDialogObjContainer,
                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT MultiExpand(const QKTINodeAttributes_var& ispINodeAttributes,
                              const QKTDialogObjContainer& iDialogObjContainer,
                              CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  // The list holds base-class handles, so the compiler accepts nodes of unrelated types. An
  // implementation has to query each entry for the interface it needs and deal with a null result.
  virtual HRESULT CheckIn(const CATListValCATBaseUnknown_var& iNodes,
                          CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT CheckOut(const CATListValCATBaseUnknown_var& iNodes,
                           CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  // Takes the attributes of one node together with dialog data, where CheckOut takes a bare list
  // of nodes; the two are separate operations, not overloads.
  virtual HRESULT CheckOut2(const QKTINodeAttributes_var& ispINodeAttributes,
                            const QKTDialogObjContainer& iDialogObjContainer,
                            CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT Promote(const CATListValCATBaseUnknown_var& iNodes,
                          CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  // Left and right have the same type, so swapping them compiles and asks for the relation in the
  // opposite direction.
  virtual HRESULT CreateRelation(const CATUnicodeString& iusRelationClass,
                                 const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                                 const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight,
                                 const QKTDialogAttributeList& iRelationAttributes,
                                 CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT CreateItem(const QKTDialogObjContainer& iDialogObjContainer,
                             CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                             const CATIProduct_var& ispIProduct) = 0;
  virtual HRESULT Delete(const CATListValCATBaseUnknown_var& iNodes,
                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  // Overload for a single node, chosen when the first argument is a handle instead of a list. An
  // implementing class that declares just one of the two Delete forms hides the other for calls
  // made through that class.
  virtual HRESULT Delete(const CATBaseUnknown_var& ispNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT UpdateItem(const QKTINodeAttributes_var& ispINodeAttributes,
                             const QKTDialogObjContainer& iDialogObjContainer,
                             CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT SetPdmSessionConfig(const QKTDialogObjContainer& iDialogObjContainer,
                                      CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  // The file nodes come in through a non-const pointer, so the call may change the caller's list,
  // while the texts, relation nodes and matrix infos are read-only. pPsnNodes is a pointer to a
  // const list: it can be read but not altered.
  virtual HRESULT UpdatePdmFileData(CATListValCATBaseUnknown_var* pPdmFileNodes,
                                    const CATListValCATUnicodeString& iPdmFileNodeTexts,
                                    const CATListValCATBaseUnknown_var& AllQktPdmRelNodes,
                                    const CATListValCATUnicodeString& AllTrafoMatrixInfos,
                                    CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                    const CATUnicodeString& iusInformation,
                                    const CATListValCATBaseUnknown_var* pPsnNodes) = 0;
  virtual HRESULT CustomExpand(const QKTINodeAttributes_var& ispINodeAttributes,
                               const QKTDialogObjContainer& iDialogObjContainer,
                               CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT GetFilteredModelsForPartSet(const CATListValCATBaseUnknown_var& iPartNodes,
                                              const QKTDialogObjContainer& iDialogObjContainer,
                                              CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  // The caller supplies the request as finished XML text here, instead of nodes or dialog data.
  // Special characters in values, such as an ampersand, must already be escaped when the text is
  // passed in. The node is passed by address, so the caller's handle can be replaced during the
  // call.
  virtual HRESULT SynchronizePart(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync,
                                  CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT SynchronizeSubParts(const CATUnicodeString& iusRequestXml, QKTIPsnNode_var* pspPsnNodeForSync,
                                      CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  // The node list is passed by non-const pointer and may come back altered; copy it first if the
  // original selection is still needed afterwards. Outcomes are returned through the message list
  // and the transfer text, not through a response document.
  virtual HRESULT DownloadWithClientFileTransceiver(CATListValCATBaseUnknown_var* pPdmObjFileNodesToDownload,
                                                    CATListValQKTCftResultMessage* pCftResultMessages,
                                                    CATUnicodeString* pusTransferText) = 0;
  virtual HRESULT DownloadWithClientFileTransceiver(const CATBaseUnknown_var& ispPdmObjFileNode) = 0;
  // Five lists of the same type stand side by side and their names do not tell them apart. The
  // compiler cannot notice a changed order, so match the positions against the implementation
  // before touching a call.
  virtual HRESULT UploadWithClientFileTransceiver(const CATListValCATUnicodeString& iList1,
                                                  const CATListValCATUnicodeString& iList2,
                                                  const CATListValCATUnicodeString& iList3,
                                                  const CATListValCATUnicodeString& iList4,
                                                  const CATListValCATUnicodeString& iList5,
                                                  CATListValQKTCftResultMessage* pCftResultMessages) = 0;
  virtual HRESULT UploadWithClientFileTransceiver(const QKTIPdmNode_var& ispIPdmNodeOnFileObject,
                                                  const CATUnicodeString& usExMapFilePath) = 0;
  // The last two strings are passed by value, so the implementation works on its own copies. They
  // are adjacent and of one type: exchanging name part and target directory still compiles.
  virtual HRESULT Download(const CATUnicodeString& iusFileName, const CATBaseUnknown_var& ispPdmObjFileNode,
                           const unsigned char& ibUseClientFileTransceiver, CATUnicodeString iusNamePart,
                           CATUnicodeString iusTargetDirectory) = 0;
  virtual HRESULT Upload(const CATUnicodeString& iusFilePath, const CATBaseUnknown_var& ispPdmObjFileNode) = 0;
  virtual HRESULT InitSoapCommunication() = 0;
  virtual HRESULT CreateNewMinorObjects(const CATListValCATBaseUnknown_var& iPdmObjFileNodes,
                                        CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT DeleteNewestFileOfBusinessObject(const CATListValCATBaseUnknown_var& iNodes,
                                                   CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT Revise(const CATListValCATBaseUnknown_var& iNodes,
                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT UpdateSubCmpRels(const QKTIPdmObjNode_var& ispIPdmObjNode,
                                   CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                   const CATUnicodeString& iusCatiaPartNumber) = 0;
  // There is no response document parameter; the non-const container is the one argument through
  // which the call can hand data back besides the HRESULT.
  virtual HRESULT DoInvoke(QKTInvokeMethodContainer* pInvokeMethodContainer) = 0;
  // Takes the same first two arguments as Execute but returns no response document, so a caller
  // has just the HRESULT to go by.
  virtual HRESULT ContextCreateItem(const QKTINodeAttributes_var& ispINodeAttributes,
                                    const QKTDialogObjContainer& iDialogObjContainer) = 0;
  virtual HRESULT Execute(const QKTINodeAttributes_var& ispINodeAttributes,
                          const QKTDialogObjContainer& iDialogObjContainer,
                          CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
};

#endif
