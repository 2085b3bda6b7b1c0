if(TALVEX_BUILD_GUI AND TARGET talvex_mainwindow)
  talvex_bench(bench_filter SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_filter.cpp LIBS talvex_mainwindow Qt6::Widgets)
endif()
