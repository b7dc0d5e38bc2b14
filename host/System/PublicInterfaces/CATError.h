// Error objects, failure results and the exception frames of the host.
//
// An error is a reference-counted object with a message id, a catalog, a numeric id and
// message parameters. CATError::GetReturn(2, error, ...) attaches the error to a failure
// HRESULT of its own; CATError::CATGetLastError(hr) finds it again for that value, so an error
// created deep down can be handed up unchanged. CATTry/CATCatch/CATThrow are C++ exceptions
// that carry the error pointer with its most derived class as static type, so CATCatch(QKTError,
// e) catches exactly the QKTError kinds.
//
// Ownership: code that creates an error with new never deletes it. GetReturn and Throw hand the
// creation reference to the process's error pool; CATReleaseErrorPool() (called by the host
// between commands, by test fixtures and at exit) drops those references, so an error lives
// as long as a failure value or a caught exception may still refer to it.
#ifndef CATError_h
#define CATError_h

#include <vector>

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

struct CATErrDsc {
  unsigned int id;
  const char* msgId;
};

class CATError : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATError();
  explicit CATError(unsigned int iId);
  CATError(unsigned int iId, const char* iMsgId, const char* iCatalog);
  CATError(const char* iMsgId, const char* iCatalog);
  CATError(const CATError& iOther);
  CATError& operator=(const CATError& iOther);
  ~CATError() override;

  virtual CATError* CloneSelf() const;
  virtual void GetErrorTable(unsigned int* oCount, const CATErrDsc** oTable) const;
  // Throws this object as a pointer to its own class. Every error class overrides it
  // (CATDeclareErrorClass does).
  [[noreturn]] virtual void ThrowSelf();

  CATError* Self() { return this; }
  CATError* Setup(const char* iFile, int iLine);

  unsigned int GetId() const { return m_id; }
  const char* GetMsgId() const { return m_msgId.c_str(); }
  const char* GetMsgCatalog() const { return m_catalog.c_str(); }
  const char* GetSourceFile() const { return m_file.c_str(); }
  int GetSourceLine() const { return m_line; }

  // Message parameters: a count, then that many pointers to texts.
  void SetNLSParameters(int iCount, const CATUnicodeString* iP1 = nullptr, ...);
  void SetNLSParameters(const std::vector<CATUnicodeString>& iParams) { m_params = iParams; }
  const std::vector<CATUnicodeString>& GetNLSParameters() const { return m_params; }
  // The catalog text of the message id with the parameters filled in; without a catalog text,
  // the message id followed by the parameters.
  CATUnicodeString GetNLSMessage() const;

  // Records the source and throws the error (most derived class as pointer type).
  [[noreturn]] void Throw(const char* iFile, int iLine, void* iReserved = nullptr);

  // Severity 1: success; 0: failure without error; 2: failure with iError attached, which
  // records iFile and iLine as its source when it has none yet.
  static HRESULT GetReturn(int iSeverity, CATError* iError, void* iReserved, const char* iFile, int iLine);
  // The error attached to the failure iRC, or null.
  static CATError* CATGetLastError(HRESULT iRC, void* iReserved = nullptr);
  // Forgets every attached failure value (the host does so between commands).
  static void CATCleanLastError();

 private:
  unsigned int m_id = 0;
  std::string m_msgId;
  std::string m_catalog;
  std::vector<CATUnicodeString> m_params;
  std::string m_file;
  int m_line = 0;
  bool m_pooled = false;
  friend void CATErrorPoolAdopt(CATError*);
};

// Declares the class members of an error class derived from CATError.
#define CATDeclareErrorClass(Class) \
  CATDeclareClass                   \
  [[noreturn]] void ThrowSelf() override { throw this; }

#define CATImplementErrorClass(Class, Base) CATImplementClass(Class, ErrorClass, Base, CATNull)

// An internal error of the host's framework, for failures that have no message of their own.
class CATInternalError : public CATError {
  CATDeclareErrorClass(CATInternalError)
 public:
  CATInternalError(const char* iMsgId, const char* iCatalog) : CATError(iMsgId, iCatalog) {}
  CATInternalError(unsigned int iId, const char* iMsgId, const char* iCatalog) : CATError(iId, iMsgId, iCatalog) {}
  CATInternalError(const CATInternalError&) = default;
  CATError* CloneSelf() const override { return new CATInternalError(*this); }
};

// Hands an error's creation reference to the pool (GetReturn and Throw do it themselves).
void CATErrorPoolAdopt(CATError* iError);
// Drops the pool's references; errors still attached to a failure value stay alive.
void CATReleaseErrorPool();

#define CATTry try
#define CATCatch(Class, var) catch (Class * var)
#define CATCatchOthers catch (...)
#define CATEndTry
#define CATThrow(error) (error)->Throw(__FILE__, __LINE__)
#define CATRethrow throw

#endif
