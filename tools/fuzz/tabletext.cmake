# The Lua interpreter and the engine's Lua bridge for fuzz_tabletext, instrumented like
# the engine sources above. The interpreter is built as the engine builds it (as C++ with
# single-precision numbers), from the sources scripts/setup.sh fetched.
set(VX_DEPS_DIR "${VX_ROOT}/build/deps" CACHE PATH "Where scripts/setup.sh put the fetched dependencies")
set(VX_SANITIZE ON)
include("${VX_ROOT}/cmake/Lua.cmake")
# Lua relies on signed wrap-around, so only the address checks go into it.
target_compile_options(lua51 PRIVATE -fsanitize=fuzzer-no-link,address)

file(GLOB lua_bridge_sources CONFIGURE_DEPENDS "${VX_ROOT}/vx3d/source/lua/*.cpp")
add_library(vx-fuzz-lua STATIC ${lua_bridge_sources})
target_compile_options(vx-fuzz-lua PRIVATE -fsanitize=fuzzer-no-link,${VX_SANITIZERS})
target_link_libraries(vx-fuzz-lua PUBLIC vx-fuzz-engine lua51)

target_link_libraries(fuzz_tabletext PRIVATE vx-fuzz-lua)
