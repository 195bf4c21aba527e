# The fuzz harnesses as ordinary tests of the sanitizer build. Each harness's entry point
# is linked with ReplayMain.cpp into fuzz_<name>_replay, which runs once over the seed
# corpus that seedgen writes and over tools/fuzz/crashes/<name>/, every input a fuzzer
# ever crashed on; so a fixed crash that comes back fails CI. The libFuzzer campaigns
# themselves stay outside CI (README.md in this folder). Included by tests/CMakeLists.txt.
set(fuzz_dir "${CMAKE_SOURCE_DIR}/tools/fuzz")
set(fuzz_seeds "${CMAKE_BINARY_DIR}/fuzz-seeds")

add_executable(fuzz_seedgen "${fuzz_dir}/seedgen.cpp")
target_link_libraries(fuzz_seedgen PRIVATE vx-core vx-reswriter vx-scenewriter PNG::PNG)
vx_own_code(fuzz_seedgen)
add_test(NAME fuzz_seeds COMMAND fuzz_seedgen "${fuzz_seeds}")
set_tests_properties(fuzz_seeds PROPERTIES FIXTURES_SETUP fuzz_seeds)

# libFuzzer's input splitter is a header of clang's runtime package (libclang-rt-dev);
# the harnesses built by g++ get it alone, without the rest of clang's own headers.
file(GLOB fuzz_provider "/usr/lib/llvm-*/lib/clang/*/include/fuzzer/FuzzedDataProvider.h")
if(NOT fuzz_provider)
  message(FATAL_ERROR "fuzzer/FuzzedDataProvider.h not found: run scripts/setup.sh")
endif()
list(GET fuzz_provider 0 fuzz_provider)
configure_file("${fuzz_provider}" "${CMAKE_BINARY_DIR}/fuzz-include/fuzzer/FuzzedDataProvider.h"
               COPYONLY)

# The harnesses above the core runtime and what they link: the audio reader, the resource
# files (on the recording context), the effect files' text layer, and the game
# application on the demo game's data, which the build makes (vx-demo-data).
set(fuzz_game_harnesses fuzz_audio fuzz_resources fuzz_effect fuzz_datafile fuzz_api)
set(fuzz_game_libs vx-gameworld vx-game vx-audio vx-gl vx-test-gr vx-reswriter)

# A crash file added under crashes/ joins its harness's test at the next build.
file(GLOB_RECURSE fuzz_crash_files CONFIGURE_DEPENDS "${fuzz_dir}/crashes/*")
file(GLOB fuzz_harnesses CONFIGURE_DEPENDS "${fuzz_dir}/fuzz_*.cpp")
foreach(harness ${fuzz_harnesses})
  get_filename_component(name "${harness}" NAME_WE)
  string(REGEX REPLACE "^fuzz_" "" corpus "${name}")
  add_executable(${name}_replay "${harness}" "${fuzz_dir}/ReplayMain.cpp")
  target_include_directories(${name}_replay PRIVATE ${VX_INCLUDE_DIRS} "${fuzz_dir}"
                                                    "${CMAKE_BINARY_DIR}/fuzz-include")
  target_link_libraries(${name}_replay PRIVATE vx-core vx-lua)
  if(name IN_LIST fuzz_game_harnesses)
    target_link_libraries(${name}_replay PRIVATE ${fuzz_game_libs})
    target_compile_definitions(${name}_replay PRIVATE VX_FUZZ_ROOT="${CMAKE_SOURCE_DIR}")
    add_dependencies(${name}_replay vx-demo-data)
  elseif(name STREQUAL "fuzz_scene")
    target_link_libraries(${name}_replay PRIVATE vx-hgr vx-test-gr)
  endif()
  vx_own_code(${name}_replay)
  set(inputs "${fuzz_seeds}/${corpus}")
  if(IS_DIRECTORY "${fuzz_dir}/crashes/${corpus}")
    list(APPEND inputs "${fuzz_dir}/crashes/${corpus}")
  endif()
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${inputs})
  # The allocation cap turns a huge allocation from a small input into a failure, as
  # the fuzzers' -malloc_limit_mb does.
  set_tests_properties(${name}_replay PROPERTIES FIXTURES_REQUIRED fuzz_seeds TIMEOUT 300
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:max_allocation_size_mb=512;ALSOFT_DRIVERS=null")
endforeach()
