# Our algorithms side by side with the straightforward ones, ratio printed after the run.
if(TARGET talvex_links)
  talvex_bench(bench_pair_cutter SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pair_cutter.cpp LIBS talvex_links Qt6::Core)
endif()
if(TALVEX_BUILD_GUI AND TARGET talvex_mainwindow)
  talvex_bench(bench_pair_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pair_tree.cpp LIBS talvex_mainwindow Qt6::Widgets)
endif()
talvex_bench(bench_pair_resolve SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pair_resolve.cpp LIBS talvex_protocol talvex_catalog)
