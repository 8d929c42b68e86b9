# Cases of the layer and include checks. Each target is "folder name [links...] [THREAD x]
# [INCLUDES header...] [LATER header...] [UI_HEADERS path...]" (UI_HEADERS: the target's headers of
# UI-thread stores, from the source root); the tree gets one static library per folder, a header and
# a source each. EXPECT is "ok" or a pattern of the failure text; CHECK is "layers" (configure) or
# "includes" (configure passes, then the include check runs and the tree is built). LATER includes
# are written after a first build that must pass; BUILD_TARGET builds one target instead of all, and
# RECHECKED lists the targets whose includes that build checks again.
set(LAYER_CASES
  clean_tree
  upward_link
  longest_prefix_wins
  widgets_through_another_package
  widgets_in_a_view_model_folder
  worker_links_ui_store_through_another_library
  worker_links_store_of_both_threads
  worker_in_the_ui_layer
  folder_without_layer
  unknown_thread
  include_inside_closure
  include_of_unlinked_target
  include_of_private_dependency_of_a_dependency
  include_added_after_a_build
  worker_includes_ui_store_header)

set(clean_tree_EXPECT ok)
set(clean_tree_TARGETS
  "body/util util"
  "body/entity entity util"
  "body/tool tool util"
  "body/data/database database entity tool THREAD ui"
  "body/module/account account database THREAD ui"
  "body/page page tool"
  "body/widget widget page Qt6::Charts"
  "desktop/page/home/write/vm write_vm page account"
  "desktop/page/home/write write_page write_vm widget Qt6::Widgets"
  "desktop app write_page"
  "tests/tool test_tool tool Qt6::Widgets")

set(upward_link_EXPECT "tool \\(layer frame, body/tool\\) links database of the higher layer infra")
set(upward_link_TARGETS
  "body/data/database database"
  "body/tool tool database")

set(longest_prefix_wins_EXPECT "books_vm \\(layer present, desktop/page/home/books/vm\\) links app of the higher layer app")
set(longest_prefix_wins_TARGETS
  "desktop app"
  "desktop/page/home/books/vm books_vm app")

set(widgets_through_another_package_EXPECT "page \\(layer present, body/page\\) links Qt6::Widgets")
set(widgets_through_another_package_TARGETS
  "body/page page Qt6::Charts")

set(widgets_in_a_view_model_folder_EXPECT "books_vm \\(layer present, desktop/page/home/books/vm\\) links Qt6::Widgets")
set(widgets_in_a_view_model_folder_TARGETS
  "desktop/page/home/books/vm books_vm Qt6::Widgets")

set(worker_links_ui_store_through_another_library_EXPECT
    "sync \\(layer domain, body/module/sync\\) runs on the worker and links database, which belongs to the UI thread")
set(worker_links_ui_store_through_another_library_TARGETS
  "body/data/database database THREAD ui"
  "body/module/write write database"
  "body/module/sync sync write THREAD worker")

set(worker_links_store_of_both_threads_EXPECT ok)
set(worker_links_store_of_both_threads_TARGETS
  "body/data/database/index index"
  "body/data/database database index THREAD ui"
  "body/module/sync sync index THREAD worker")

set(worker_in_the_ui_layer_EXPECT "panel \\(layer ui, body/widget/panel\\) runs on the worker")
set(worker_in_the_ui_layer_TARGETS
  "body/widget/panel panel THREAD worker")

set(folder_without_layer_EXPECT "stray \\(elsewhere\\) is in no layer")
set(folder_without_layer_TARGETS
  "elsewhere stray")

set(unknown_thread_EXPECT "tool: THREAD is ui or worker, not 'main'")
set(unknown_thread_TARGETS
  "body/tool tool THREAD main")

set(include_inside_closure_CHECK includes)
set(include_inside_closure_EXPECT ok)
set(include_inside_closure_TARGETS
  "body/util util"
  "body/tool tool util INCLUDES util/util.h"
  "body/data data tool INCLUDES util/util.h tool/tool.h")

set(include_of_unlinked_target_CHECK includes)
set(include_of_unlinked_target_EXPECT "body/tool/tool.h:1: tool includes entity/entity.h, a header of entity, which tool does not link")
set(include_of_unlinked_target_TARGETS
  "body/entity entity"
  "body/tool tool INCLUDES entity/entity.h")

# tool links util privately: data, which links tool, may not include util's headers.
set(include_of_private_dependency_of_a_dependency_CHECK includes)
set(include_of_private_dependency_of_a_dependency_EXPECT "data includes util/util.h, a header of util, which data does not link")
set(include_of_private_dependency_of_a_dependency_TARGETS
  "body/util util"
  "body/tool tool PRIVATE util"
  "body/data data tool INCLUDES util/util.h")

# An IDE builds the program after a file of one library got a wrong include: that library's
# includes, and only those, are checked again, and the build fails.
set(include_added_after_a_build_CHECK includes)
set(include_added_after_a_build_EXPECT "body/tool/tool.h:2: tool includes entity/entity.h, a header of entity, which tool does not link")
set(include_added_after_a_build_BUILD_TARGET app)
set(include_added_after_a_build_RECHECKED tool)
set(include_added_after_a_build_TARGETS
  "body/util util"
  "body/entity entity util"
  "body/tool tool util INCLUDES util/util.h LATER entity/entity.h"
  "desktop app tool")

# The settings store lives in a library both threads link: a worker file may not include its header.
set(worker_includes_ui_store_header_CHECK includes)
set(worker_includes_ui_store_header_EXPECT
    "body/module/sync/sync.h:1: sync runs on the worker and includes tool/tool.h, a store of the UI thread")
set(worker_includes_ui_store_header_TARGETS
  "body/tool tool UI_HEADERS body/tool/tool.h"
  "body/module/sync sync tool THREAD worker INCLUDES tool/tool.h")
