// The engine's program: everything happens in the shell's runProgram.

#include "framework/linux/Program.h"

int main(int argc, char** argv) {
  return framework::runProgram(argc, argv);
}
