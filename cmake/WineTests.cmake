# Test programs are Windows executables; ctest runs each under Wine in the
# build's own prefix. They live beside the module so that they load it by name.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine/run.sh)
set(WINE_TEST_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# What every test runs with: the build's prefix and the module's architecture.
set(WINE_TEST_ENVIRONMENT "WINEPREFIX=${WINE_TEST_PREFIX};QUILLFORGE_ARCH=${QUILLFORGE_ARCH}")

set(GTest_DIR ${DEPS_PREFIX}/lib/cmake/GTest)
find_package(GTest REQUIRED CONFIG)

# quillforge_add_wine_test(<name> SOURCES <files...> [LIBS <targets...>]
#                          [FIXTURES <ctest fixtures required>] [ENVIRONMENT <VAR=value...>]
#                          [OWN_PROFILE])
# OWN_PROFILE: the program runs in a throwaway copy of the prefix, for a test
# that changes the user profile that the other programs share.
function(quillforge_add_wine_test name)
  cmake_parse_arguments(T "OWN_PROFILE" "" "SOURCES;LIBS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  target_link_options(${name} PRIVATE ${static_runtime})
  if(T_OWN_PROFILE)
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine/run-in-copy.sh ${CMAKE_CURRENT_BINARY_DIR}/work/${name}
              $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${WINE_TEST_ENVIRONMENT};${T_ENVIRONMENT}"
    FIXTURES_REQUIRED "${T_FIXTURES}"
    TIMEOUT 600)
endfunction()
