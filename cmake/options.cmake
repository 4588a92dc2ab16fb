# Compiler and linker options that every target of a build shares.

set(SANITIZERS "" CACHE STRING "The value of -fsanitize= in a native build; empty for an optimised build without any")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Programs and libraries land side by side, so that a test finds its fixtures next to itself.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

add_compile_options(
  -fno-exceptions -fno-rtti
  -Wall -Wextra -Wnon-virtual-dtor -Wimplicit-fallthrough -Wno-missing-field-initializers -Werror
  -ffp-contract=off  # The formatter's digits depend on every product being rounded.
  "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")

if(WIN32)
  # New objects start zero-filled; without -fno-lifetime-dse the compiler may treat that fill as a dead store.
  add_compile_options(-O2 -fno-lifetime-dse)
  # This compiler marks va_list with an attribute, and would warn about every template argument that mentions it.
  add_compile_options(-Wno-ignored-attributes)
  add_compile_definitions(WIN32_LEAN_AND_MEAN)
  add_link_options(-static)
  link_libraries(ws2_32 psapi)
  return()
endif()

# Portable files may name Windows-only functions. The linker accepts that as long as it can drop the caller.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-fuse-ld=lld -Wl,--gc-sections)

if(SANITIZERS)
  add_compile_options(-O1 -g1 -fno-omit-frame-pointer -fsanitize=${SANITIZERS} -fno-sanitize-recover=all
                      -fsanitize-address-globals-dead-stripping)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${SANITIZERS})
else()
  add_compile_options(-O2)
endif()
