talvex_bench(bench_catalog SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_catalog.cpp LIBS talvex_catalog)
