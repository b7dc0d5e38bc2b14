// Service description of the PDM web service, read by soapcpp2 at build time.
//
// soapcpp2 generates from this file the serializers, the client call stubs, the server
// skeleton and the WSDL of the service (see CMakeLists.txt); nothing it generates is kept in
// the source tree. The service is SOAP 1.1, document/literal, with an empty SOAPAction:
// every operation sends one request element "ns1:<operation>" as the only child of the Body
// and gets back one element "ns1:<operation>Response" holding one return text. The PDM
// requests and answers are XML documents of their own that travel as text inside the parts.
//
// The namespace prefixes are declared in the order the envelope declares them. "ns4" is the
// namespace of the session header of the Apache Axis engine the service runs on, "ns6" our
// own for the client identification, "ns5" the one of the data record of file attachments,
// "ns3" names the binding (it qualifies nothing on the wire) and "ns1" the service.
//
// Parts are optional (minOccurs 0): a null part writes no element, an empty one writes an
// element without content. Texts are char* and carry UTF-8 (the contexts run in the runtime's
// UTF-8 string mode).

//gsoap ns4 schema namespace: http://xml.apache.org/axis/session
//gsoap ns6 schema namespace: urn:qkt:vantrell:client
//gsoap ns5 schema namespace: urn:dime
//gsoap ns3 schema namespace: Vantrell_ServiceSoapBinding
//gsoap ns1 schema namespace: service:Vantrell
//gsoap ns1 schema form: unqualified

//gsoap ns3 service name: VantrellService
//gsoap ns3 service type: Vantrell
//gsoap ns3 service port: http://localhost:8080/ZORTA/services/VantrellService
//gsoap ns3 service namespace: Vantrell_ServiceSoapBinding
//gsoap ns3 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns3 service style: document
//gsoap ns3 service encoding: literal

/// The SOAP header of every request and answer: the server session and the client id. Both
/// entries are plain text elements without mustUnderstand.
struct SOAP_ENV__Header
{
  char *ns4__sessionID 0;  ///< "ns4:sessionID": empty in the login request, then the session
  char *ns6__ClientID 0;   ///< "ns6:ClientID"
};

/// "ns5:Data": the bytes of an uploaded file. With id or type set (an empty text counts) the
/// bytes travel as a DIME attachment referenced by "href"; otherwise inline as base64.
class ns5__Data
{ public:
  unsigned char *__ptr;    ///< the bytes, or the handle the DIME stream callbacks read from
  int __size;              ///< number of bytes; 0 with a streamed attachment: not known ahead
  char *id;                ///< attachment id, or null for a generated one
  char *type;              ///< media type of the attachment
  char *options;           ///< DIME options
  struct soap *soap;
};

