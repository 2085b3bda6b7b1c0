# Shared build helpers.

# Warnings for our own sources only.
function(talvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# talvex_library(name SOURCES ... LIBS ...): one static library per folder.
function(talvex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  talvex_warnings(${name})
endfunction()

# talvex_test(name SOURCES ... LIBS ... [GUI]): one QtTest program registered with CTest.
function(talvex_test name)
  cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  talvex_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "TALVEX_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# talvex_embed_text(var FILE path SYMBOL name): compiles a text file into the program as the byte
# array <name>Bytes of <name>Size bytes; var receives the generated source, rebuilt on change.
function(talvex_embed_text var)
  cmake_parse_arguments(ARG "" "FILE;SYMBOL" "" ${ARGN})
  get_filename_component(file_name ${ARG_FILE} NAME)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_SYMBOL}Bytes.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${ARG_FILE} -DOUTPUT=${out} -DSYMBOL=${ARG_SYMBOL}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${ARG_FILE} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "Embedding ${file_name}"
    VERBATIM)
  set(${var} ${out} PARENT_SCOPE)
endfunction()
