// Basic scalar types, results and flags of the host.
#ifndef CATDataType_h
#define CATDataType_h

#include <cstdint>

typedef int HRESULT;          // 32 bits; negative means failure
typedef unsigned int ULONG;
typedef int CATBoolean;
typedef unsigned char CATUChar;
typedef long long CATLONG64;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

#define S_OK ((HRESULT)0x00000000)
// Also counts as success: SUCCEEDED(S_FALSE) is true because 1 >= 0, so only a comparison with
// S_OK tells the two apart.
#define S_FALSE ((HRESULT)0x00000001)
// The cast makes the unsigned literal negative (0x80004005 becomes -2147467259), which FAILED
// relies on.
#define E_FAIL ((HRESULT)0x80004005)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_ABORT ((HRESULT)0x80004004)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_ACCESSDENIED ((HRESULT)0x80070005)

// Not for a CATBoolean: FALSE is 0 and would pass as success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#endif
