// io::PropertyParser on arbitrary text: parse, walk every pair, and ask every key for
// its text and one typed value, the type taking turns from key to key (and shifted by
// the text's length) so that every getter meets every kind of value over a run without
// each input paying for six. A malformed text or value must give io::IOException.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "io/PropertyParser.h"
#include "lang/Array.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = vxfuzz::text(data, size);
  io::PropertyParser parser;
  vxfuzz::expectEngineErrorsOnly(
      [&] { parser.reset(lang::String().assign(input.data(), int(input.size())), "fuzz"); });
  // The pairs read before an error stay usable.
  std::vector<std::string> keys;
  vxfuzz::expectEngineErrorsOnly([&] {
    for (io::PropertyParser::ConstIterator it = parser.begin(); it != parser.end(); ++it) {
      keys.push_back(it.key());
      (void)std::string(it.value());
    }
  });
  keys.push_back("");
  keys.push_back("missing");
  size_t turn = size;
  for (const std::string& key : keys) {
    const char* k = key.c_str();
    lang::Array<char> out;
    if (parser.get(k, out) && (out.size() < 1 || out[out.size() - 1] != 0)) {
      __builtin_trap();
    }
    (void)parser.hasKey(k);
    (void)parser.getString(k);
    vxfuzz::expectEngineErrorsOnly([&] {
      switch (turn++ % 6) {
        case 0:
          (void)parser.getBoolean(k);
          break;
        case 1:
          (void)parser.getInt(k);
          break;
        case 2:
          (void)parser.getFloat(k);
          break;
        case 3:
          (void)parser.getFloat2(k);
          break;
        case 4:
          (void)parser.getFloat3(k);
          break;
        default:
          (void)parser.getFloat4(k);
          break;
      }
    });
  }
  return 0;
}
