// The add-in's interfaces: their identifiers, metaclasses and registration.
//
// Loading this library registers every interface in the host's dictionary: each
// CATImplementInterface below constructs a CATFillDictionary at load, which creates the
// interface's metaclass (kind Interface, framework "External") and enters it with its IID.
// The registrations run in the order of this file, which is alphabetical by interface name.
// The interfaces have no operations of their own here: the implementing libraries derive their
// extensions from these classes.

#include "QKTIBndBox.h"
#include "QKTICommunicationServices.h"
#include "QKTIContainerContent.h"
#include "QKTIGlobal.h"
#include "QKTIInfoNode.h"
#include "QKTILinkToPsn.h"
#include "QKTILinkToQkt.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeCont.h"
#include "QKTINodeFactory.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTIPsnNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"

// The special members of an interface only construct or assign its CATBaseUnknown part.
#define QKTImplementInterfaceMembers(Itf)                                               \
  Itf::Itf() : CATBaseUnknown() {}                                                      \
  Itf::Itf(const Itf& iOther) : CATBaseUnknown(iOther) {}                               \
  Itf& Itf::operator=(const Itf& iOther) {                                              \
    CATBaseUnknown::operator=(iOther);                                                  \
    return *this;                                                                       \
  }                                                                                     \
  Itf::~Itf() {}

// QKTIBndBox {13E72540-47B6-472D-B2CD-2760A72C3E20}
const IID IID_QKTIBndBox = {0x13E72540, 0x47B6, 0x472D, {0xB2, 0xCD, 0x27, 0x60, 0xA7, 0x2C, 0x3E, 0x20}};
// The constant above splits its text form: the first three groups are integers, while the last two
// are eight single bytes in written order, so "B2CD-2760A72C3E20" becomes 0xB2, 0xCD, 0x27 and so
// on. The macro then defines four members which the class must already declare. Its constructors
// name CATBaseUnknown in their initialiser lists, which C++ allows only for a direct or virtual
// base, so an interface whose only base is another interface would not compile here.
QKTImplementInterfaceMembers(QKTIBndBox)
CATImplementInterface(QKTIBndBox, CATBaseUnknown)

// QKTICommunicationServices {6870CDCF-F1FA-4604-AD06-BFF137227FF0}
const IID IID_QKTICommunicationServices = {0x6870CDCF, 0xF1FA, 0x4604, {0xAD, 0x06, 0xBF, 0xF1, 0x37, 0x22, 0x7F, 0xF0}};
// The expansion consists of ordinary, non-inline function definitions. It may therefore appear
// once per interface in the whole library, since a second expansion elsewhere would give duplicate
// symbols at link time, and a library that derives an extension needs these constructors from this
// one.
QKTImplementInterfaceMembers(QKTICommunicationServices)
CATImplementInterface(QKTICommunicationServices, CATBaseUnknown)

// QKTIContainerContent {67BBE963-0E59-458F-8A2B-9724F577663E}
const IID IID_QKTIContainerContent = {0x67BBE963, 0x0E59, 0x458F, {0x8A, 0x2B, 0x97, 0x24, 0xF5, 0x77, 0x66, 0x3E}};
// Registration makes the interface known but gives no component an implementation of it. On a
// component without one, a handle cast to this interface yields a null handle, which callers have
// to test before use.
QKTImplementInterfaceMembers(QKTIContainerContent)
CATImplementInterface(QKTIContainerContent, CATBaseUnknown)

// QKTIGlobal {46084933-C554-4FA2-B52A-43931B399D97}
const IID IID_QKTIGlobal = {0x46084933, 0xC554, 0x4FA2, {0xB5, 0x2A, 0x43, 0x93, 0x1B, 0x39, 0x9D, 0x97}};
QKTImplementInterfaceMembers(QKTIGlobal)
CATImplementInterface(QKTIGlobal, CATBaseUnknown)

// QKTIInfoNode {27899932-1E21-47AA-84D0-086639AF0395}
const IID IID_QKTIInfoNode = {0x27899932, 0x1E21, 0x47AA, {0x84, 0xD0, 0x08, 0x66, 0x39, 0xAF, 0x03, 0x95}};
// The fourth group, 84D0, must stay two bytes. Held as a 16-bit integer it would lie in memory as
// D0 84 on a little-endian machine, and the identifier would no longer match its text.
QKTImplementInterfaceMembers(QKTIInfoNode)
CATImplementInterface(QKTIInfoNode, CATBaseUnknown)

