// Number and word scanning on arbitrary text: lang::Double, lang::Float and lang::Integer
// parsing and lang::String::scanDouble/scanString. The text is NUL-terminated like
// every caller's; the end pointer must stay inside it.

#include <vector>

#include "FuzzSupport.h"
#include "lang/Double.h"
#include "lang/Float.h"
#include "lang/Integer.h"
#include "lang/String.h"

namespace {

void checkEnd(const char* text, size_t length, const char* end) {
  if (end < text || end > text + length) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the input and a NUL, so reading past it is an overread.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  const char* begin = text.data();
  const size_t length = size;

  const char* end = nullptr;
  int error = -1;
  lang::String::scanDouble(begin, &end, &error);
  checkEnd(begin, length, end);
  lang::String::scanDouble(begin, nullptr, nullptr);

  error = -1;
  end = nullptr;
  lang::Double::parse(begin, &end, &error);
  checkEnd(begin, length, end);
  vxfuzz::expectEngineErrorsOnly([&] { lang::Double::parse(begin); });

  error = -1;
  end = nullptr;
  lang::Float::parse(begin, &end, &error);
  checkEnd(begin, length, end);
  vxfuzz::expectEngineErrorsOnly([&] { lang::Float::parse(begin); });

  end = nullptr;
  lang::Integer::parse(begin, &end);
  checkEnd(begin, length, end);

  for (int room : {1, 2, 16}) {
    std::vector<char> word(size_t(room) + 1, '\x5A');
    end = nullptr;
    const int copied = lang::String::scanString(begin, word.data(), room, &end);
    checkEnd(begin, length, end);
    if (copied < 0 || copied >= room || word[size_t(room)] != '\x5A') {
      __builtin_trap();
    }
  }
  return 0;
}
