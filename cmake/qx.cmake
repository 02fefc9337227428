# Shared compile settings and the helpers every folder uses to declare its targets.

add_library(qx_options INTERFACE)
target_include_directories(qx_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qx_options INTERFACE -Wall -Wextra -ffp-contract=off)
if(QX_WERROR)
  target_compile_options(qx_options INTERFACE -Werror)
endif()
# ccache takes files compiled with a precompiled header only when told that the header's macros
# and time stamps may be taken as they are.
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
        ${CMAKE_${lang}_COMPILER_LAUNCHER})
  endif()
endforeach()
# LLD links the many test programs and modules several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QX_HAVE_LLD)
if(QX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
if(QX_SANITIZE OR QX_FUZZ)
  target_compile_options(qx_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(qx_options INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Exports are bound by name and called through pointer types that may spell a parameter
    # differently (void* for DEVMODEW*); the call is sound on every ABI we build for.
    target_compile_options(qx_options INTERFACE -fno-sanitize=function)
  endif()
endif()
if(QX_FUZZ)
  # Coverage for the fuzzer in everything but the test programs, which one build serves as well:
  # the sanitizer runtime stands in for libFuzzer's coverage hooks there. Code no fuzz target
  # runs (qx_not_fuzzed) goes without it too: its hooks would only slow the sanitizer tests.
  target_compile_options(qx_options INTERFACE
                         $<IF:$<OR:$<BOOL:$<TARGET_PROPERTY:QX_TEST_CODE>>,$<BOOL:$<TARGET_PROPERTY:QX_NOT_FUZZED>>>,,-fsanitize=fuzzer-no-link>)
  add_custom_target(qx_fuzz_targets)
endif()

# qx_not_fuzzed(<target>...): code that no fuzz target links or loads, compiled without the
# fuzzer's coverage. A fuzz target that comes to link or depend on one fails to configure.
function(qx_not_fuzzed)
  set_target_properties(${ARGN} PROPERTIES QX_NOT_FUZZED ON)
endfunction()

# qx_bind_own_functions(<target>): a shared library calls its own functions directly, without
# a dynamic symbol lookup for each when it loads. Data stays shared by name across modules,
# so a variable that two libraries both define remains one object in the process.
function(qx_bind_own_functions target)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic-functions)
endfunction()

# qx_module(<target> OUTPUT <name> SOURCES ... [LINKS ...])
# A deliverable shared library, written to the driver directory as lib<name>.so.
function(qx_module target)
  cmake_parse_arguments(M "" "OUTPUT" "SOURCES;LINKS" ${ARGN})
  add_library(${target} SHARED ${M_SOURCES})
  target_link_libraries(${target} PUBLIC qx_options ${M_LINKS})
  qx_bind_own_functions(${target})
  if(M_OUTPUT)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${M_OUTPUT})
  endif()
endfunction()

# qx_library(<target> SOURCES ... [LINKS ...]): an internal static library (platform stand-ins, shared code).
function(qx_library target)
  cmake_parse_arguments(M "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_link_libraries(${target} PUBLIC qx_options ${M_LINKS})
endfunction()

# Files are compiled in batches, one translation unit per batch (a unity build): the standard
# library's headers, and in test code GoogleTest's (or g++'s precompiled copy of them, which it
# loads whole), cost each file seconds before its first line. A file whose file-local names, macros
# or using-directives clash with, or could change the meaning of, those of a neighbour is listed in
# QX_UNITY_ALONE and compiled alone. -DQX_UNITY_TESTS=OFF compiles test code file by file,
# -DQX_UNITY_CODE=OFF the code of the libraries, modules and programs.
option(QX_UNITY_TESTS "Compile test code in batches of files" ON)
option(QX_UNITY_CODE "Compile library, module and program code in batches of files" ON)
set(QX_UNITY_BATCH_SIZE 16)
set(QX_UNITY_ALONE ddi/draw/unpackers.cpp
                   # In a batch clang flags two fields of its class that are only ever set.
                   engine/winnt/ntdcomm.cpp
                   # libpng handles its errors by setjmp.
                   platform/window/png_file.cpp)

# qx_test_code(<target>): compile a target of test code, linked into test programs only. It needs
# no optimisation: compiling it unoptimised keeps CI inside its time, while the modules under test
# keep the build type's flags. It is compiled as the compiler's programs are by default, so that
# libraries and programs of test code can share one precompiled header. Its libraries keep a member
# per file: each test program takes only the fixtures it calls.
function(qx_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  set_target_properties(${target} PROPERTIES QX_TEST_CODE ON POSITION_INDEPENDENT_CODE OFF)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${QX_UNITY_TESTS})
  else()
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  endif()
endfunction()

# qx_test(<target> SOURCES ... [LINKS ...] [COST <seconds>] [SHARDS <n>]): one GoogleTest binary,
# registered with CTest. COST, about the seconds the program runs under the sanitizers, makes CTest
# start the long programs first when each runs as one test, so that a run on few cores does not end
# waiting on one of them alone; SHARDS splits a program longer than the rest together into that
# many tests, each running its share of the cases (GoogleTest's sharding) in a process of its own.
function(qx_test target)
  if(NOT QX_TESTS)
    return()
  endif()
  cmake_parse_arguments(M "" "COST;SHARDS" "SOURCES;LINKS" ${ARGN})
  if(NOT M_COST)
    set(M_COST 0)
  endif()
  if(NOT M_SHARDS)
    set(M_SHARDS 1)
  endif()
  add_executable(${target} ${M_SOURCES})
  target_link_libraries(${target} PRIVATE qx_options ${M_LINKS} qx_test_support GTest::gtest GTest::gmock)
  qx_test_code(${target})
  # Parsing GoogleTest's header is most of compiling a test file: every test shares one
  # precompiled copy, made with the test support's (identical) flags once that is declared.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
                            target_precompile_headers [[${target}]] REUSE_FROM qx_test_support)")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(QX_TEST_PER_PROGRAM AND M_SHARDS GREATER 1)
    math(EXPR last "${M_SHARDS} - 1")
    math(EXPR cost "${M_COST} / ${M_SHARDS}")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}_shard_${shard} COMMAND ${target})
      set(environment QX_DRIVER_DIR=${QX_DRIVER_DIR} GTEST_TOTAL_SHARDS=${M_SHARDS} GTEST_SHARD_INDEX=${shard}
                      QX_TEST_NAME=${target}_shard_${shard})
      set_tests_properties(${target}_shard_${shard} PROPERTIES COST ${cost} ENVIRONMENT "${environment}")
    endforeach()
  elseif(QX_TEST_PER_PROGRAM)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "QX_DRIVER_DIR=${QX_DRIVER_DIR};QX_TEST_NAME=${target}"
                         COST ${M_COST})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QX_DRIVER_DIR=${QX_DRIVER_DIR}")
  endif()
