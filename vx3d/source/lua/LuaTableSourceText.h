#pragma once

// Lua tables as Lua source text, the format of levels, saved settings and high scores.
// Writing a table gives text that, run as a chunk with a table as its environment, fills
// that table again; reading runs such text into a table. These are the bodies of
// lua::LuaTable::write and lua::LuaTable::read.

#include "lua/LuaState.h"

namespace io {
class InputStream;
class OutputStream;
}  // namespace io

namespace lua {

class LuaTable;

class LuaTableSourceText {
 public:
  // The bounds of reading: 50 million instructions and 256 MB, far above what any real
  // level or save needs (a 200 KB settings table takes well under a million
  // instructions and a few MB), so only hostile or broken text ever meets them.
  static const LuaState::Bounds kReadBounds;

  // Writes the table's entries, each preceded by margin blanks: nested false gives the
  // top-level form of files (name = value lines), true the form inside a table
  // constructor. A table that cannot be written so that it reads back (one that contains
  // itself, a top-level key that is not a Lua name, nesting or a count of values that the
  // reader's parser refuses) throws lua::LuaException before anything reaches the stream,
  // so a failed save leaves the previous file alone.
  static void write(const LuaTable& table, io::OutputStream* out, int margin, bool nested);

  // Runs the stream's text as a chunk whose environment is the table, within kReadBounds.
  // Precompiled chunks are refused; a syntax error leaves the table as it was.
  static void read(LuaTable& table, io::InputStream* in);
};

}  // namespace lua
