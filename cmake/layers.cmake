# The layers of the tree and the thread each target runs on, checked when CMake configures.
#
# Every target is tagged with the layer of its folder: the longest prefix in CORVANE_LAYER_TABLE
# that matches the folder wins ("*" stands for one folder name, "**" for any number of them). A
# target links targets of its own layer or below, and only targets of the ui layer and above link
# Qt6::Widgets (directly or through another library).
#
# The thread tag: a target that runs on the worker thread says so with THREAD worker
# (corvane_library(... THREAD worker ...), or the target property CORVANE_THREAD). A target that
# belongs to the UI thread (a store or service that only the UI thread may touch) says THREAD ui;
# the present, ui and app layers are on the UI thread without saying so. A worker target never
# links a UI-thread target, directly or through another library. Untagged targets below the present
# layer hold no thread-owned state and serve both threads.
#
# Configuring also writes corvane_targets.json into the build folder, which
# scripts/check_includes.py reads to check that every #include of our own headers lies inside the
# including target's link closure. The build runs that check (target corvane_include_check, which
# every library and program of ours waits for): once per target, again only when one of the
# target's files or the list of targets changed, so a wrong include fails any build of the tree,
# an IDE's included.

set(CORVANE_LAYERS base model frame infra domain present ui app test)

# scripts/test.sh checks the whole tree's includes in one run before it builds and turns this off
# for its own configure: the answer is not kept in the cache, so the next configure of the folder
# without it (a developer's, an IDE's) checks each target again.
option(CORVANE_BUILD_INCLUDE_CHECK "Check each target's includes as part of the build" ON)
set(_CORVANE_BUILD_INCLUDE_CHECK ${CORVANE_BUILD_INCLUDE_CHECK})
unset(CORVANE_BUILD_INCLUDE_CHECK CACHE)

# The include check runs once per target in the build: it calls the interpreter itself rather than a
# launcher in front of it (pyenv's shim takes ten times as long to start), without site packages.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
if(NOT CORVANE_PYTHON_OF STREQUAL Python3_EXECUTABLE OR NOT EXISTS "${CORVANE_PYTHON}")
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                  OUTPUT_VARIABLE interpreter OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT EXISTS "${interpreter}")
    set(interpreter ${Python3_EXECUTABLE})
  endif()
  set(CORVANE_PYTHON ${interpreter} CACHE INTERNAL "The interpreter the build's include check runs")
  set(CORVANE_PYTHON_OF ${Python3_EXECUTABLE} CACHE INTERNAL "The interpreter CORVANE_PYTHON was found from")
endif()
set(_CORVANE_CHECK_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/../scripts/check_includes.py)
cmake_path(NORMAL_PATH _CORVANE_CHECK_INCLUDES)

set(CORVANE_LAYER_TABLE
  # base: small utilities with no state, program assets, the plug-in (links nothing of ours)
  "body/util                  base"
  "assets                     base"
  "caretmend_plugin           base"
  # model: stored and server values, and the sync engine's pure formats (body/entity/sync)
  "body/entity                model"
  "proto                      model"
  # frame: settings, files, log, events, device and network, routes, themes, life cycle
  "body/tool                  frame"
  # infra: the REST client and the local stores
  "body/data                  infra"
  # domain: account state, worker bridge, sync engine, writing services, managers, push, word race,
  # the headless editing core
  "body/module                domain"
  # present: page models, the page frame and the pages' view models (no widgets)
  "body/model                 present"
  "body/page                  present"
  "desktop/page/**/vm         present"
  # ui: controls, dialogs, the editor widgets, the menu panel
  "body/widget                ui"
  "menu_panel                 ui"
  # app: the program, its window, pages and start-up
  "desktop                    app"
  # tests, benchmarks and fuzz targets may link anything
  "tests                      test"
  "bench                      test"
  "fuzz                       test")

