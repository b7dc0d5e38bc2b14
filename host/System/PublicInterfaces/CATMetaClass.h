// Class descriptions of the component model: name, identifier, base, kind and late type.
#ifndef CATMetaClass_h
#define CATMetaClass_h

#include <cstdint>
#include <string>

#include "GUID.h"

enum ENUMTypeOfClass {
  Implementation = 0,
  DataExtension = 1,
  CodeExtension = 2,
  TransientExtension = 3,
  CacheExtension = 4,
  ErrorClass = 5,
  Interface = 8
};

class CATMetaClass {
 public:
  // iLateType: for an implementation the late type it defines (its class name when null or
  // "CATNull"); for an extension the late type it extends; ignored for interfaces.
  CATMetaClass(const GUID* iClassId, const char* iClassName, CATMetaClass* iBase,
               CATMetaClass* iSecond, ENUMTypeOfClass iType, const char* iLateType = nullptr);
  CATMetaClass(const CATMetaClass&) = delete;
  CATMetaClass& operator=(const CATMetaClass&) = delete;

  const GUID& GetClassId() const { return m_id; }
  const char* IsA() const { return m_name.c_str(); }
  const char* GetClassName() const { return m_name.c_str(); }
  CATMetaClass* GetMetaObjectOfBaseClass() const { return m_base; }
  ENUMTypeOfClass GetTypeOfClass() const { return m_type; }
  const char* GetLateType() const { return m_lateType.c_str(); }
  // 1 when iName is this class's name or the name of one of its bases.
  int IsAKindOf(const char* iName) const;
  // For an extension: the implementation class of the late type it extends, once that is
  // registered (null otherwise, and for every other kind of class).
  CATMetaClass* IsExtensionOf() const;
  void SetFWname(const char* iName) { m_fw = iName ? iName : ""; }
  const char* GetFWname() const { return m_fw.c_str(); }

  // Used by the extension machinery (CATBaseUnknown): the class's number among the classes of
  // the process (0: beyond the numbered ones), and how an object of the class made in a
  // component's extension room is destroyed (null until the first is).
  uint16_t CATRoomIndex() const { return m_roomIndex; }
  static const CATMetaClass* CATOfRoomIndex(uint16_t iIndex);
  void (*m_roomDestroy)(void*) = nullptr;

 private:
  GUID m_id;
  std::string m_name;
  CATMetaClass* m_base;
  ENUMTypeOfClass m_type;
  std::string m_lateType;
  std::string m_fw;
  uint16_t m_roomIndex = 0;
};

#endif