// QKTILinkToPsn {935BDEE3-D5CD-4F4F-B0A6-A0C327318879}
const IID IID_QKTILinkToPsn = {0x935BDEE3, 0xD5CD, 0x4F4F, {0xB0, 0xA6, 0xA0, 0xC3, 0x27, 0x31, 0x88, 0x79}};
QKTImplementInterfaceMembers(QKTILinkToPsn)
CATImplementInterface(QKTILinkToPsn, CATBaseUnknown)

// QKTILinkToQkt {B0477F40-DF94-4249-82ED-DB6BB75D5B86}
const IID IID_QKTILinkToQkt = {0xB0477F40, 0xDF94, 0x4249, {0x82, 0xED, 0xDB, 0x6B, 0xB7, 0x5D, 0x5B, 0x86}};
QKTImplementInterfaceMembers(QKTILinkToQkt)
CATImplementInterface(QKTILinkToQkt, CATBaseUnknown)

// QKTINode {7A8FAD03-55E0-4D32-B8F6-D3B7B17FF0F3}
const IID IID_QKTINode = {0x7A8FAD03, 0x55E0, 0x4D32, {0xB8, 0xF6, 0xD3, 0xB7, 0xB1, 0x7F, 0xF0, 0xF3}};
// A const object at namespace scope has internal linkage in C++ unless an extern declaration comes
// before it. The interface's header has to be included above for IID_QKTINode to be visible to
// code in other source files.
QKTImplementInterfaceMembers(QKTINode)
CATImplementInterface(QKTINode, CATBaseUnknown)

// QKTINodeAttributes {3879D2CC-6F3A-449E-B3B2-EA360C7A12DC}
const IID IID_QKTINodeAttributes = {0x3879D2CC, 0x6F3A, 0x449E, {0xB3, 0xB2, 0xEA, 0x36, 0x0C, 0x7A, 0x12, 0xDC}};
// Node containers read a node's key through this interface when they file the node, and
// QKTNodeKeyOf starts from a pointer to it.
QKTImplementInterfaceMembers(QKTINodeAttributes)
CATImplementInterface(QKTINodeAttributes, CATBaseUnknown)

// QKTINodeCont {BE061F97-1D60-47CC-9DC1-852CC451710D}
const IID IID_QKTINodeCont = {0xBE061F97, 0x1D60, 0x47CC, {0x9D, 0xC1, 0x85, 0x2C, 0xC4, 0x51, 0x71, 0x0D}};
QKTImplementInterfaceMembers(QKTINodeCont)
CATImplementInterface(QKTINodeCont, CATBaseUnknown)

// QKTINodeFactory {45FF062E-494A-4B28-956C-5ABEEA5477E8}
const IID IID_QKTINodeFactory = {0x45FF062E, 0x494A, 0x4B28, {0x95, 0x6C, 0x5A, 0xBE, 0xEA, 0x54, 0x77, 0xE8}};
QKTImplementInterfaceMembers(QKTINodeFactory)
CATImplementInterface(QKTINodeFactory, CATBaseUnknown)

// QKTINodeRelations {4B3C6502-2016-4164-B389-21452C96BFBF}
const IID IID_QKTINodeRelations = {0x4B3C6502, 0x2016, 0x4164, {0xB3, 0x89, 0x21, 0x45, 0x2C, 0x96, 0xBF, 0xBF}};
// The identifiers are built from literals alone, so they are filled in before the load-time
// registrations run, whatever the order of the lines.
QKTImplementInterfaceMembers(QKTINodeRelations)
CATImplementInterface(QKTINodeRelations, CATBaseUnknown)

// QKTIPdmNode {2A08CF0C-197B-4B5C-88B5-A15FE8CB4FF1}
const IID IID_QKTIPdmNode = {0x2A08CF0C, 0x197B, 0x4B5C, {0x88, 0xB5, 0xA1, 0x5F, 0xE8, 0xCB, 0x4F, 0xF1}};
QKTImplementInterfaceMembers(QKTIPdmNode)
CATImplementInterface(QKTIPdmNode, CATBaseUnknown)

