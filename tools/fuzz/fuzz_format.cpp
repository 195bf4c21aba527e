// lang::Format with an arbitrary pattern: the first byte chooses how many arguments there
// are and which of them are numbers or texts, the rest is the pattern.

#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "lang/Format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  const unsigned kinds = data[0] | (data[1] << 8);
  const std::string pattern = vxfuzz::text(data + 2, size - 2);
  static const double numbers[] = {0, -1, 3.5, 1e300, -1e-300, 2147483648.0, 65535, 1.0 / 3};
  lang::Formattable arguments[lang::Format::kMaxArguments];
  const int count = int(kinds % (lang::Format::kMaxArguments + 1));
  for (int i = 0; i < count; ++i) {
    lang::Formattable argument;
    if ((kinds >> (4 + i)) & 1) {
      argument = lang::Formattable(lang::String("{0}{1,x}{"));
    } else {
      argument = lang::Formattable(numbers[(i + kinds) % 8]);
    }
    arguments[i].swap(argument);
  }
  vxfuzz::expectEngineErrorsOnly([&] {
    // Patterns may hold NUL bytes: a String keeps them.
    const lang::Format format(lang::String().assign(pattern.data(), int(pattern.size())), count,
                              static_cast<const lang::Formattable*>(arguments));
    const lang::String whole = format.format();
    const int total = format.format(nullptr, 0);
    // Rendering into any buffer gives the same length and never writes beyond it.
    for (int room : {1, 7, whole.length(), whole.length() + 1, total}) {
      std::vector<char> buffer(size_t(room) + 1, '\x5A');
      const int needed = format.format(buffer.data(), room);
      if (needed != total || buffer[size_t(room)] != '\x5A') {
        __builtin_trap();
      }
      if (room > 0 && std::strlen(buffer.data()) >= size_t(room)) {
        __builtin_trap();
      }
    }
  });
  return 0;
}
