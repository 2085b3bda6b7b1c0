if(TALVEX_BUILD_GUI AND TARGET talvex_mainwindow)
  talvex_bench(bench_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_tree.cpp LIBS talvex_mainwindow Qt6::Widgets)
endif()
if(TALVEX_BUILD_GUI AND TARGET talvex_mainwindow)
  talvex_bench(bench_reply_burst SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_reply_burst.cpp
    LIBS talvex_mainwindow Qt6::Widgets Qt6::Network)
endif()
