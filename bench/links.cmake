if(TARGET talvex_links)
  talvex_bench(bench_links SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_links.cpp LIBS talvex_links Qt6::Core)
endif()