# The layer of a folder given relative to the source root.
function(corvane_layer_of out folder)
  set(best "")
  set(best_length -1)
  foreach(entry IN LISTS CORVANE_LAYER_TABLE)
    string(REGEX REPLACE "[ \t]+" ";" entry "${entry}")
    list(GET entry 0 pattern)
    list(GET entry 1 layer)
    string(REPLACE "." "\\." regex "${pattern}")
    string(REPLACE "/**/" "/@ANY@" regex "${regex}")
    string(REPLACE "*" "[^/]+" regex "${regex}")
    string(REPLACE "@ANY@" "([^/]+/)*" regex "${regex}")
    if("${folder}/" MATCHES "^(${regex})/")
      string(LENGTH "${CMAKE_MATCH_1}" length)
      if(length GREATER best_length)
        set(best ${layer})
        set(best_length ${length})
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(_corvane_rank out layer)
  list(FIND CORVANE_LAYERS "${layer}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

# Every target declared below DIR.
function(_corvane_targets_below out dir)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _corvane_targets_below(more ${sub})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets a target links directly. PRIVATE links of a static library reach its
# INTERFACE_LINK_LIBRARIES as $<LINK_ONLY:...>; with USAGE only the links whose headers a user of
# the target may include (its PUBLIC and INTERFACE links) are listed. Called once every area has been
# read, so each answer is kept: the closures below ask for the same targets thousands of times.
function(_corvane_direct_links out target mode)
  get_property(known GLOBAL PROPERTY _CORVANE_LINKS_${mode}_${target} SET)
  if(known)
    get_property(result GLOBAL PROPERTY _CORVANE_LINKS_${mode}_${target})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  set(items "")
  if(NOT imported AND NOT mode STREQUAL "USAGE")
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(items ${target} LINK_LIBRARIES)
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  list(APPEND items ${interface})
  set(result "")
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      if(mode STREQUAL "USAGE")
        continue()
      endif()
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "\\$<")
      # A conditional link of an imported package: take every target name it mentions.
      string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)?" names "${item}")
    else()
      set(names ${item})
    endif()
    foreach(name IN LISTS names)
      if(name AND TARGET ${name})
        get_target_property(aliased ${name} ALIASED_TARGET)
        if(aliased)
          set(name ${aliased})
        endif()
        list(APPEND result ${name})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set_property(GLOBAL PROPERTY _CORVANE_LINKS_${mode}_${target} "${result}")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Every target a target links, through every library on the way (the target itself left out). With
# USAGE: the targets whose headers the target may include (its own links, and the public links of
# those, on and on).
function(_corvane_closure out target mode)
  set(seen "")
  set(queue ${target})
  if(mode STREQUAL "USAGE")
    _corvane_direct_links(seen ${target} LINK)
    set(queue "")
    foreach(n IN LISTS seen)
      get_target_property(imported ${n} IMPORTED)
      if(NOT imported)
        list(APPEND queue ${n})
      endif()
    endforeach()
  endif()
  while(queue)
    list(POP_FRONT queue current)
    _corvane_direct_links(next ${current} ${mode})
    foreach(n IN LISTS next)
      if(NOT n IN_LIST seen AND NOT n STREQUAL target)
        list(APPEND seen ${n})
        if(mode STREQUAL "USAGE")
          # A user reaches the public links of what it links, not their private ones.
          get_target_property(imported ${n} IMPORTED)
          if(NOT imported)
            list(APPEND queue ${n})
          endif()
        else()
          list(APPEND queue ${n})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_corvane_is_own out target)
  set(own FALSE)
  if(TARGET ${target})
    get_target_property(imported ${target} IMPORTED)
    get_target_property(type ${target} TYPE)
    if(NOT imported AND NOT type STREQUAL "UTILITY")
      get_target_property(dir ${target} SOURCE_DIR)
      string(FIND "${dir}/" "${CMAKE_SOURCE_DIR}/" at)
      if(at EQUAL 0)
        set(own TRUE)
      endif()
    endif()
  endif()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

function(_corvane_json_list out)
  set(items "")
  foreach(item IN LISTS ARGN)
    list(APPEND items "\"${item}\"")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "[${joined}]" PARENT_SCOPE)
endfunction()

