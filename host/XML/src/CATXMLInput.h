// An input source that holds an XML text in memory.
#ifndef CATXMLInput_h
#define CATXMLInput_h

#include <string>

#include "CATISAXInputSource.h"

class CATXMLMemoryInput : public CATISAXInputSource {
  CATDeclareClass
 public:
  CATXMLMemoryInput() = default;
  CATXMLMemoryInput(std::string iData, std::string iName) : m_data(std::move(iData)), m_name(std::move(iName)) {}
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override;
  HRESULT GetSystemId(CATUnicodeString& oSystemId) override {
    oSystemId = CATUnicodeString(m_name);
    return S_OK;
  }
  const std::string& Data() const { return m_data; }
  const std::string& Name() const { return m_name; }
  // The memory input behind a handle, or null.
  static CATXMLMemoryInput* From(const CATISAXInputSource_var& iSource);

 private:
  std::string m_data;
  std::string m_name;
};

#endif
