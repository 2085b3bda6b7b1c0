# Our algorithms side by side with the straightforward ones, ratio printed after the run.
if(TARGET talvex_links)
  talvex_bench(bench_pair_cutter SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pair_cutter.cpp LIBS talvex_links Qt6::Core)
endif()
