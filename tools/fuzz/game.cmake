# The engine above the core runtime for the harnesses of audio files, resource files,
# effect text, enciphered data files and the script functions: the renderer's interface
# (without the OpenGL back ends, apart from the effect files' text layer), the game
# resources, audio, the platform services, the application base class, the physics
# adapter and the game world, instrumented like the engine sources above. Drawing goes
# to the tests' recording context; sound to OpenAL Soft (ALSOFT_DRIVERS=null).
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
find_package(box2d REQUIRED)
find_package(OpenSSL REQUIRED)

# The platform services, below the Lua bridge (its web view interface uses them).
file(GLOB pf_sources CONFIGURE_DEPENDS "${VX_ROOT}/vx3d/source/pf/*.cpp"
     "${VX_ROOT}/vx3d/source/pf/linux/*.cpp")
add_library(vx-fuzz-pf STATIC ${pf_sources})
target_compile_options(vx-fuzz-pf PRIVATE -fsanitize=fuzzer-no-link,${VX_SANITIZERS})
target_link_libraries(vx-fuzz-pf PUBLIC vx-fuzz-engine)
target_link_libraries(vx-fuzz-lua PUBLIC vx-fuzz-pf)

set(game_sources)
foreach(dir vx3d/source/gr vx3d/source/audio
            vx3d/source/audio/openal vx3d/source/game vx3d/source/hgr vx3d/source/framework
            physics source/app source/scripting source/world source/levels source/drawing)
  file(GLOB found CONFIGURE_DEPENDS "${VX_ROOT}/${dir}/*.cpp")
  list(APPEND game_sources ${found})
endforeach()
list(APPEND game_sources "${VX_ROOT}/vx3d/source/gr/gl/GL_EffectParser_text.cpp"
     "${VX_ROOT}/tests/support/gr/RecordingContext.cpp" "${VX_ROOT}/tools/reswriter/ResWriter.cpp")

add_library(vx-fuzz-game STATIC ${game_sources})
target_include_directories(vx-fuzz-game PUBLIC "${VX_ROOT}/tests" "${VX_ROOT}/source")
target_compile_options(vx-fuzz-game PRIVATE -fsanitize=fuzzer-no-link,${VX_SANITIZERS})
target_link_libraries(vx-fuzz-game PUBLIC vx-fuzz-lua PkgConfig::MPG123 PkgConfig::OPENAL
                      box2d::box2d OpenSSL::Crypto)
# The demo game's data folder, made by the main build's vx-demo-data target.
target_compile_definitions(vx-fuzz-game PUBLIC VX_FUZZ_ROOT="${VX_ROOT}")

foreach(harness fuzz_audio fuzz_resources fuzz_effect fuzz_datafile fuzz_api)
  target_link_libraries(${harness} PRIVATE vx-fuzz-game)
endforeach()
target_sources(seedgen PRIVATE "${VX_ROOT}/tools/reswriter/ResWriter.cpp")
