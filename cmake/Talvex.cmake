# Shared build helpers.

# Warnings for our own sources only.
function(talvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Sanitizer flags for every target of the configuration. A finding stops the program at once
# (-fno-sanitize-recover), so a test that trips one fails instead of logging and passing.
# The fuzz configuration adds coverage for libFuzzer on top (clang only).
macro(talvex_sanitizers)
  if(TALVEX_SANITIZE OR TALVEX_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(TALVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "TALVEX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endmacro()

# talvex_library(name SOURCES ... LIBS ...): one static library per folder.
function(talvex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  talvex_warnings(${name})
endfunction()

# talvex_test(name CLASSES ... SOURCES ... LIBS ... [GUI] [OWN_MAIN] [TIMEOUT s]): one QtTest
# program whose classes register with TALVEX_TEST_CLASS. Every class in CLASSES is a CTest test
# of its own, "<name>.<Class>", so the classes run in parallel and "ctest -R <Class>" runs one;
# "<name>.classes" fails when the program registers other classes than CLASSES lists. GUI
# programs get a QApplication, the answered dialogs and the offscreen platform. Without OWN_MAIN
# the program gets the shared main (tests/support/TestMain.cpp); with it, its own main does the
# program-wide set-up and calls runRegisteredTests.
function(talvex_test name)
  cmake_parse_arguments(ARG "GUI;OWN_MAIN" "TIMEOUT" "CLASSES;SOURCES;LIBS" ${ARGN})
  if(NOT ARG_CLASSES)
    message(FATAL_ERROR "talvex_test(${name}): CLASSES lists no test class")
  endif()
  set(sources ${ARG_SOURCES})
  if(NOT ARG_OWN_MAIN)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE Qt6::Test talvex_testsupport ${ARG_LIBS})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE talvex_testsupport_gui)
    target_compile_definitions(${name} PRIVATE TALVEX_TEST_GUI)
  endif()
  talvex_warnings(${name})

  set(env "TALVEX_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(ARG_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  foreach(class IN LISTS ARG_CLASSES)
    add_test(NAME ${name}.${class} COMMAND ${name} -class ${class})
    set_tests_properties(${name}.${class} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT}
                         WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endforeach()
  add_test(NAME ${name}.classes COMMAND ${name} --check-classes ${ARG_CLASSES})
  set_tests_properties(${name}.classes PROPERTIES ENVIRONMENT "${env}" TIMEOUT 60)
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
