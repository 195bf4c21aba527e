// The engine's program: everything happens in the shell's runProgram.

#include "framework/linux/Program.h"

// In sanitizer builds: the D-Bus library that SDL uses keeps one block for the life of the
// process, and Mesa's software rasteriser and its compiler lose a few of their own (the view
// keeps the driver loaded so that they carry its name); none of them is ours to report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libGLX_mesa.so\n";
}

int main(int argc, char** argv) {
  return framework::runProgram(argc, argv);
}