/// "ns1:invoke" and "ns1:invokeResponse"
class _ns1__invoke
{ public:
  char *system 0;
  char *functionName 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__invokeResponse
{ public:
  char *invokeReturn 0;
  struct soap *soap;
};

/// "ns1:query" and "ns1:queryResponse"
class _ns1__query
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__queryResponse
{ public:
  char *queryReturn 0;
  struct soap *soap;
};

/// "ns1:expand" and "ns1:expandResponse"
class _ns1__expand
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__expandResponse
{ public:
  char *expandReturn 0;
  struct soap *soap;
};

/// "ns1:answerDialogDP" and "ns1:answerDialogDPResponse"
class _ns1__answerDialogDP
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__answerDialogDPResponse
{ public:
  char *answerDialogDPReturn 0;
  struct soap *soap;
};

/// "ns1:checkIn" and "ns1:checkInResponse"
class _ns1__checkIn
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__checkInResponse
{ public:
  char *checkInReturn 0;
  struct soap *soap;
};

/// "ns1:checkOut" and "ns1:checkOutResponse"
class _ns1__checkOut
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__checkOutResponse
{ public:
  char *checkOutReturn 0;
  struct soap *soap;
};

/// "ns1:createItem" and "ns1:createItemResponse"
class _ns1__createItem
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__createItemResponse
{ public:
  char *createItemReturn 0;
  struct soap *soap;
};

/// "ns1:createItemDP" and "ns1:createItemDPResponse"
class _ns1__createItemDP
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__createItemDPResponse
{ public:
  char *createItemDPReturn 0;
  struct soap *soap;
};

/// "ns1:download" and "ns1:downloadResponse"
class _ns1__download
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__downloadResponse
{ public:
  char *downloadReturn 0;
  struct soap *soap;
};

/// "ns1:dynamicInvoke" and "ns1:dynamicInvokeResponse"
class _ns1__dynamicInvoke
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__dynamicInvokeResponse
{ public:
  char *dynamicInvokeReturn 0;
  struct soap *soap;
};

/// "ns1:getFilteredModelsForPartSet" and "ns1:getFilteredModelsForPartSetResponse"
class _ns1__getFilteredModelsForPartSet
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__getFilteredModelsForPartSetResponse
{ public:
  char *getFilteredModelsForPartSetReturn 0;
  struct soap *soap;
};

/// "ns1:login" and "ns1:loginResponse"
class _ns1__login
{ public:
  char *system 0;
  char *user 0;
  char *password 0;
  char *arguments 0;
  char *languageID 0;
  struct soap *soap;
};
class _ns1__loginResponse
{ public:
  char *loginReturn 0;
  struct soap *soap;
};

/// "ns1:logout" and "ns1:logoutResponse"
class _ns1__logout
{ public:
  char *system 0;
  struct soap *soap;
};
class _ns1__logoutResponse
{ public:
  char *logoutReturn 0;
  struct soap *soap;
};

/// "ns1:multiExpand" and "ns1:multiExpandResponse"
class _ns1__multiExpand
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__multiExpandResponse
{ public:
  char *multiExpandReturn 0;
  struct soap *soap;
};

/// "ns1:synchronizePart" and "ns1:synchronizePartResponse"
class _ns1__synchronizePart
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__synchronizePartResponse
{ public:
  char *synchronizePartReturn 0;
  struct soap *soap;
};

/// "ns1:synchronizeSubPart" and "ns1:synchronizeSubPartResponse"
class _ns1__synchronizeSubPart
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__synchronizeSubPartResponse
{ public:
  char *synchronizeSubPartReturn 0;
  struct soap *soap;
};

/// "ns1:updateItem" and "ns1:updateItemResponse"
class _ns1__updateItem
{ public:
  char *system 0;
  char *request 0;
  struct soap *soap;
};
class _ns1__updateItemResponse
{ public:
  char *updateItemReturn 0;
  struct soap *soap;
};

/// "ns1:upload" and "ns1:uploadResponse"
class _ns1__upload
{ public:
  char *system 0;
  char *request 0;
  ns5__Data *uploadData 0;
  struct soap *soap;
};
class _ns1__uploadResponse
{ public:
  char *uploadReturn 0;
  struct soap *soap;
};

/// "ns1:uploadAndRegister" and "ns1:uploadAndRegisterResponse"
class _ns1__uploadAndRegister
{ public:
  char *system 0;
  char *request 0;
  ns5__Data *uploadAndRegisterData 0;
  struct soap *soap;
};
class _ns1__uploadAndRegisterResponse
{ public:
  char *uploadAndRegisterReturn 0;
  struct soap *soap;
};

// The operations, in the order of the service's port type.

//gsoap ns3 service method-style: invoke document
//gsoap ns3 service method-encoding: invoke literal
//gsoap ns3 service method-action: invoke ""
//gsoap ns3 service method-header-part: invoke ns4__sessionID
//gsoap ns3 service method-header-part: invoke ns6__ClientID
int __ns3__invoke(_ns1__invoke *ns1__invoke, _ns1__invokeResponse *ns1__invokeResponse);

//gsoap ns3 service method-style: query document
//gsoap ns3 service method-encoding: query literal
//gsoap ns3 service method-action: query ""
//gsoap ns3 service method-header-part: query ns4__sessionID
//gsoap ns3 service method-header-part: query ns6__ClientID
int __ns3__query(_ns1__query *ns1__query, _ns1__queryResponse *ns1__queryResponse);

//gsoap ns3 service method-style: expand document
//gsoap ns3 service method-encoding: expand literal
//gsoap ns3 service method-action: expand ""
//gsoap ns3 service method-header-part: expand ns4__sessionID
//gsoap ns3 service method-header-part: expand ns6__ClientID
int __ns3__expand(_ns1__expand *ns1__expand, _ns1__expandResponse *ns1__expandResponse);

//gsoap ns3 service method-style: answerDialogDP document
//gsoap ns3 service method-encoding: answerDialogDP literal
//gsoap ns3 service method-action: answerDialogDP ""
//gsoap ns3 service method-header-part: answerDialogDP ns4__sessionID
//gsoap ns3 service method-header-part: answerDialogDP ns6__ClientID
int __ns3__answerDialogDP(_ns1__answerDialogDP *ns1__answerDialogDP, _ns1__answerDialogDPResponse *ns1__answerDialogDPResponse);

//gsoap ns3 service method-style: checkIn document
//gsoap ns3 service method-encoding: checkIn literal
//gsoap ns3 service method-action: checkIn ""
//gsoap ns3 service method-header-part: checkIn ns4__sessionID
//gsoap ns3 service method-header-part: checkIn ns6__ClientID
int __ns3__checkIn(_ns1__checkIn *ns1__checkIn, _ns1__checkInResponse *ns1__checkInResponse);

//gsoap ns3 service method-style: checkOut document
//gsoap ns3 service method-encoding: checkOut literal
//gsoap ns3 service method-action: checkOut ""
//gsoap ns3 service method-header-part: checkOut ns4__sessionID
//gsoap ns3 service method-header-part: checkOut ns6__ClientID
int __ns3__checkOut(_ns1__checkOut *ns1__checkOut, _ns1__checkOutResponse *ns1__checkOutResponse);

//gsoap ns3 service method-style: createItem document
//gsoap ns3 service method-encoding: createItem literal
//gsoap ns3 service method-action: createItem ""
//gsoap ns3 service method-header-part: createItem ns4__sessionID
//gsoap ns3 service method-header-part: createItem ns6__ClientID
int __ns3__createItem(_ns1__createItem *ns1__createItem, _ns1__createItemResponse *ns1__createItemResponse);

//gsoap ns3 service method-style: createItemDP document
//gsoap ns3 service method-encoding: createItemDP literal
//gsoap ns3 service method-action: createItemDP ""
//gsoap ns3 service method-header-part: createItemDP ns4__sessionID
//gsoap ns3 service method-header-part: createItemDP ns6__ClientID
int __ns3__createItemDP(_ns1__createItemDP *ns1__createItemDP, _ns1__createItemDPResponse *ns1__createItemDPResponse);

//gsoap ns3 service method-style: download document
//gsoap ns3 service method-encoding: download literal
//gsoap ns3 service method-action: download ""
//gsoap ns3 service method-header-part: download ns4__sessionID
//gsoap ns3 service method-header-part: download ns6__ClientID
int __ns3__download(_ns1__download *ns1__download, _ns1__downloadResponse *ns1__downloadResponse);

//gsoap ns3 service method-style: dynamicInvoke document
//gsoap ns3 service method-encoding: dynamicInvoke literal
//gsoap ns3 service method-action: dynamicInvoke ""
//gsoap ns3 service method-header-part: dynamicInvoke ns4__sessionID
//gsoap ns3 service method-header-part: dynamicInvoke ns6__ClientID
int __ns3__dynamicInvoke(_ns1__dynamicInvoke *ns1__dynamicInvoke, _ns1__dynamicInvokeResponse *ns1__dynamicInvokeResponse);

//gsoap ns3 service method-style: getFilteredModelsForPartSet document
//gsoap ns3 service method-encoding: getFilteredModelsForPartSet literal
//gsoap ns3 service method-action: getFilteredModelsForPartSet ""
//gsoap ns3 service method-header-part: getFilteredModelsForPartSet ns4__sessionID
//gsoap ns3 service method-header-part: getFilteredModelsForPartSet ns6__ClientID
int __ns3__getFilteredModelsForPartSet(_ns1__getFilteredModelsForPartSet *ns1__getFilteredModelsForPartSet, _ns1__getFilteredModelsForPartSetResponse *ns1__getFilteredModelsForPartSetResponse);

//gsoap ns3 service method-style: login document
//gsoap ns3 service method-encoding: login literal
//gsoap ns3 service method-action: login ""
//gsoap ns3 service method-header-part: login ns4__sessionID
//gsoap ns3 service method-header-part: login ns6__ClientID
int __ns3__login(_ns1__login *ns1__login, _ns1__loginResponse *ns1__loginResponse);

//gsoap ns3 service method-style: logout document
//gsoap ns3 service method-encoding: logout literal
//gsoap ns3 service method-action: logout ""
//gsoap ns3 service method-header-part: logout ns4__sessionID
//gsoap ns3 service method-header-part: logout ns6__ClientID
int __ns3__logout(_ns1__logout *ns1__logout, _ns1__logoutResponse *ns1__logoutResponse);

//gsoap ns3 service method-style: multiExpand document
//gsoap ns3 service method-encoding: multiExpand literal
//gsoap ns3 service method-action: multiExpand ""
//gsoap ns3 service method-header-part: multiExpand ns4__sessionID
//gsoap ns3 service method-header-part: multiExpand ns6__ClientID
int __ns3__multiExpand(_ns1__multiExpand *ns1__multiExpand, _ns1__multiExpandResponse *ns1__multiExpandResponse);

//gsoap ns3 service method-style: synchronizePart document
//gsoap ns3 service method-encoding: synchronizePart literal
//gsoap ns3 service method-action: synchronizePart ""
//gsoap ns3 service method-header-part: synchronizePart ns4__sessionID
//gsoap ns3 service method-header-part: synchronizePart ns6__ClientID
int __ns3__synchronizePart(_ns1__synchronizePart *ns1__synchronizePart, _ns1__synchronizePartResponse *ns1__synchronizePartResponse);

//gsoap ns3 service method-style: synchronizeSubPart document
//gsoap ns3 service method-encoding: synchronizeSubPart literal
//gsoap ns3 service method-action: synchronizeSubPart ""
//gsoap ns3 service method-header-part: synchronizeSubPart ns4__sessionID
//gsoap ns3 service method-header-part: synchronizeSubPart ns6__ClientID
int __ns3__synchronizeSubPart(_ns1__synchronizeSubPart *ns1__synchronizeSubPart, _ns1__synchronizeSubPartResponse *ns1__synchronizeSubPartResponse);

//gsoap ns3 service method-style: updateItem document
//gsoap ns3 service method-encoding: updateItem literal
//gsoap ns3 service method-action: updateItem ""
//gsoap ns3 service method-header-part: updateItem ns4__sessionID
//gsoap ns3 service method-header-part: updateItem ns6__ClientID
int __ns3__updateItem(_ns1__updateItem *ns1__updateItem, _ns1__updateItemResponse *ns1__updateItemResponse);

//gsoap ns3 service method-style: upload document
//gsoap ns3 service method-encoding: upload literal
//gsoap ns3 service method-action: upload ""
//gsoap ns3 service method-header-part: upload ns4__sessionID
//gsoap ns3 service method-header-part: upload ns6__ClientID
int __ns3__upload(_ns1__upload *ns1__upload, _ns1__uploadResponse *ns1__uploadResponse);

//gsoap ns3 service method-style: uploadAndRegister document
//gsoap ns3 service method-encoding: uploadAndRegister literal
//gsoap ns3 service method-action: uploadAndRegister ""
//gsoap ns3 service method-header-part: uploadAndRegister ns4__sessionID
//gsoap ns3 service method-header-part: uploadAndRegister ns6__ClientID
int __ns3__uploadAndRegister(_ns1__uploadAndRegister *ns1__uploadAndRegister, _ns1__uploadAndRegisterResponse *ns1__uploadAndRegisterResponse);
