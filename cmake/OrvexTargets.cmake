# Helpers that make one library per source folder and one test program per test
# folder, so that adding a source or test file needs no edit of a CMake file.

# orvex_library(<name> <folder> [PARTS <subfolders...>] DEPS <targets...>)
# Every .cpp directly inside <folder> and directly inside each of its PARTS
# (subfolders that group the folder's modules) belongs to the library, and
# every .qrc (compiled by AUTORCC). In a static library a resource collection
# must be registered by its user with Q_INIT_RESOURCE(<file stem>) before first
# use. Headers are included as "core/text/cp932.h", "engine/…" and so on,
# from src/.
function(orvex_library name dir)
  cmake_parse_arguments(ARG "" "" "PARTS;DEPS" ${ARGN})
  set(folders ${dir})
  foreach(part ${ARG_PARTS})
    list(APPEND folders ${dir}/${part})
  endforeach()
  set(srcs)
  set(hdrs)
  set(qrcs)
  foreach(folder ${folders})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB h CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    # Qt resource collections (pictures, texts) built into the library.
    file(GLOB q CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
    list(APPEND srcs ${s})
    list(APPEND hdrs ${h})
    list(APPEND qrcs ${q})
    set_property(GLOBAL APPEND PROPERTY ORVEX_SOURCE_FOLDERS ${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs} ${hdrs} ${qrcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# orvex_test_folder(<name> <folder> [PARTS <subfolders...>] DEPS <targets...>)
# One GoogleTest program from every .cpp in <folder> and in its PARTS; each
# test becomes a CTest test. Tests find their fixtures through ORVEX_TEST_DATA
# (tests/data) and the shipped files through ORVEX_SOURCE_DIR.
function(orvex_test_folder name dir)
  cmake_parse_arguments(ARG "" "" "PARTS;DEPS" ${ARGN})
  set(srcs)
  foreach(folder ${dir} ${ARG_PARTS})
    if(NOT folder STREQUAL dir)
      set(folder ${dir}/${folder})
    endif()
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND srcs ${s})
    set_property(GLOBAL APPEND PROPERTY ORVEX_TEST_FOLDERS ${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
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

# orvex_leave_out(<folders...>)
# Source or test folders that this configuration does not build (the windows
# and their tests without ORVEX_GUI). The folder checks below accept their
# files; every other folder still needs its library or test program.
function(orvex_leave_out)
  foreach(folder ${ARGN})
    set_property(GLOBAL APPEND PROPERTY ORVEX_LEFT_OUT_FOLDERS ${CMAKE_SOURCE_DIR}/${folder})
  endforeach()
endfunction()

# orvex_check_source_folders()
# Every source file under src/ lies in a folder that some orvex_library takes
# (or that orvex_leave_out names): a new subfolder that no library lists would
# otherwise be left out silently.
function(orvex_check_source_folders)
  get_property(known GLOBAL PROPERTY ORVEX_SOURCE_FOLDERS)
  get_property(left_out GLOBAL PROPERTY ORVEX_LEFT_OUT_FOLDERS)
  list(APPEND known ${left_out})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  foreach(f ${files})
    get_filename_component(d ${f} DIRECTORY)
    if(NOT d IN_LIST known)
      message(FATAL_ERROR "${f} lies in a folder that no library takes (cmake/OrvexTargets.cmake, PARTS)")
    endif()
  endforeach()
endfunction()

# orvex_check_test_folders()
# The same for the test programs: every *_test.cpp under tests/ is built
# (or lies in a folder that orvex_leave_out names).
function(orvex_check_test_folders)
  get_property(known GLOBAL PROPERTY ORVEX_TEST_FOLDERS)
  get_property(left_out GLOBAL PROPERTY ORVEX_LEFT_OUT_FOLDERS)
  list(APPEND known ${left_out})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  foreach(f ${files})
    get_filename_component(d ${f} DIRECTORY)
    if(NOT d IN_LIST known)
      message(FATAL_ERROR "${f} lies in a folder that no test program takes (tests/CMakeLists.txt, PARTS)")
    endif()
  endforeach()
endfunction()

# orvex_check_no_qt(<targets...>)
# Fails the configuration when one of the targets links Qt, directly or
# through any library it links: a Qt target, or a Qt library by file path or
# -l flag. Call it deferred to the end of the configuration, so that links
# made in CMake files read later are seen too. What really reaches the link
# line is checked by CTest (NoQtLink.*, tests/CMakeLists.txt).
function(orvex_check_no_qt)
  foreach(top ${ARGN})
    set(queue ${top})
    set(seen)
    while(queue)
      list(POP_FRONT queue t)
      if(t MATCHES "^\\$<LINK_ONLY:(.*)>$")
        set(t ${CMAKE_MATCH_1})
      endif()
      if(t IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${t})
      if(t MATCHES "Qt[0-9]*::" OR t MATCHES "(^|/|^-l)(lib)?Qt[0-9]*[A-Za-z]*(\\.|$)")
        message(FATAL_ERROR "${top} links ${t}: it must never link Qt")
      endif()
      if(TARGET ${t})
        get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
        if(libs)
          list(APPEND queue ${libs})
        endif()
        get_target_property(type ${t} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
          get_target_property(libs ${t} LINK_LIBRARIES)
          if(libs)
            list(APPEND queue ${libs})
          endif()
        endif()
      endif()
    endwhile()
  endforeach()
endfunction()
