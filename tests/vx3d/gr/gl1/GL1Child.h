#pragma once

// Running one test of this program in a child process under other Mesa settings. Kept
// apart from the renderer's headers: <fcntl.h>, which the spawning needs, defines macros
// named like ContextObject's lock types.

#include <map>
#include <string>

namespace vxtest {

// Runs the disabled test `name` (suite.DISABLED_test) of this program in a child process
// with the environment added; its output goes to output. Returns the exit status (-1
// when it did not exit normally).
int runChildTest(const std::string& name, const std::map<std::string, std::string>& environment,
                 std::string* output);

}  // namespace vxtest