# Runs once every area has been read (see the end of the top-level CMakeLists.txt).
function(corvane_check_layers)
  _corvane_targets_below(all ${CMAKE_SOURCE_DIR})
  set(own "")
  foreach(target IN LISTS all)
    _corvane_is_own(is_own ${target})
    if(is_own)
      list(APPEND own ${target})
      get_target_property(dir ${target} SOURCE_DIR)
      file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
      corvane_layer_of(layer "${folder}")
      if(NOT layer)
        message(FATAL_ERROR "${target} (${folder}) is in no layer: add its folder to CORVANE_LAYER_TABLE "
                            "in cmake/layers.cmake")
      endif()
      _corvane_rank(rank ${layer})
      _corvane_rank(present_rank present)
      get_target_property(thread ${target} CORVANE_THREAD)
      if(NOT thread)
        set(thread "")
        if(rank GREATER_EQUAL present_rank AND NOT layer STREQUAL "test")
          set(thread ui)
        endif()
      elseif(NOT thread MATCHES "^(ui|worker)$")
        message(FATAL_ERROR "${target}: THREAD is ui or worker, not '${thread}'")
      endif()
      set(_layer_${target} ${layer})
      set(_rank_${target} ${rank})
      set(_folder_${target} ${folder})
      set(_thread_${target} "${thread}")
    endif()
  endforeach()

  _corvane_rank(ui_rank ui)
  _corvane_rank(test_rank test)
  set(errors "")
  foreach(target IN LISTS own)
    if(_layer_${target} STREQUAL "test")
      continue()
    endif()
    set(where "${target} (layer ${_layer_${target}}, ${_folder_${target}})")
    _corvane_direct_links(direct ${target} LINK)
    foreach(dep IN LISTS direct)
      if(DEFINED _rank_${dep} AND _rank_${dep} GREATER _rank_${target})
        list(APPEND errors "${where} links ${dep} of the higher layer ${_layer_${dep}}")
      endif()
    endforeach()
    _corvane_closure(closure ${target} LINK)
    if(_rank_${target} LESS ui_rank AND "Qt6::Widgets" IN_LIST closure)
      list(APPEND errors "${where} links Qt6::Widgets, which only the ui layer and above may link")
    endif()
    if(_thread_${target} STREQUAL "worker")
      if(_rank_${target} GREATER_EQUAL ui_rank)
        list(APPEND errors "${where} runs on the worker but is in a layer of the UI thread")
      endif()
      foreach(dep IN LISTS closure)
        if(DEFINED _thread_${dep} AND _thread_${dep} STREQUAL "ui")
          list(APPEND errors "${where} runs on the worker and links ${dep}, which belongs to the UI thread")
        endif()
      endforeach()
    endif()
  endforeach()
  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layer check failed:\n  ${text}\nThe layers and the thread rule are described in "
                        "cmake/layers.cmake and CONTRIBUTING.md.")
  endif()

  # What the include check needs: for each target its folder, the files it compiles, the folders it
  # searches and the targets whose headers it may include.
  set(entries "")
  foreach(target IN LISTS own)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(files "")
    set(_checked_${target} "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      string(FIND "${source}" "${CMAKE_SOURCE_DIR}/" at)
      if(at EQUAL 0)
        string(FIND "${source}" "${CMAKE_BINARY_DIR}/" generated)
        if(NOT generated EQUAL 0 AND source MATCHES "\\.(h|hpp|cpp|c|inc)$")
          list(APPEND _checked_${target} "${source}")
        endif()
        file(RELATIVE_PATH source ${CMAKE_SOURCE_DIR} ${source})
        list(APPEND files ${source})
      endif()
    endforeach()
    _corvane_closure(usage ${target} USAGE)
    set(reach "")
    foreach(dep IN LISTS usage)
      if(DEFINED _layer_${dep} AND NOT dep IN_LIST reach)
        list(APPEND reach ${dep})
      endif()
    endforeach()
    set(includes "")
    foreach(dep ${target} ${reach})
      get_target_property(dirs ${dep} INCLUDE_DIRECTORIES)
      get_target_property(interface_dirs ${dep} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(inc IN LISTS dirs interface_dirs)
        string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" inc "${inc}")
        string(FIND "${inc}/" "${CMAKE_SOURCE_DIR}/" at)
        if(at EQUAL 0 AND NOT inc MATCHES "\\$<")
          file(RELATIVE_PATH inc ${CMAKE_SOURCE_DIR} ${inc})
          if(inc STREQUAL "")
            set(inc .)
          endif()
          list(APPEND includes "${inc}")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES includes)
    get_target_property(ui_headers ${target} CORVANE_UI_HEADERS)
    if(NOT ui_headers)
      set(ui_headers "")
    endif()
    _corvane_json_list(ui_headers_json ${ui_headers})
    _corvane_json_list(files_json ${files})
    _corvane_json_list(includes_json ${includes})
    _corvane_json_list(reach_json ${reach})
    list(APPEND entries
         "  \"${target}\": {\"folder\": \"${_folder_${target}}\", \"layer\": \"${_layer_${target}}\", \"thread\": \"${_thread_${target}}\",\n    \"files\": ${files_json},\n    \"includes\": ${includes_json},\n    \"reach\": ${reach_json},\n    \"uiHeaders\": ${ui_headers_json}}")
  endforeach()
  list(JOIN entries ",\n" body)
  set(targets_json ${CMAKE_BINARY_DIR}/corvane_targets.json)
  # Written only when it changes: every target's include check depends on it.
  file(CONFIGURE OUTPUT ${targets_json} CONTENT "{\n${body}\n}\n" @ONLY)

  if(NOT _CORVANE_BUILD_INCLUDE_CHECK)
    return()
  endif()

  # The include check as part of the build. A target's check reads only the target's own files, so
  # it depends on those, on the list of targets (links, include folders and the owner of each
  # header: a change there re-checks every target) and on the script.
  set(stamps "")
  foreach(target IN LISTS own)
    set(stamp ${CMAKE_BINARY_DIR}/include_check/${target}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CORVANE_PYTHON} -S ${_CORVANE_CHECK_INCLUDES} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} --target ${target}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${_CORVANE_CHECK_INCLUDES} ${targets_json} ${_checked_${target}}
      COMMENT "Checking the includes of ${target}"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(corvane_include_check ALL DEPENDS ${stamps})
  # Building any one target (as an IDE does) checks the tree's includes first.
  foreach(target IN LISTS own)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      add_dependencies(${target} corvane_include_check)
    endif()
  endforeach()
endfunction()
