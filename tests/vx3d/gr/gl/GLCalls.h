#pragma once

// A counting layer over the OpenGL calls of the OpenGL 2.0 back end. Linking GLCalls.cpp
// into a program puts a recorder in front of every listed entry point: the OpenGL 1.1
// functions are defined here and pass on to the driver's, and the entry points that GLEW
// loads are wrapped each time glewInit runs. Everything still reaches real OpenGL; the
// recorder only notes each call with its arguments, for tests and benchmarks that
// check which calls a cache spares.

#include <string>
#include <vector>

namespace vxtest {

class GLCalls {
 public:
  // Forgets the calls recorded so far.
  static void clear();

  // Calls since the last clear, one text each: the name and its arguments, such as
  // "glViewport(0, 0, 800, 600)" (enumerants in hexadecimal, pointers as "ptr").
  static const std::vector<std::string>& log();

  // How many calls of that function were recorded, and all calls.
  static int count(const std::string& name);
  static int total() { return int(log().size()); }
  // Whether exactly this call, with these arguments, was recorded.
  static bool contains(const std::string& call);

  // Recording is on from the start; benchmarks turn it off to measure the bare calls.
  static void setRecording(bool on);
};

// An unsigned argument as the log shows it ("0x1f").
std::string hex(unsigned value);

}  // namespace vxtest
