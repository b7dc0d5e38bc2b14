// Test doubles of the session index's tests and benchmark: PDM object and relation nodes
// (QKTIPdmNode, QKTIPdmObjNode or QKTIPdmRelNode, QKTINodeAttributes with their key) and a PDM
// graph (QKTIPdmNodeCont::GetPdmNodeByKey over the nodes a test puts into it), and the access
// to the index's private registering steps and tables.
#ifndef TSTLoadManagerDoubles_h
#define TSTLoadManagerDoubles_h

#include <unordered_map>
#include <optional>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "QKTHashTableUtil.h"
#include "QKTLoadManager.h"
#include "TSTInterfaceStubs.h"

// A PDM node of the double: an object node or a relation node with a key.
class TSTLmNode : public CATBaseUnknown {
 public:
  std::string m_Key;
};
class TSTLmObjNode : public TSTLmNode {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create(const std::string& iKey);
};
class TSTLmRelNode : public TSTLmNode {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create(const std::string& iKey);
};

// The PDM graph of the double: the nodes of s_Nodes, by key.
class TSTLmGraph : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create();
  static std::unordered_map<std::string, CATBaseUnknown_var> s_Nodes;
};

// The private steps and tables of the index, for the tests and the benchmark.
class QKTLoadManagerTestAccess {
 public:
  enum Kind { PartNumberToPart = 0, PdmObjNameToFile = 1, PdmObjNameToPart = 2, PartNumberToFile = 3 };

  static HRESULT Update(QKTLoadManager& lm, Kind k, const CATUnicodeString& t, const CATUnicodeString& key) {
    return lm.UpdateLink(static_cast<QKTLoadManager::LinkKind>(k), t, key);
  }
  static HRESULT Remove(QKTLoadManager& lm, Kind k, const CATUnicodeString& t) {
    return lm.RemoveLink(static_cast<QKTLoadManager::LinkKind>(k), t, 1);
  }
  static HRESULT UpdateInstance(QKTLoadManager& lm, const CATUnicodeString& info, const CATUnicodeString& key) {
    return lm.UpdateInstanceInfoToRelLink(info, key);
  }
  static HRESULT RemoveInstance(QKTLoadManager& lm, const CATUnicodeString& info) {
    return lm.RemoveInstanceInfoToRelLink(info, 1);
  }
  static HRESULT RemoveAllLinks(QKTLoadManager& lm, const CATUnicodeString& key, const CATUnicodeString& newKey) {
    return lm.RemoveAllLinksToPdmKey(key, newKey);
  }
  static HRESULT SetRef(QKTLoadManager& lm, const CATUnicodeString& pn, const CATUnicodeString& name,
                        const CATUnicodeString& value, unsigned char persistent) {
    return lm.SetPsnNodeRefAttr(pn, name, value, persistent);
  }
  static HRESULT GetRef(QKTLoadManager& lm, const CATUnicodeString& pn, const CATUnicodeString& name,
                        CATUnicodeString* value, unsigned char persistent) {
    return lm.GetPsnNodeRefAttr(pn, name, value, persistent);
  }
  static HRESULT SetFile(QKTLoadManager& lm, const CATUnicodeString& file, const CATUnicodeString& name,
                         const CATUnicodeString& value, unsigned char persistent) {
    return lm.SetFileNameAttr(file, name, value, persistent);
  }
  static HRESULT GetFile(QKTLoadManager& lm, const CATUnicodeString& file, const CATUnicodeString& name,
                         CATUnicodeString* value, unsigned char persistent) {
    return lm.GetFileNameAttr(file, name, value, persistent);
  }
  static HRESULT SetPdmKeyAttr(QKTLoadManager& lm, const CATUnicodeString& key, const CATUnicodeString& name,
                               const CATUnicodeString& value) {
    return lm.SetPdmKeyAttr(key, name, value);
  }
  static HRESULT RemovePdmKeyAttr(QKTLoadManager& lm, const CATUnicodeString& key, const CATUnicodeString& name) {
    return lm.RemovePdmKeyAttr(key, name);
  }
  static HRESULT RemovePdmKeyAttrNvSetPtr(QKTLoadManager& lm, const CATUnicodeString& key) {
    return lm.RemovePdmKeyAttrNvSetPtr(key);
  }

  // The PDM key a text links to, or none.
  static std::optional<std::string> LinkOf(QKTLoadManager& lm, Kind k, const std::string& text) {
    return LinkedKey(lm, static_cast<int>(k), text);
  }
  static std::optional<std::string> InstanceLinkOf(QKTLoadManager& lm, const std::string& info) {
    return LinkedKey(lm, QKTLoadManager::kInstanceLinks, info);
  }
  // A name's value in a PDM key's set, or none.
  static std::optional<std::string> PdmKeyAttr(QKTLoadManager& lm, const std::string& key, const std::string& name) {
    CATUnicodeString v;
    if (name.empty() || !lm.PdmKeySetValue(key.c_str(), name.c_str(), &v)) return std::nullopt;
    return v.StdString();
  }
  static bool HasPdmKeySet(QKTLoadManager& lm, const std::string& key) {
    return lm.PdmKeySetValue(key.c_str(), CATUnicodeString(), nullptr);
  }
  // The instance infos listed under a relation key, or none when the key has no entry.
  static std::optional<std::vector<std::string>> InstanceInfosOf(QKTLoadManager& lm, const std::string& key) {
    CATListValCATUnicodeString infos;
    if (FAILED(lm.GetInstanceInfosOfKey(key.c_str(), &infos))) return std::nullopt;
    std::vector<std::string> out;
    for (int i = 1; i <= infos.Size(); ++i) out.push_back(infos[i].StdString());
    return out;
  }
  // The keys listed for a part number being loaded, or none.
  static std::optional<std::vector<std::string>> LinksSetOf(QKTLoadManager& lm, const std::string& pn) {
    CATListValCATUnicodeString keys;
    if (!lm.RootListKeys(pn.c_str(), &keys)) return std::nullopt;
    std::vector<std::string> out;
    for (int i = 1; i <= keys.Size(); ++i) out.push_back(keys[i].StdString());
    return out;
  }
  static int LinkCount(QKTLoadManager& lm, Kind k) { return lm.LinkCount(static_cast<int>(k)); }

 private:
  static std::optional<std::string> LinkedKey(QKTLoadManager& lm, int table, const std::string& text) {
    CATUnicodeString key;
    if (!lm.LinkedKey(table, text.c_str(), &key)) return std::nullopt;
    return key.StdString();
  }
};

#endif
