# Helpers that make one library per source folder and one test program per test
# folder, so that adding a source or test file needs no edit of a CMake file.

# orvex_library(<name> <folder> DEPS <targets...>)
# Every .cpp directly inside <folder> belongs to the library, and every .qrc
# (compiled by AUTORCC). In a static library a resource collection must be
# registered by its user with Q_INIT_RESOURCE(<file stem>) before first use. Headers are included
# as "core/…", "engine/…" and so on, from src/.
function(orvex_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  # Qt resource collections (pictures, texts) built into the library.
  file(GLOB qrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs} ${qrcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# orvex_test_folder(<name> <folder> DEPS <targets...>)
# One GoogleTest program from every .cpp in <folder>; each test becomes a CTest
# test. Tests find their fixtures through ORVEX_TEST_DATA (tests/data) and the
# shipped files through ORVEX_SOURCE_DIR.
function(orvex_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    ORVEX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    ORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVEX_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
