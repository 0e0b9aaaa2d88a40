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
  run             # the run around the game, beside the program's entry
)

macro(tovi_add_subsystem_folders)
  foreach(dir IN LISTS TOVI_SUBSYSTEMS)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()

# tovi_strict_warnings()
#   The stricter warnings of the program's own code, for every library and executable defined in the
#   calling folder and the folders below it (src/ and tools/ call it). Tests, benchmarks and fuzz
#   harnesses keep the common set of the top-level build file. With TOVI_WERROR these are errors too.
function(tovi_strict_warnings)
  set(flags -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wconversion -Wsign-conversion)
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${flags}>")
endfunction()

#
# tovi_sources(VAR SUBDIRS dir... PATTERNS glob...)
#   The files of the calling folder and of the named subfolders that match the patterns.
function(tovi_sources var)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;PATTERNS" ${ARGN})
  set(globs)
  foreach(dir IN ITEMS "." LISTS ARG_SUBDIRS)
    foreach(pattern IN LISTS ARG_PATTERNS)
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${pattern})
    endforeach()
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${globs})
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# tovi_library(NAME [SUBDIRS dir...] [DEPS lib...] [PKG pkg-config-module...])
#   A static library from the *.cpp files of the calling folder and of the named subfolders (one
#   library per subsystem, its modules grouped in folders by concern).
#   Headers are included by their path under src/, e.g. #include "lib/error.h".
function(tovi_library name)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS;PKG;SYSTEM_LIBS" ${ARGN})
  tovi_sources(sources SUBDIRS ${ARG_SUBDIRS} PATTERNS *.cpp *.c)
  if(NOT sources)
    # A subsystem folder whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  foreach(pkg IN LISTS ARG_PKG)
    string(MAKE_C_IDENTIFIER "PKG_${pkg}" var)
    pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${name} PUBLIC PkgConfig::${var})
  endforeach()
endfunction()

# tovi_test_main_for(VAR dep...)
#   The test main (tests/support) for a binary that links the given libraries: the one of its highest
#   tree, which resets that tree's program-wide state and the state of the trees below it (and the
#   headless platform's) before each test and checks it after each; the platform's reset alone for
#   the platform; none for the rest.
function(tovi_test_main_for var)
  set(main tovi_test_main)
  # Highest first: the first tree the binary links picks the main.
  foreach(pair IN ITEMS "tovi_script=game" "tovi_sound=sound" "tovi_dxdraw=dxdraw" "tovi_textscript=textscript"
                        "tovi_lib=lib" "tovi_archive=lib" "tovi_xml=lib" "tovi_sqlite=lib" "tovi_raster=raster"
                        "tovi_platform=platform")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 library)
    list(GET pair 1 kind)
    if(library IN_LIST ARGN)
      set(main tovi_test_main_${kind})
      break()
    endif()
  endforeach()
  set(${var} ${main} PARENT_SCOPE)
endfunction()

# tovi_test(NAME LABEL label [SUBDIRS dir...] [SOURCES file...] [EXCLUDE file...] [DEPS lib...])
#   One GoogleTest executable from the *.cpp files of the calling folder and of the named
#   subfolders, registered with CTest under the given label, so that `ctest -L label` runs one
#   subsystem. Test headers are included by their path under tests/. A folder split into several
#   programs names the files of one with SOURCES and leaves them out of another with EXCLUDE.
#   Its main resets the program-wide state before every test (tovi_test_main_for).
function(tovi_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SUBDIRS;SOURCES;EXCLUDE;DEPS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    tovi_sources(sources SUBDIRS ${ARG_SUBDIRS} PATTERNS *.cpp)
  endif()
  foreach(file IN LISTS ARG_EXCLUDE)
    string(REPLACE "." "\\." pattern "/${file}$")
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return()  # no tests here yet
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  tovi_test_main_for(main_library ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ${main_library})
  target_compile_definitions(${name} PRIVATE TOVI_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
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

# tovi_fuzz_harness(TEST_TARGET SOURCES harness.cpp...)
#   A libFuzzer harness kept in the calling test folder's fuzz/ sub-folder. The normal test build
#   compiles the harness into the given test program and replays the seed inputs of fuzz/seeds
#   through its entry point; with TOVI_FUZZ, fuzz/CMakeLists.txt builds the real harness (tovi_fuzzer).
function(tovi_fuzz_harness test_target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  target_sources(${test_target} PRIVATE ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz_seed_replay.cpp)
  target_compile_definitions(${test_target} PRIVATE FUZZ_SEED_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds")
  if(TOVI_FUZZ)
    add_subdirectory(fuzz)
  endif()
endfunction()

# tovi_fuzzer(NAME LABEL label SOURCES ... DEPS lib...)
#   The libFuzzer program NAME_fuzzer (clang only), part of the `fuzzers` target, with the CTest test
#   NAME_fuzz_short that runs it for ten seconds over the committed seeds (new inputs go to the build
#   folder's corpus).
function(tovi_fuzzer name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "TOVI_FUZZ needs clang: ${name}_fuzzer is not built")
    return()
  endif()
  add_executable(${name}_fuzzer ${ARG_SOURCES})
  target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name}_fuzzer PRIVATE ${ARG_DEPS})
  add_dependencies(fuzzers ${name}_fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}_fuzz_short
    COMMAND ${name}_fuzzer -max_total_time=10 -timeout=10 -rss_limit_mb=2048 ${corpus} ${CMAKE_CURRENT_SOURCE_DIR}/seeds)
  set_tests_properties(${name}_fuzz_short PROPERTIES LABELS ${ARG_LABEL})
endfunction()
