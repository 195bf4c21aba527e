# Helpers that give every library, test and benchmark of ours the same shape.
# Sources are found by folder, so adding a file to a folder adds it to its target.

# Every include root of the engine: tests and benchmarks sit above all libraries and see
# them all. A library sees only the root of its own tree (the source folder beside the
# CMakeLists.txt that declares it) and, through its LIBS, those of the libraries below it;
# scripts/check-includes.py holds the finer order of the folders within a tree.
set(VX_INCLUDE_DIRS "${CMAKE_SOURCE_DIR}/vx-core/source" "${CMAKE_SOURCE_DIR}/vx3d/source"
    "${CMAKE_SOURCE_DIR}")

# Warnings are errors in our own code, never in dependencies.
function(vx_own_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

function(vx_collect_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The include root of libraries declared by the calling CMakeLists.txt.
function(vx_include_root out)
  if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/source")
    set(${out} "${CMAKE_CURRENT_SOURCE_DIR}/source" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_CURRENT_SOURCE_DIR}" PARENT_SCOPE)
  endif()
endfunction()

# vx_library(NAME DIRS dir... [EXCLUDE file...] LIBS lib...): a static library from
# every .cpp in the given folders (relative to the calling CMakeLists). LIBS are the
# libraries it builds on, lower in the build order.
function(vx_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(dirs)
  foreach(dir IN LISTS ARG_DIRS)
    list(APPEND dirs "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  endforeach()
  vx_collect_sources(sources ${dirs})
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${ARG_EXCLUDE})
  endif()
  vx_include_root(root)
  if(NOT sources)
    # A library whose sources are still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${root}")
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${root}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  vx_own_code(${name})
endfunction()

# vx_umbrella(NAME LIBS lib...): one name for several libraries, for code that uses them
# all.
function(vx_umbrella name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARG_LIBS})
endfunction()

# vx_test(NAME [ONE_PROCESS] DIRS dir... LIBS lib...): one GoogleTest program from every
# .cpp in the given folders, each of its tests registered with ctest (ONE_PROCESS: the
# program as a whole).
function(vx_test name)
  cmake_parse_arguments(ARG "ONE_PROCESS" "" "DIRS;LIBS" ${ARGN})
  set(dirs)
  foreach(dir IN LISTS ARG_DIRS)
    list(APPEND dirs "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  endforeach()
  vx_collect_sources(sources ${dirs})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${VX_INCLUDE_DIRS} "${CMAKE_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET vx-test-support)
    target_link_libraries(${name} PRIVATE vx-test-support vx-test-leaks)
  endif()
  target_compile_definitions(${name} PRIVATE VX_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
  vx_own_code(${name})
  if(ARG_ONE_PROCESS)
    # Programs whose every test needs an OpenGL window: starting the driver once costs
    # seconds, so the whole program is one ctest test and its tests share the window.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# vx_bench(NAME SOURCES file... LIBS lib...): one Google Benchmark program.
function(vx_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${VX_INCLUDE_DIRS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  vx_own_code(${name})
endfunction()
