if(TARGET talvex_history)
  if(TALVEX_BUILD_GUI AND TARGET talvex_reports)
    talvex_bench(bench_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_history.cpp
                 LIBS talvex_history talvex_reports Qt6::Widgets)
    target_compile_definitions(bench_history PRIVATE TALVEX_BENCH_GUI)
  else()
    talvex_bench(bench_history SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_history.cpp LIBS talvex_history)
  endif()
endif()
