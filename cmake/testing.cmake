# GoogleTest, compiled from its sources with this build's options, and the way to declare a test program.

set(GOOGLETEST_DIR /usr/src/googletest/googletest CACHE PATH "GoogleTest's sources")
add_library(gtest STATIC EXCLUDE_FROM_ALL "${GOOGLETEST_DIR}/src/gtest-all.cc")
target_include_directories(gtest SYSTEM PUBLIC "${GOOGLETEST_DIR}/include" PRIVATE "${GOOGLETEST_DIR}")
target_compile_options(gtest PRIVATE -w -O1)

if(WIN32)
  set(BUILD_NAME windows)
else()
  set(BUILD_NAME native)
endif()

# add_test_program(<name> [UP_TO <layer> | NO_LAYERS] [LIBRARIES <target>...] [NEEDS <target>...] [TIMEOUT <seconds>])
# Makes the program <name>_test from the current folder's sources and registers it as the test <build>.<name>. It links
# all layers unless told otherwise. NEEDS names the programs and libraries that it starts or loads.
function(add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg NO_LAYERS "UP_TO;TIMEOUT" "LIBRARIES;NEEDS")
  find_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT sources)
    return()
  endif()

  add_executable(${name}_test ${sources})
  target_compile_options(${name}_test PRIVATE -O0)
  target_link_libraries(${name}_test PRIVATE ${arg_LIBRARIES} test_support)
  if(NOT arg_NO_LAYERS)
    link_layers(${name}_test ${arg_UP_TO})
  endif()
  if(arg_NEEDS)
    add_dependencies(${name}_test ${arg_NEEDS})
  endif()

  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 180)
  endif()
  add_test(NAME ${BUILD_NAME}.${name} COMMAND ${name}_test --gtest_brief=1)
  set_tests_properties(${BUILD_NAME}.${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
endfunction()
