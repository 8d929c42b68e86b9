# Precompiled headers (off by default, below): the heaviest headers almost every file includes (Qt's core classes, QCoro's
# task, nlohmann-json) are compiled once, in corvane_pch, and every library and test of ours that
# sees Qt and QCoro reuses that one file. A target may define more than the host does (QT_WIDGETS_LIB,
# -fPIE), never less; the compiler refuses a file that does not fit (-Winvalid-pch, an error here),
# so a mismatch fails the build instead of slowing it down quietly.
#
# With ccache the sloppiness pch_defines,time_macros and -fpch-preprocess let the files that use it
# hit the cache; the host's compiled header is itself cached, so a fresh clone gets the same file and
# its users hit too.

# Off: GCC loads the compiled header (160 MB, 190 MB with GoogleTest) more slowly than it parses
# what a file needs of those headers. Measured file by file, a file or a test batch took 1.6 to 2.8
# times the CPU time with it (a sync source 44 s against 28, a test batch 40 s against 14).
option(CORVANE_PCH "Precompile the heaviest common headers" OFF)

set(CORVANE_PCH_HEADERS
  <QByteArray> <QDateTime> <QHash> <QList> <QMap> <QObject> <QPointer> <QString> <QStringList>
  <QVariant> <QCoroTask> <nlohmann/json.hpp>
  <functional> <memory> <optional> <vector>)
# Tests are compiled without optimisation (CORVANE_TEST_FLAGS), so they get a host of their own, built
# with the same flags, which also holds GoogleTest.
set(CORVANE_TEST_PCH_HEADERS ${CORVANE_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# Runs once every area has been read, after the layer check.
function(corvane_precompile_headers)
  if(NOT CORVANE_PCH)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(cache_option -fpch-preprocess)
  endif()
  _corvane_pch_host(corvane_pch "${CORVANE_PCH_HEADERS}" "")
  # Only a build with the tests (or the benchmarks, which share their kit) has GoogleTest.
  if(TARGET GTest::gtest)
    _corvane_pch_host(corvane_test_pch "${CORVANE_TEST_PCH_HEADERS}" "${CORVANE_TEST_FLAGS}")
    target_link_libraries(corvane_test_pch PRIVATE GTest::gtest GTest::gmock)
  endif()

  _corvane_targets_below(all ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS all)
    get_target_property(wanted ${target} CORVANE_PCH)
    if(NOT wanted)
      continue()
    endif()
    _corvane_closure(usage ${target} USAGE)
    if("Qt6::Core" IN_LIST usage AND "QCoro6::Core" IN_LIST usage)
      if(wanted STREQUAL "TEST")
        target_precompile_headers(${target} REUSE_FROM corvane_test_pch)
      else()
        target_precompile_headers(${target} REUSE_FROM corvane_pch)
      endif()
      target_compile_options(${target} PRIVATE ${cache_option})
      # Loading the compiled header costs a file about five CPU-seconds, and the moc sources are
      # mostly empty (no class of the target has signals) or a few short files: they go without it.
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# A library of one empty file whose precompiled HEADERS its users reuse; FLAGS are the users' own.
function(_corvane_pch_host name headers flags)
  set(host_source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${host_source} CONTENT "// the host of the shared precompiled headers\n")
  add_library(${name} STATIC ${host_source})
  target_compile_options(${name} PRIVATE ${CORVANE_WARNINGS} ${flags} ${cache_option})
  target_link_libraries(${name} PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()
