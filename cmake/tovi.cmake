# Helpers shared by every subsystem's build file.

# The subsystem folders, lower layers first; a folder's library may only depend on the ones before it.
# src/, tests/ and bench/ mirror each other: each adds those of its folders that have a build file.
set(TOVI_SUBSYSTEMS
  platform        # our stand-in for the operating system
  lib             # engine base
  lib/archive     # archive layer
  lib/xml         # XML reader
  lib/sqlite      # SQLite wrapper
  textscript      # script engine
  dxdraw/raster   # pixel kernels
  dxdraw          # display and drawing
  sound           # sound engine
  script          # game application
)

macro(tovi_add_subsystem_folders)
  foreach(dir IN LISTS TOVI_SUBSYSTEMS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()

#
# tovi_library(NAME [DEPS lib...] [PKG pkg-config-module...])
#   A static library from the *.cpp files of the calling folder (not its subfolders).
#   Headers are included by their path under src/, e.g. #include "lib/error.h".
function(tovi_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PKG;SYSTEM_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  foreach(pkg IN LISTS ARG_PKG)
    string(MAKE_C_IDENTIFIER "PKG_${pkg}" var)
    pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${name} PUBLIC PkgConfig::${var})
  endforeach()
endfunction()

# tovi_test(NAME LABEL label [DEPS lib...])
#   One GoogleTest executable from the *.cpp files of the calling folder, registered with CTest
#   under the given label, so that `ctest -L label` runs one subsystem.
function(tovi_test name)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TOVI_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# tovi_benchmark(NAME [DEPS lib...])
#   One Google Benchmark program from the *.cpp files of the calling folder.
function(tovi_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
endfunction()
