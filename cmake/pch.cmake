# Precompiled headers: the heaviest headers almost every file includes (Qt's core classes, QCoro's
# task, nlohmann-json) are compiled once, in corvane_pch, and every library and test of ours that
# sees Qt and QCoro reuses that one file. A target may define more than the host does (QT_WIDGETS_LIB,
# -fPIE), never less; the compiler refuses a file that does not fit (-Winvalid-pch, an error here),
# so a mismatch fails the build instead of slowing it down quietly.
#
# With ccache the sloppiness pch_defines,time_macros and -fpch-preprocess let the files that use it
# hit the cache; the host's compiled header is itself cached, so a fresh clone gets the same file and
# its users hit too.

option(CORVANE_PCH "Precompile the heaviest common headers" ON)

set(CORVANE_PCH_HEADERS
  <QByteArray> <QDateTime> <QHash> <QList> <QMap> <QObject> <QPointer> <QString> <QStringList>
  <QVariant> <QCoroTask> <nlohmann/json.hpp>
  <functional> <memory> <optional> <vector>)

# Runs once every area has been read, after the layer check.
function(corvane_precompile_headers)
  if(NOT CORVANE_PCH)
    return()
  endif()
  set(host_source ${CMAKE_BINARY_DIR}/corvane_pch.cpp)
  file(CONFIGURE OUTPUT ${host_source} CONTENT "// the host of the shared precompiled headers\n")
  add_library(corvane_pch STATIC ${host_source})
  target_compile_options(corvane_pch PRIVATE ${CORVANE_WARNINGS})
  target_link_libraries(corvane_pch PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
  target_precompile_headers(corvane_pch PRIVATE ${CORVANE_PCH_HEADERS})
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(cache_option -fpch-preprocess)
  endif()
  target_compile_options(corvane_pch PRIVATE ${cache_option})

  _corvane_targets_below(all ${CMAKE_SOURCE_DIR})
  foreach(target IN LISTS all)
    get_target_property(wanted ${target} CORVANE_PCH)
    if(NOT wanted)
      continue()
    endif()
    _corvane_closure(usage ${target} USAGE)
    if("Qt6::Core" IN_LIST usage AND "QCoro6::Core" IN_LIST usage)
      target_precompile_headers(${target} REUSE_FROM corvane_pch)
      target_compile_options(${target} PRIVATE ${cache_option})
    endif()
  endforeach()
endfunction()