endfunction()

# qx_test_library(<target> SOURCES ... [LINKS ...]): fixtures that several test programs share,
# compiled once into a static library of test code (with the tests' precompiled header).
function(qx_test_library target)
  if(NOT QX_TESTS)
    return()
  endif()
  cmake_parse_arguments(M "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_link_libraries(${target} PUBLIC qx_options ${M_LINKS} qx_test_support GTest::gtest GTest::gmock)
  qx_test_code(${target})
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
                            target_precompile_headers [[${target}]] REUSE_FROM qx_test_support)")
endfunction()

# qx_bench(<target> SOURCES ... [LINKS ...]): a Google Benchmark binary.
function(qx_bench target)
  if(NOT QX_BENCH)
    return()
  endif()
  cmake_parse_arguments(M "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${target} ${M_SOURCES})
  target_link_libraries(${target} PRIVATE qx_options ${M_LINKS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# qx_fuzz(<target> SOURCES ... [LINKS ...]): a libFuzzer target (only in the sanitizer build, which
# compiles with clang; qx_fuzz_targets builds them all).
function(qx_fuzz target)
  if(NOT QX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(M "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${target} ${M_SOURCES})
  target_link_libraries(${target} PRIVATE qx_options ${M_LINKS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(qx_fuzz_targets ${target})
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL
                            qx_check_fuzzed [[${target}]] [[${target}]])")
endfunction()

# qx_check_fuzzed(<fuzz target> <target>): fails where <target>, or what it links or depends on,
# is marked qx_not_fuzzed, so that code a fuzz target runs never goes without coverage.
function(qx_check_fuzzed fuzz target)
  get_property(checked GLOBAL PROPERTY QX_FUZZ_CHECKED_${fuzz})
  if(NOT TARGET ${target} OR target IN_LIST checked)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY QX_FUZZ_CHECKED_${fuzz} ${target})
  get_target_property(not_fuzzed ${target} QX_NOT_FUZZED)
  if(not_fuzzed)
    message(FATAL_ERROR "The fuzz target ${fuzz} links or loads ${target}, which is compiled without the "
                        "fuzzer's coverage: remove its qx_not_fuzzed.")
  endif()
  set(next)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
    get_target_property(items ${target} ${property})
    if(items)
      list(APPEND next ${items})
    endif()
  endforeach()
  foreach(item IN LISTS next)
    # $<LINK_LIBRARY:WHOLE_ARCHIVE,name> and $<LINK_ONLY:name> name a target too.
    string(REGEX REPLACE "^\\$<(LINK_LIBRARY:[A-Z_]+,|LINK_ONLY:)(.+)>$" "\\2" item "${item}")
    qx_check_fuzzed(${fuzz} ${item})
  endforeach()
endfunction()

if(QX_TESTS)
  include(GoogleTest)
endif()

# The standard library's headers are most of what one of our files costs to compile. The test code
# shares one precompiled header with GoogleTest's. The libraries and modules of the code, compiled
# with one set of flags, share one of the standard headers (qx_std_headers): each of their files
# then parses none of them. A target compiled with flags of its own (the programs, code without the
# fuzzer's coverage) cannot take that one: under clang, which reads a precompiled header lazily,
# such a target of several translation units parses them once, into a precompiled header of its own;
# g++ loads a precompiled header whole, which for one or two files costs about what parsing does.
# Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check that each file names what it includes.
set(QX_STD_HEADERS <algorithm> <array> <cstdint> <cstring> <functional> <map> <memory> <mutex> <optional>
                   <span> <string> <string_view> <vector>)
set(QX_PCH_MIN_UNITS 3)

# qx_batch_target(<target> <units-var>): batches the target's files and gives the number of
# translation units its C++ files make. The static libraries of the code are batched too: a program
# that calls one file of a batch takes the whole batch, which is sound since every library links
# what all its files need and none of their static objects registers itself anywhere.
function(qx_batch_target target units_var)
  get_target_property(test_code ${target} QX_TEST_CODE)
  if(NOT test_code)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${QX_UNITY_CODE})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${QX_UNITY_BATCH_SIZE})
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(batched 0)
  set(units 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE path)
    # A file compiled with options of its own is compiled alone and would not match the target's
    # precompiled header.
    get_source_file_property(options ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(options)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    elseif(unity AND NOT path IN_LIST QX_UNITY_ALONE)
      math(EXPR batched "${batched} + 1")
    else()
      math(EXPR units "${units} + 1")
    endif()
    if(path IN_LIST QX_UNITY_ALONE)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  math(EXPR units "${units} + (${batched} + ${QX_UNITY_BATCH_SIZE} - 1) / ${QX_UNITY_BATCH_SIZE}")
  set(${units_var} ${units} PARENT_SCOPE)
endfunction()

function(qx_finish_target target)
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(imported OR NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  qx_batch_target(${target} units)
  get_target_property(test_code ${target} QX_TEST_CODE)
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(not_fuzzed ${target} QX_NOT_FUZZED)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(inlines_hidden ${target} VISIBILITY_INLINES_HIDDEN)
  if(test_code OR own OR reused OR target MATCHES "^qx_std_headers" OR units EQUAL 0)
    return()
  endif()
  set(owner)
  if(type MATCHES "LIBRARY$" AND NOT (QX_FUZZ AND not_fuzzed))
    if(NOT visibility AND NOT inlines_hidden)
      set(owner qx_std_headers)
    elseif(visibility STREQUAL "hidden" AND inlines_hidden)
      set(owner qx_std_headers_hidden)
    endif()
  endif()
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND units GREATER_EQUAL QX_PCH_MIN_UNITS)
    qx_std_precompiled_header(${target})
  endif()
endfunction()

function(qx_std_precompiled_header target)
  list(TRANSFORM QX_STD_HEADERS REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>"
                 OUTPUT_VARIABLE headers)
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# The owners of the standard headers' precompiled header that the code's libraries share: each
# compiled as they are (position-independent, the build's flags and qx_options'), of one empty file;
# one for the libraries that export all they define, one for those that hide all they do not export.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qx_std_headers.cpp CONTENT "")
add_library(qx_std_headers STATIC ${CMAKE_BINARY_DIR}/qx_std_headers.cpp)
add_library(qx_std_headers_hidden STATIC ${CMAKE_BINARY_DIR}/qx_std_headers.cpp)
set_target_properties(qx_std_headers_hidden PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
foreach(owner qx_std_headers qx_std_headers_hidden)
  target_link_libraries(${owner} PRIVATE qx_options)
  qx_std_precompiled_header(${owner})
endforeach()

# Called once every folder is declared: batches each target of the project and gives it its
# precompiled header.
function(qx_finish_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    qx_finish_target(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    qx_finish_targets(${subdir})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL qx_finish_targets ${PROJECT_SOURCE_DIR})
