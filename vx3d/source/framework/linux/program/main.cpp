// The engine's program: everything happens in the shell's runProgram.

#include "framework/linux/Program.h"

// In sanitizer builds: the D-Bus library that SDL uses keeps one block for the life of the
// process, which is not ours to report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
  return framework::runProgram(argc, argv);
}
