# One static library per folder of src/, made from every source in it, so that a new file needs no
# list edit and a module's tests link just what they use. A folder without sources yet is skipped.
function(mechshift_module name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")  # program entry points stay out of libraries
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC mechshift_warnings ${ARGN})
endfunction()

# One GoogleTest program per folder of tests/, for modules that exist.
function(mechshift_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT sources)
    return()
  endif()
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  # Helpers every test program shares (a temporary folder, file reading and writing).
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/common")
  target_compile_definitions(${name} PRIVATE
    MECHSHIFT_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/data"
    MECHSHIFT_TEST_DIR="${PROJECT_SOURCE_DIR}/tests")
  # Parameterised cases carry their own names; the printed value would add byte dumps that change
  # from build to build.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()

# One Google Benchmark program per bench/NAME.cpp that exists.
function(mechshift_bench name)
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
    return()
  endif()
  foreach(lib ${ARGN})
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
endfunction()
