# The test programs compile in unity batches too, like the libraries' modules: the tests of a
# program share the GoogleTest and host headers, which a batch reads once. The names in a test
# source's anonymous namespace are its own within its program, and what several test sources of a
# program share lives in one header of their folder. A source that cannot join a batch gets
# SKIP_UNITY_BUILD_INCLUSION with a comment why.
foreach(t ${QKT_TEST_PROGRAMS} QKTTestSupport_tests)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES UNITY_BUILD ${QKT_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  endif()
endforeach()

# In a batch every source is included into one file, so GCC reads a fixture of a source's
# anonymous namespace as a header's (-Wsubobject-linkage); within its own program it is not.
foreach(t ${QKT_TEST_PROGRAMS} QKTTestSupport_tests)
  if(TARGET ${t} AND QKT_UNITY_BUILD)
    target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
  endif()
endforeach()

# Test sources whose file-local names (fixtures, constants, helpers) are also another test
# source's of the same program: they compile on their own until those names are folded into a
# header of their folder or made distinct.
set(QKT_TEST_UNITY_SKIP
  QKTBase/archivetests/ArchivePackTests.cpp
  QKTBase/psnupdatetests/NonBomRefChildrenTests.cpp
  QKTBase/psnupdatetests/PsnNodeForUpdateInfoTests.cpp
  QKTBase/psnupdatetests/PsnNodeForUpdateTests.cpp
  QKTBase/psnupdatetests/PsnTreeEditsTests.cpp
  QKTBase/syncstatetests/SyncResponseTests.cpp
  QKTBase/syncstatetests/SyncStructureTests.cpp
  QKTBase/syncstatetests/SynchronizePartStateTests.cpp
  QKTBase/synctests/AuxiliaryFileTests.cpp
  QKTBase/synctests/BrokenLinkTests.cpp
  QKTBase/synctests/SyncTreesTests.cpp
  QKTBase/tests/DataContainerTests.cpp
  QKTBase/tests/DocUtilSaveTests.cpp
  QKTBase/tests/DocUtilTests.cpp
  QKTBase/tests/DocUtilWindowTests.cpp
  QKTBase/tests/DocumentFileNameTests.cpp
  QKTBase/tests/ExMapDownloadTests.cpp
  QKTBase/tests/FaultLoopTests.cpp
  QKTBase/tests/LoadManagerItemTests.cpp
  QKTBase/tests/LoadManagerTests.cpp
  QKTBase/tests/NodeAttributeViewTests.cpp
  QKTBase/tests/QKTHashTableUtilTests.cpp
  QKTBase/tests/QKTMessageFactoryTests.cpp
  QKTBase/tests/QktInfoPlacementTests.cpp
  QKTBase/tests/RepTreeFilesTests.cpp
  QKTBase/tests/RepTreeKindsTests.cpp
  QKTBase/tests/SchemaDefLoadedTests.cpp
  QKTBase/tests/SchemaLoadTests.cpp
  QKTBase/tests/SchemaSessionOpsTests.cpp
  QKTBase/tests/TSTRepNodes.cpp
  QKTBase/tests/XmlNavigationTests.cpp
  QKTBase/tests/psntree/PsnTreeMessageTests.cpp
  QKTBase/tests/psntree/PsnTreeNavigationTests.cpp
  QKTBase/tests/psntree/PsnTreeNodeTests.cpp
  QKTBase/tests/psntree/PsnTreePlacementTests.cpp
  QKTCommunication/tests/CommRequestWireTests.cpp
  QKTCommunication/tests/CommTests.cpp
  QKTCommunication/tests/TransferTests.cpp
  QKTModel/producttests/PsnNodeChildrenTests.cpp
  QKTModel/producttests/PsnNodeDocumentTests.cpp
  QKTModel/producttests/PsnNodeInstanceTests.cpp
  QKTModel/producttests/PsnNodeTypeTests.cpp
  QKTModel/repnavtests/RepNavigationTests.cpp
  QKTModel/repnavtests/RepNodeHostExtensionTests.cpp
  QKTModel/tests/QKTPdmNodeTests.cpp
  QKTUI/tests/FormModificationTests.cpp
  QKTUI/tests/FormServicesTests.cpp
  host/ObjectModeler/tests/FeatureModelTests.cpp
  host/ProductStructure/tests/InstanceContextTests.cpp
  host/ProductStructure/tests/ProductTests.cpp
  tools/pdmserver/tests/PdmStatefulTests.cpp
)
if(QKT_UNITY_BUILD)
  list(TRANSFORM QKT_TEST_UNITY_SKIP PREPEND ${CMAKE_SOURCE_DIR}/)
  set(targets)
  foreach(t ${QKT_TEST_PROGRAMS})
    if(TARGET ${t})
      list(APPEND targets ${t})
    endif()
  endforeach()
  set_source_files_properties(${QKT_TEST_UNITY_SKIP} TARGET_DIRECTORY ${targets}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
