# Helpers shared by every area of the tree.

set(CORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(CORVANE_WERROR)
  list(APPEND CORVANE_WARNINGS -Werror)
  # GCC 12 at -O2/-O3 reports -Wrestrict and -Wstringop-overflow inside std::string's operator+ on
  # code that is correct (GCC bugs 105329, 105651); keep them warnings there so optimised builds do
  # not fail on the library.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND CORVANE_WARNINGS -Wno-error=restrict -Wno-error=stringop-overflow)
  endif()
endif()

# Adds every folder below ROOT (ROOT included) that holds a CMakeLists.txt, shallowest first.
function(corvane_add_areas root)
  set(dirs "")
  if(EXISTS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
    list(APPEND dirs ${CMAKE_SOURCE_DIR}/${root})
  endif()
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(dir ${list} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  list(SORT dirs)
  foreach(dir ${dirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    add_subdirectory(${dir} ${CMAKE_BINARY_DIR}/${rel})
  endforeach()
endfunction()

# Every file matching the patterns below ROOT, leaving out subtrees that are areas of their own
# (a subfolder with its own CMakeLists.txt).
function(corvane_glob out root)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*.cpp ${root}/*.h ${root}/*.qrc)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*/CMakeLists.txt)
  set(result "")
  foreach(f ${found})
    set(keep TRUE)
    foreach(n ${nested})
      get_filename_component(ndir ${n} DIRECTORY)
      string(FIND "${f}" "${ndir}/" pos)
      if(pos EQUAL 0)
        set(keep FALSE)
        break()
      endif()
    endforeach()
    if(keep)
      list(APPEND result ${root}/${f})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# An area that has no source yet still builds: it gets one empty generated file.
function(_corvane_placeholder var name)
  set(list ${${var}})
  list(FILTER list INCLUDE REGEX "\\.cpp$")
  if(NOT list)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    # Written only when it changes: rewritten on every configure run, it would relink the program.
    file(CONFIGURE OUTPUT ${file} CONTENT "// ${name} has no sources yet\n")
    set(${var} ${${var}} ${file} PARENT_SCOPE)
  endif()
endfunction()

# Library sources are compiled in batches too: most of a file's time at -O2 goes to the inline code
# of the headers it shares with its neighbours (Qt, QCoro, nlohmann-json), which a batch compiles
# once. Names a source keeps to itself (anonymous namespaces, statics) must differ from those of the
# other files of its library; a file that cannot be batched sets SKIP_UNITY_BUILD_INCLUSION on itself.
option(CORVANE_UNITY_LIBRARIES "Compile the library sources in batches" ON)
set(CORVANE_LIBRARY_BATCH 16 CACHE STRING "Library sources per translation unit when batched")

# The stores only the UI thread may touch check their caller (body/util/ui_thread.h) in the tests' and
# debug builds; a library holding such a store calls corvane_thread_checked(<target>). A store kept
# in a library that both threads link lists its headers after UI_HEADERS: a file of a worker target
# that includes one fails the include check (cmake/layers.cmake).
if(CORVANE_TESTS OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_corvane_thread_checks_default ON)
else()
  set(_corvane_thread_checks_default OFF)
endif()
option(CORVANE_THREAD_CHECKS "The UI thread's stores end the process when another thread uses them"
       ${_corvane_thread_checks_default})

function(corvane_thread_checked target)
  cmake_parse_arguments(ARG "" "" "UI_HEADERS" ${ARGN})
  if(CORVANE_THREAD_CHECKS)
    target_compile_definitions(${target} PRIVATE CORVANE_THREAD_CHECKS)
  endif()
  set(headers "")
  foreach(header IN LISTS ARG_UI_HEADERS)
    file(RELATIVE_PATH header ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    list(APPEND headers ${header})
  endforeach()
  set_target_properties(${target} PROPERTIES CORVANE_UI_HEADERS "${headers}")
endfunction()

# In a batched target the meta-object code of a header with Q_OBJECT, Q_GADGET or Q_NAMESPACE is
# generated beside the target's sources and joins the batch of the header's own source, which has
# already read what it includes; AUTOMOC would compile it all again in a file of its own. The batch
# grows by as many files, so the target keeps its number of batches.
function(_corvane_batch_moc var name batch)
  set(result "")
  set(count 0)
  set(generated 0)
  foreach(file IN LISTS ${var})
    list(APPEND result ${file})
    if(file MATCHES "\\.cpp$")
      math(EXPR count "${count} + 1")
    elseif(file MATCHES "\\.h$" AND EXISTS ${file})
      file(STRINGS ${file} meta REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)([ \t]|$)" LIMIT_COUNT 1)
      if(meta)
        # Not named moc_<name>.cpp: AUTOMOC would take the batch's include of it for one of its own.
        file(RELATIVE_PATH moc ${CMAKE_CURRENT_SOURCE_DIR} ${file})
        string(REGEX REPLACE "\\.h$" "_meta.cpp" moc ${CMAKE_CURRENT_BINARY_DIR}/${moc})
        qt_generate_moc(${file} ${moc} TARGET ${name})
        set_source_files_properties(${file} ${moc} PROPERTIES SKIP_AUTOMOC ON)
        list(APPEND result ${moc})
        math(EXPR generated "${generated} + 1")
      endif()
    endif()
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
  if(count GREATER 0)
    math(EXPR batch "(${batch} * (${count} + ${generated}) + ${count} - 1) / ${count}")
  endif()
  set(${var}_batch ${batch} PARENT_SCOPE)
endfunction()

# Whether AUTOMOC has anything left among the files once their headers are batched (above): a
# source with a meta-object class of its own (or an include of moc output), or a header the batch did
# not take. A target with nothing left runs no AUTOMOC step and compiles no empty file for it.
function(_corvane_automoc_left out)
  set(left OFF)
  foreach(file IN LISTS ARGN)
    if(file MATCHES "\\.(cpp|h)$" AND EXISTS ${file})
      get_source_file_property(batched ${file} SKIP_AUTOMOC)
      if(NOT batched)
        file(STRINGS ${file} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc_|\\.moc\"" LIMIT_COUNT 1)
        if(meta)
          set(left ON)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${left} PARENT_SCOPE)
endfunction()

# corvane_library(<name> [THREAD ui|worker] [DEPS target...] [PRIVATE_DEPS target...] [SHARED])
# A library made of every source below the current folder; subfolders with their own
# CMakeLists.txt are separate areas and are left out. Its layer follows from its folder; THREAD
# says which thread it belongs to (see cmake/layers.cmake).
function(corvane_library name)
  cmake_parse_arguments(ARG "SHARED" "THREAD" "DEPS;PRIVATE_DEPS" ${ARGN})
  corvane_glob(sources ${CMAKE_CURRENT_SOURCE_DIR})
  _corvane_placeholder(sources ${name})
  set(sources_batch ${CORVANE_LIBRARY_BATCH})
  if(CORVANE_UNITY_LIBRARIES)
    _corvane_batch_moc(sources ${name} ${CORVANE_LIBRARY_BATCH})
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/body ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES CORVANE_PCH ON)
  if(CORVANE_UNITY_LIBRARIES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                             UNITY_BUILD_BATCH_SIZE ${sources_batch})
    _corvane_automoc_left(automoc ${sources})
    set_target_properties(${name} PROPERTIES AUTOMOC ${automoc})
    # A coroutine of one file whose frame holds a type of another file's anonymous namespace is
    # what the batch means, not a type leaking out of a header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(ARG_THREAD)
    set_target_properties(${name} PROPERTIES CORVANE_THREAD ${ARG_THREAD})
  endif()
endfunction()

# Test sources are compiled without optimisation: they are a third of the build and their speed is
# that of the libraries they call, which keep the build type's flags.
set(CORVANE_TEST_FLAGS -O0)

# Test sources are compiled in batches of a few files each (one translation unit per batch), so the
# headers they share are read once a batch. Names a test file keeps to
# itself (anonymous-namespace helpers, fixtures) must differ from those of the other files of its
# binary; a file that cannot be batched sets SKIP_UNITY_BUILD_INCLUSION on itself.
option(CORVANE_UNITY_TESTS "Compile the test sources in batches" ON)
set(CORVANE_TEST_BATCH 32 CACHE STRING "Test sources per translation unit when batched")

# How CTest runs a test binary. By default (CI, scripts/test.sh) each binary runs whole, its tests in
# a shuffled order: the shared main() resets every process-wide global after each test, so the order
# must not matter. The seed heads the output ("Randomizing tests' orders with a seed of N") and a
# failed run ends with the line that repeats its order
# (`Repeat this order: <binary> --gtest_shuffle --gtest_random_seed=N`). With CORVANE_TEST_EACH every
# test is a CTest test of its own in a process of its own, so `ctest -R <Suite.Test>` runs one.
option(CORVANE_TEST_EACH "Register every test of a binary with CTest, one process each" OFF)
# Each run draws a new order, so that runs try many orders. A seed given here fixes every run's
# order; so does GTEST_RANDOM_SEED=N in the environment of one run (`GTEST_RANDOM_SEED=N ctest ...`)
# while none is given here. A build folder made before runs drew their orders still holds the seed
# that was fixed by default then (101), which is let go.
get_property(_corvane_seed_help CACHE CORVANE_TEST_SEED PROPERTY HELPSTRING)
if(_corvane_seed_help STREQUAL "Seed of the shuffled test order (0: a new order each run)"
   AND CORVANE_TEST_SEED STREQUAL "101")
  unset(CORVANE_TEST_SEED CACHE)
endif()
set(CORVANE_TEST_SEED "" CACHE STRING "Seed of every run's shuffled test order (empty or 0: a new order each run)")
# The arguments every shuffled run gets.
set(CORVANE_TEST_ORDER --gtest_shuffle)
if(CORVANE_TEST_SEED)
  list(APPEND CORVANE_TEST_ORDER --gtest_random_seed=${CORVANE_TEST_SEED})
endif()

# One test binary per area: every test folder below an area's root (the longest root that holds it)
# joins the area's binary, so an area is linked once, with one main() and one copy of each helper,
# and its tests run in one process, shuffled together. Each entry: a root and the binary its folders
# join. Folders whose tests install the program's REST client for the process, each on a fake app
# service of its own, cannot share a binary: they are areas of their own, or ALONE.
set(CORVANE_TEST_AREAS
  "tests/data                      test_data"
  "tests/desktop                   test_desktop"
  "tests/desktop/page/home         test_home_page"
  "tests/desktop/page/home/login   test_home_account"
  "tests/desktop/page/home/user    test_home_account"
  "tests/desktop/page/home/write   test_write_page"
  "tests/model                     test_model"
  "tests/module                    test_module"
  "tests/module/sync               test_sync"
  "tests/module/write              test_write"
  "tests/tool                      test_tool"
  "tests/util                      test_util"
  "tests/widget                    test_widget")

# The binary of the area that holds FOLDER (relative to the source root), or NAME outside every area.
function(_corvane_test_area out folder name)
  set(best ${name})
  set(best_length -1)
  foreach(entry IN LISTS CORVANE_TEST_AREAS)
    string(REGEX REPLACE "[ \t]+" ";" entry "${entry}")
    list(GET entry 0 root)
    list(GET entry 1 binary)
    string(FIND "${folder}/" "${root}/" at)
    string(LENGTH "${root}" length)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${binary})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# corvane_test(<name> [ALONE] [TIMEOUT s] [SHARDS n] [LABELS label...] DEPS target...): the tests of
# every .cpp below the current folder, in the binary of their area (see CORVANE_TEST_AREAS), which the
# first folder of the area creates and registers with CTest and the others join with their sources,
# links and folder. ALONE gives the folder a binary of its own named <name> (tests that fill
# process-wide state, or that must be run and timed apart); only such a binary takes TIMEOUT, SHARDS
# or LABELS (`ctest -L <label>` picks a labelled one). TIMEOUT bounds one test when each runs alone,
# and the whole binary (or a shard) otherwise, where it is at least 900 s. SHARDS splits a long binary
# into that many CTest tests, each a shuffled share of its tests, so they run side by side. The shared
# main() in tests/testkit sets the environment every test runs in (offscreen, one time zone, data
# folders inside the build tree).
function(corvane_test name)
  cmake_parse_arguments(ARG "ALONE" "TIMEOUT;SHARDS" "DEPS;LABELS" ${ARGN})
  corvane_glob(sources ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT ARG_ALONE)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    _corvane_test_area(area ${folder} ${name})
    if(NOT area STREQUAL name AND (ARG_TIMEOUT OR ARG_SHARDS OR ARG_LABELS))
      message(FATAL_ERROR "${name} joins ${area}: TIMEOUT, SHARDS and LABELS need ALONE")
    endif()
    set(name ${area})
  endif()
  if(TARGET ${name})
    # A later folder of the area: its files, links and folder join the area's binary. Its headers
    # with meta-object code are left to AUTOMOC, whose rules the binary's own folder holds.
    target_sources(${name} PRIVATE ${sources})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    _corvane_automoc_left(automoc ${sources})
    if(automoc)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
    return()
  endif()
  _corvane_placeholder(sources ${name})
  set(sources_batch ${CORVANE_TEST_BATCH})
  if(CORVANE_UNITY_TESTS)
    _corvane_batch_moc(sources ${name} ${CORVANE_TEST_BATCH})
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS} ${CORVANE_TEST_FLAGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} corvane_testkit GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES CORVANE_PCH TEST)
  if(CORVANE_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                             UNITY_BUILD_BATCH_SIZE ${sources_batch})
    _corvane_automoc_left(automoc ${sources})
    set_target_properties(${name} PROPERTIES AUTOMOC ${automoc})
    # A batch includes its files, and GCC then takes a fixture of an anonymous namespace under a
    # TEST_F for a header's type with internal linkage; in a test file that is what was meant.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(CORVANE_TEST_EACH)
    # Table cases are named by their `name` field (tests/testkit/case_name.h), not by their bytes.
    # Listed when CTest starts, so switching the option relinks nothing.
    gtest_discover_tests(${name}
      NO_PRETTY_VALUES
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                 LABELS "${ARG_LABELS}"
                 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    return()
  endif()
  if(ARG_TIMEOUT LESS 900)
    set(ARG_TIMEOUT 900)
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name} ${CORVANE_TEST_ORDER})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}"
                                            ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name} ${CORVANE_TEST_ORDER})
    set_tests_properties(${name}/${shard} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

# CI builds the benchmarks beside the tests so that none can rot, but never runs them: unoptimised,
# they compile in a fraction of the time.
option(CORVANE_BENCH_CHECK "Build the benchmarks only to check that they compile and link" OFF)

# corvane_bench(<name> DEPS target...): one Google Benchmark binary of the .cpp files here.
function(corvane_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  _corvane_automoc_left(automoc ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ${automoc})
  if(CORVANE_BENCH_CHECK)
    target_compile_options(${name} PRIVATE -O0 -g0)
  endif()
endfunction()

# The id of this build tree's program and parts, made once per build tree (a packager may set it):
# the program opens only the parts that carry it (body/tool/part/part_library.h).
if(NOT CORVANE_BUILD_ID)
  string(RANDOM LENGTH 12 ALPHABET 0123456789abcdef _corvane_build_token)
  set(CORVANE_BUILD_ID "${PROJECT_VERSION}-${_corvane_build_token}" CACHE STRING
      "Id of this build, which the parts built beside the program carry")
endif()

# corvane_part(<name> API <header> DEPS target...): a library of the program's own, loaded on first
# use (body/tool/part/part_library.h), made of every source below the current folder. It links Qt
# and nothing of ours: the program reaches it only through the entry object the header declares
# (target <name>_api, header only), so the Qt modules it links stay out of the program's start. It
# is built beside the program, where the program looks for it, whenever the program is built.
#
# A part carries the id of its build (CORVANE_BUILD_ID, or BUILD_ID for a test's part of another
# build), which the program checks before it uses the part: a part left from another build is
# refused as missing.
function(corvane_part name)
  cmake_parse_arguments(ARG "" "API;BUILD_ID" "DEPS" ${ARGN})
  if(NOT ARG_BUILD_ID)
    set(ARG_BUILD_ID ${CORVANE_BUILD_ID})
  endif()
  corvane_glob(sources ${CMAKE_CURRENT_SOURCE_DIR})
  set(build ${CMAKE_CURRENT_BINARY_DIR}/${name}_build.cpp)
  file(CONFIGURE OUTPUT ${build} @ONLY CONTENT [=[#include <QtGlobal>

// The build this part belongs to: the program opens only a part of its own build.
extern "C" Q_DECL_EXPORT const char *corvane_part_build()
{
    return "@ARG_BUILD_ID@";
}
]=])
  add_library(${name} SHARED ${sources} ${build})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/body ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY "$<IF:$<TARGET_EXISTS:corvane_app>,$<TARGET_FILE_DIR:corvane_app>,${CMAKE_BINARY_DIR}>")
  add_library(${name}_api INTERFACE ${ARG_API})
  target_include_directories(${name}_api INTERFACE ${CMAKE_SOURCE_DIR}/body ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_api INTERFACE Qt6::Core)
  # Whoever reaches the part through its header has it built where the program looks for it.
  add_dependencies(${name}_api ${name})
endfunction()
