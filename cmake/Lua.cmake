# Lua 5.1.5 compiled as C++ with single-precision numbers, so script errors unwind
# as C++ exceptions through the engine's frames. scripts/fetch-lua.sh prepares the sources.

set(VX_LUA_DIR "${VX_DEPS_DIR}/lua5.1/src")
if(NOT EXISTS "${VX_LUA_DIR}/lua.h")
  message(FATAL_ERROR "Lua sources not found in ${VX_LUA_DIR}: run scripts/setup.sh first")
endif()

set(lua_core lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser
    lstate lstring ltable ltm lundump lvm lzio lauxlib lbaselib ldblib liolib lmathlib
    loslib ltablib lstrlib loadlib linit)
set(lua_sources)
foreach(unit IN LISTS lua_core)
  list(APPEND lua_sources "${VX_LUA_DIR}/${unit}.c")
endforeach()
set_source_files_properties(${lua_sources} PROPERTIES LANGUAGE CXX)

add_library(lua51 STATIC ${lua_sources})
target_compile_definitions(lua51 PUBLIC LUA_USE_POSIX)
target_include_directories(lua51 SYSTEM PUBLIC "${VX_LUA_DIR}")
# Lua's own C code is not ours to warn about; compiling C as C++ needs -x c++.
target_compile_options(lua51 PRIVATE -x c++ -w)
# Lua 5.1 relies on signed wrap-around in places (hashing of number keys) and converts
# any number to an integer with a plain cast (lua_number2int); the undefined-behaviour
# checks are for our code, while memory checks stay on.
if(VX_SANITIZE)
  target_compile_options(lua51 PRIVATE -fno-sanitize=undefined,float-cast-overflow)
endif()
target_link_libraries(lua51 PUBLIC m ${CMAKE_DL_LIBS})
