#pragma once

// Lua tables as Lua source text, the format of levels, saved settings and high scores.
// Writing a table gives text that, run as a chunk with a table as its environment, fills
// that table again; reading runs such text into a table. These are the bodies of
// lua::LuaTable::write and lua::LuaTable::read.

namespace io {
class InputStream;
class OutputStream;
}  // namespace io

namespace lua {

class LuaTable;

class LuaTableSourceText {
 public:
  // Writes the table's entries, each preceded by margin blanks: nested false gives the
  // top-level form of files (name = value lines), true the form inside a table
  // constructor. A table that cannot be written so that it reads back (one that contains
  // itself, or a top-level key that is not a Lua name) throws lua::LuaException before
  // anything reaches the stream.
  static void write(const LuaTable& table, io::OutputStream* out, int margin, bool nested);

  // Runs the stream's text as a chunk whose environment is the table. Precompiled chunks
  // are refused; a syntax error leaves the table as it was.
  static void read(LuaTable& table, io::InputStream* in);
};

}  // namespace lua
