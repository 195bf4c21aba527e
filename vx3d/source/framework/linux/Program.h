#pragma once

// The engine's program: start-up, the window's event loop and shutdown around the game's
// two hooks, framework::configure and framework::init. The executable's main only calls
// runProgram; the hooks come from the library linked beside this one (the game world, or a
// test application).
//
// The resource folder (the folder that holds the game's data folder) is the executable's
// own folder unless the setting VX_RESOURCE_DIR names another. Per-user folders live in
// $XDG_DATA_HOME, by default ~/.local/share.

namespace framework {

// Returns the process's exit status: 0 after a normal quit, 1 after a failure.
int runProgram(int argc, char** argv);

}  // namespace framework
