# Precompiled headers: one for each add-in library. The test programs have none: they compile
# alike in both builds, and the sanitizer build takes their objects from ccache.
# A precompiled header that does not fit a target's flags is reported (-Winvalid-pch, an error
# with warnings as errors), so a mismatch never passes unnoticed as a slow build.
if(NOT QKT_PCH)
  return()
endif()

# The host's headers that the add-in's sources include most, with the standard headers under
# them, for each add-in library (their NAME_EXPORTS symbols differ, so each makes its own).
set(QKT_ADDIN_PCH_HEADERS
  <string> <vector> <memory> <map>
  <CATBaseUnknown.h> <CATUnicodeString.h> <CATListOfCATUnicodeString.h> <CATListOfCATBaseUnknown.h>
  <CATError.h> <CATIDOMDocument.h> <CATIDOMElement.h> <CATIDOMNodeList.h> <CATIProduct.h>
  <CATDocument.h> <CATMsgCatalog.h> <CATFrmWindow.h> <CATFrmEditor.h>)
# A library's modules compile with the same flags: the first makes the header, the others reuse it.
foreach(lib QKTBaseLib QKTModelLib QKTCommunicationLib)
  get_target_property(modules ${lib} QKT_OBJECT_LIBRARIES)
  list(POP_FRONT modules first)
  target_precompile_headers(${first} PRIVATE ${QKT_ADDIN_PCH_HEADERS})
  foreach(m ${modules})
    target_precompile_headers(${m} REUSE_FROM ${first})
  endforeach()
endforeach()
