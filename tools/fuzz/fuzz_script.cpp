// Compiling scripts: lua::LuaState::compile on arbitrary text read from a stream in
// pieces, as scripts are read from their files, with the size given to compile taken
// from the input too (it may be shorter or longer than the text). The text runs under
// an instruction budget and a memory cap in an empty environment, so it reaches neither
// the files nor the process. A bad script must end in an engine exception and leave the
// interpreter working.

#include <lua.h>

#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "io/InputStream.h"
#include "lang/Ptr.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace {

// Hands out the text at most a given number of bytes per read, as a file stream may.
class PieceStream : public io::InputStream {
 public:
  PieceStream(const std::string& text, int piece) : m_text(text), m_piece(piece) {}

  int read(void* buffer, int count) override {
    int n = int(m_text.size() - m_position);
    if (count < n) {
      n = count;
    }
    if (m_piece < n) {
      n = m_piece;
    }
    if (n <= 0) {
      return 0;
    }
    std::memcpy(buffer, m_text.data() + m_position, size_t(n));
    m_position += size_t(n);
    return n;
  }
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return int(m_text.size() - m_position); }
  lang::String toString() const override { return "fuzz.lua"; }

 private:
  const std::string& m_text;
  size_t m_position = 0;
  int m_piece;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) {
    return 0;
  }
  static lang::Ptr<lua::LuaState> state(new lua::LuaState());
  // Small bounds, so that a script that loops or hoards ends quickly; the budget still
  // runs a few thousand instructions of any loop the parser let through.
  static const lua::LuaState::Bounds bounds = {20000, size_t(4) << 20};
  const std::string text = vxfuzz::text(data + 2, size - 2);
  // Byte 0: the piece size (1 to 256); byte 1: how the size passed to compile relates to
  // the text's (equal, shorter, longer).
  const int piece = data[0] + 1;
  int declared = int(text.size());
  if (data[1] % 3 == 1) {
    declared = int(text.size()) / 2;
  } else if (data[1] % 3 == 2) {
    declared = int(text.size()) + data[1];
  }
  vxfuzz::expectEngineErrorsOnly([&] {
    lua::LuaTable environment(state);
    PieceStream in(text, piece);
    state->compile(&in, declared, "fuzz.lua", &environment, bounds);
  });
  // Whatever happened, the interpreter goes on working.
  lua::LuaTable probe(state);
  const char check[] = "x = 1";
  state->compile(check, int(sizeof(check)) - 1, "probe", &probe);
  if (probe.getNumber("x") != 1.0f) {
    __builtin_trap();
  }
  // What the input left behind goes now: libFuzzer takes a run that ends with more
  // allocations than releases for a leak and scans the whole heap for it.
  lua_gc(state->interpreter(), LUA_GCCOLLECT, 0);
  return 0;
}
