# Helpers shared by every directory of the project.

# classics_library(NAME DIR [DEPS ...]): a static library from every .cpp in DIR
# (not its tests/), with the project root as include path.
function(classics_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# classics_tests(NAME [DEPS ...]): one GoogleTest program from tests/*.cpp of the
# current directory, run by ctest from the build directory.
function(classics_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    CLASSICS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CLASSICS_BINARY_DIR="${CMAKE_BINARY_DIR}"
    CLASSICS_SHARED_DIR="${CLASSICS_SHARED_DIR}"
    CLASSICS_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "CLASSICS_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()

# classics_program(NAME SOURCES... DEPS ...): a deliverable in build/bin/NAME.
function(classics_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# classics_fuzzer(NAME SOURCE DEPS ...): a libFuzzer target, only in the fuzz preset.
function(classics_fuzzer name source)
  if(NOT CLASSICS_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  set_property(GLOBAL APPEND PROPERTY CLASSICS_FUZZERS ${name})
endfunction()

# classics_datatool_deps(LIBS...): libraries that datatool's subcommands need.
# Call it from a directory added before tools/ (platform) or let tools/ subdirs
# call it; datatool links them all.
function(classics_datatool_deps)
  set_property(GLOBAL APPEND PROPERTY CLASSICS_DATATOOL_DEPS ${ARGN})
endfunction()
