talvex_bench(bench_protocol SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_protocol.cpp LIBS talvex_protocol talvex_catalog)
