// io::CommandLineParser on arbitrary argument vectors: the input split at zero bytes is
// the vector (the first piece the program), and every argument is also asked for as an
// option, with a few names that appear nowhere. Answers must stay inside the vector.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "io/CommandLineParser.h"
#include "lang/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(char(data[i]));
    }
  }
  std::vector<const char*> argv;
  for (const std::string& piece : pieces) {
    argv.push_back(piece.c_str());
  }
  const io::CommandLineParser parser(int(argv.size()), argv.data());
  if (parser.argc() != int(argv.size())) {
    __builtin_trap();
  }
  std::vector<std::string> names(pieces);
  names.insert(names.end(), {"", "-", "--data", "-width"});
  for (const std::string& name : names) {
    vxfuzz::expectEngineErrorsOnly([&] {
      (void)parser.hasOption(name.c_str());
      lang::String value;
      if (parser.getString(name.c_str(), &value)) {
        // The value is one of the arguments, so it holds no zero byte of its own.
        if (int(std::string(value.c_str()).size()) != value.length()) {
          __builtin_trap();
        }
      }
      int number = 0;
      (void)parser.getInt(name.c_str(), &number);
    });
  }
  for (int i = 0; i < parser.argc(); ++i) {
    if (parser.getArgv(i) != argv[size_t(i)]) {
      __builtin_trap();
    }
  }
  return 0;
}
