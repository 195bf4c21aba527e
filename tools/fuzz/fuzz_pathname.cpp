// io::PathName normalisation on arbitrary paths: the input is split at its first NUL into
// a folder and a name, joined every way the engine joins them, taken apart, and walked
// up to the root. Long paths must give io::IOException, never overrun the inside buffer.

#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "io/PathName.h"

namespace {

void takeApart(const io::PathName& path) {
  const lang::String whole = path.toString();
  // The parts together never say more than the whole path.
  const int parts = path.drive().length() + path.directory().length() + path.basename().length() +
                    path.suffix().length();
  if (parts > whole.length() || path.filename().length() > whole.length()) {
    __builtin_trap();
  }
  io::PathName up = path;
  for (int i = 0; i < 300 && up.toString().length() > 0; ++i) {
    const io::PathName parent = up.parent();
    if (parent.toString().length() >= up.toString().length()) {
      break;  // "/" and "a:" stay as they are
    }
    up = parent;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = vxfuzz::text(data, size);
  const size_t split = input.find('\0');
  const std::string dir = input.substr(0, split);
  const std::string name = split == std::string::npos ? std::string() : input.substr(split + 1);
  const std::string nameText = name.substr(0, name.find('\0'));

  vxfuzz::expectEngineErrorsOnly([&] { takeApart(io::PathName(dir.c_str())); });
  vxfuzz::expectEngineErrorsOnly([&] { takeApart(io::PathName(lang::String(dir.c_str()))); });
  vxfuzz::expectEngineErrorsOnly([&] { takeApart(io::PathName(dir.c_str(), nameText.c_str())); });
  vxfuzz::expectEngineErrorsOnly(
      [&] { takeApart(io::PathName(lang::String(dir.c_str()), lang::String(nameText.c_str()))); });
  vxfuzz::expectEngineErrorsOnly([&] {
    const io::PathName folder(dir.c_str());
    const io::PathName file(nameText.c_str());
    takeApart(io::PathName(folder, file));
  });
  return 0;
}