// QKTIPdmNodeCont {8B1263D3-C259-49DB-B1D9-276A6C62A5F9}
const IID IID_QKTIPdmNodeCont = {0x8B1263D3, 0xC259, 0x49DB, {0xB1, 0xD9, 0x27, 0x6A, 0x6C, 0x62, 0xA5, 0xF9}};
QKTImplementInterfaceMembers(QKTIPdmNodeCont)
CATImplementInterface(QKTIPdmNodeCont, CATBaseUnknown)

// QKTIPdmObjNode {6E557701-4E58-43F1-9244-11A1C5A3BBD2}
const IID IID_QKTIPdmObjNode = {0x6E557701, 0x4E58, 0x43F1, {0x92, 0x44, 0x11, 0xA1, 0xC5, 0xA3, 0xBB, 0xD2}};
// By its C++ base and its registered base this interface stands beside QKTIPdmNode, not below it.
// Getting from one to the other takes a handle cast or QueryInterface, not a pointer conversion.
QKTImplementInterfaceMembers(QKTIPdmObjNode)
CATImplementInterface(QKTIPdmObjNode, CATBaseUnknown)

// QKTIPdmRelNode {88F2A96A-2B94-4C56-BE79-8F7F5D274C84}
const IID IID_QKTIPdmRelNode = {0x88F2A96A, 0x2B94, 0x4C56, {0xBE, 0x79, 0x8F, 0x7F, 0x5D, 0x27, 0x4C, 0x84}};
// The left and right objects of a relation are passed as QKTIPdmObjNode handles, yet a relation
// node need not implement that interface itself, so a cast from relation to object may give null.
QKTImplementInterfaceMembers(QKTIPdmRelNode)
CATImplementInterface(QKTIPdmRelNode, CATBaseUnknown)

// QKTIPsnFrmWindow {68BC01AC-DD0D-48E7-971C-2972FA612CB2}
const IID IID_QKTIPsnFrmWindow = {0x68BC01AC, 0xDD0D, 0x48E7, {0x97, 0x1C, 0x29, 0x72, 0xFA, 0x61, 0x2C, 0xB2}};
QKTImplementInterfaceMembers(QKTIPsnFrmWindow)
CATImplementInterface(QKTIPsnFrmWindow, CATBaseUnknown)

// QKTIPsnNode {CCCF61B2-A817-44C2-BDC0-577C20BBACE9}
const IID IID_QKTIPsnNode = {0xCCCF61B2, 0xA817, 0x44C2, {0xBD, 0xC0, 0x57, 0x7C, 0x20, 0xBB, 0xAC, 0xE9}};
QKTImplementInterfaceMembers(QKTIPsnNode)
CATImplementInterface(QKTIPsnNode, CATBaseUnknown)

// QKTIQktFrmWindow {24D78617-C6FD-4554-AD28-6F88205176DE}
const IID IID_QKTIQktFrmWindow = {0x24D78617, 0xC6FD, 0x4554, {0xAD, 0x28, 0x6F, 0x88, 0x20, 0x51, 0x76, 0xDE}};
QKTImplementInterfaceMembers(QKTIQktFrmWindow)
CATImplementInterface(QKTIQktFrmWindow, CATBaseUnknown)

// QKTIRepNode {CB3829C5-F40C-4FED-B350-2B3866EAD1C2}
const IID IID_QKTIRepNode = {0xCB3829C5, 0xF40C, 0x4FED, {0xB3, 0x50, 0x2B, 0x38, 0x66, 0xEA, 0xD1, 0xC2}};
QKTImplementInterfaceMembers(QKTIRepNode)
CATImplementInterface(QKTIRepNode, CATBaseUnknown)

// QKTIRepNodeCont {2582DBC7-6CAA-401E-9C9B-E7A9E382E7CD}
const IID IID_QKTIRepNodeCont = {0x2582DBC7, 0x6CAA, 0x401E, {0x9C, 0x9B, 0xE7, 0xA9, 0xE3, 0x82, 0xE7, 0xCD}};
// This registration runs last, so a static object defined further up in this file could not yet
// find QKTIRepNodeCont in the dictionary. A changed identifier has to be changed in the test table
// as well, which repeats it as text.
QKTImplementInterfaceMembers(QKTIRepNodeCont)
CATImplementInterface(QKTIRepNodeCont, CATBaseUnknown)
