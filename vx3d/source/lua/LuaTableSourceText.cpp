#include "lua/LuaTableSourceText.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "io/InputStream.h"
#include "io/OutputStream.h"
#include "io/PathName.h"
#include "lang/Array.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace lua {

const LuaState::Bounds LuaTableSourceText::kReadBounds = {50000000, size_t(256) << 20};

namespace {

const int kMarginStep = 4;

// The deepest nesting of tables the writer produces. The interpreter's parser takes 200
// syntax levels: the chunk, one per enclosing table and one for a value, so a value
// inside 198 tables is the deepest it reads ("chunk has too many syntax levels"). Its
// other limits (constants and registers of one chunk) depend on the content, so the
// written text is compiled too.
const int kMaxNesting = 198;

// The longest text the writer produces. Compiled text takes up to about four times its
// length in memory and runs at most one instruction per two bytes, so text of this length
// always reads back within the read bounds.
const int kMaxTextLength = 16 << 20;

// A key written bare at the top level must be a Lua name, or the text would not compile (or, worse,
// would run what the key holds).
bool isLuaName(const char* text, size_t length) {
  static const std::string_view reserved[] = {
      "and", "break",    "do",     "else", "elseif", "end",   "false",
      "for", "function", "if",     "in",   "local",  "nil",   "not",
      "or",  "repeat",   "return", "then", "true",   "until", "while"};
  if (length == 0 || (text[0] >= '0' && text[0] <= '9')) {
    return false;
  }
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(c >= '0' && c <= '9')) {
      return false;
    }
  }
  const std::string_view name(text, length);
  for (const std::string_view& word : reserved) {
    if (word == name) {
      return false;
    }
  }
  return true;
}

[[noreturn]] void refuse(const lang::Format& reason) {
  lang::throwError(LuaException(reason));
}

// Builds the whole text before the stream sees any of it, so a table that cannot be written leaves
// nothing half-written behind.
class SourceWriter {
 public:
  explicit SourceWriter(lua_State* lua) : m_lua(lua) {}

  // The entries of the table at the (absolute) stack index, each preceded by margin blanks; nested
  // selects the form inside a table constructor.
  void writeEntries(int table, int margin, bool nested) {
    if (m_open.size() > kMaxNesting || !lua_checkstack(m_lua, 3)) {
      refuse(lang::Format("Failed to write Lua table: tables are nested deeper than {0} levels",
                          kMaxNesting));
    }
    const void* identity = lua_topointer(m_lua, table);
    if (m_open.indexOf(identity) >= 0) {
      refuse(lang::Format("Failed to write Lua table: the table contains itself"));
    }
    m_open.add(identity);

    bool first = true;
    bool named = false;
    lua_pushnil(m_lua);
    while (lua_next(m_lua, table)) {
      const int value = lua_gettop(m_lua);
      const int key = value - 1;
      if (lua_type(m_lua, key) == LUA_TSTRING) {
        size_t length = 0;
        const char* name = lua_tolstring(m_lua, key, &length);
        // A script object's link to the globals never reaches the text.
        if (!(length == 2 && std::memcmp(name, "_G", 2) == 0)) {
          if (nested && !first && !named) {
            // Positional values came first: end them so the named entry compiles.
            text(",\n");
          }
          writeNamed(name, length, value, margin, nested);
          first = false;
          named = true;
        }
      } else if (!nested) {
        refuse(lang::Format("Failed to write Lua table: a top-level key of type {0} is not a name",
                            LuaState::toString(LuaState::Type(lua_type(m_lua, key)))));
      } else if (named) {
        // Positions met after a named entry are left out.
        first = false;
      } else {
        if (first) {
          blanks(margin);
        } else {
          text(",");
        }
        first = false;
        writeValue(value, margin);
      }
      lua_pop(m_lua, 1);
    }
    m_open.remove(m_open.size() - 1);
  }

  // Compiles the text without running it, so that a table the reader could not read back
  // (too many constants or registers for one chunk, nesting the parser refuses) fails now
  // rather than when the save is loaded.
  void checkReadable() const {
    if (m_text.size() > kMaxTextLength) {
      char length[16];
      char limit[16];
      std::snprintf(length, sizeof(length), "%d", m_text.size());
      std::snprintf(limit, sizeof(limit), "%d", kMaxTextLength);
      refuse(
          lang::Format("Failed to write Lua table: its text of {0} bytes is longer than the "
                       "{1} bytes that reading is sure to accept",
                       length, limit));
    }
    struct Chunk {
      const char* data;
      size_t size;
      static const char* read(lua_State*, void* chunk, size_t* size) {
        Chunk* self = static_cast<Chunk*>(chunk);
        *size = self->size;
        self->size = 0;
        return *size > 0 ? self->data : nullptr;
      }
    } chunk = {m_text.data(), size_t(m_text.size())};
    LuaStackRestore restore(m_lua);
    if (lua_load(m_lua, Chunk::read, &chunk, "=table text") != 0) {
      const char* reason = lua_tostring(m_lua, -1);
      refuse(lang::Format("Failed to write Lua table: its text would not read back: {0}",
                          reason ? reason : "?"));
    }
  }

  void writeTo(io::OutputStream* out) const {
    if (m_text.size() > 0) {
      out->write(m_text.data(), m_text.size());
    }
  }

 private:
  void writeNamed(const char* name, size_t length, int value, int margin, bool nested) {
    blanks(margin);
    if (nested) {
      text("[");
      quoted(name, length);
      text("]");
    } else {
      if (!isLuaName(name, length)) {
        // The key shown whole, so the message names the key refused and no other.
        lang::String key;
        key.assign(name, int(std::min(length, size_t(INT32_MAX))));
        refuse(lang::Format("Failed to write Lua table: the top-level key \"{0}\" is not a name",
                            io::shownPath(key)));
      }
      text(name, length);
    }
    text(" = ");
    writeValue(value, margin);
    if (nested) {
      text(",");
    }
    text("\n");
  }

  void writeValue(int value, int margin) {
    switch (lua_type(m_lua, value)) {
      case LUA_TBOOLEAN:
        text(lua_toboolean(m_lua, value) ? "true" : "false");
        break;
      case LUA_TNUMBER:
        number(lua_tonumber(m_lua, value));
        break;
      case LUA_TSTRING: {
        size_t length = 0;
        const char* string = lua_tolstring(m_lua, value, &length);
        quoted(string, length);
        break;
      }
      case LUA_TTABLE:
        text("{\n");
        writeEntries(value, margin + kMarginStep, true);
        text("\n");
        blanks(margin);
        text("}");
        break;
      default:
        // Functions, userdata and threads have no text form.
        text("nil");
        break;
    }
  }

  // "%g" whenever that text reads back as the same float, otherwise the fewest digits that do (nine
  // always suffice). Infinities and NaN are written as expressions that evaluate to them, since Lua
  // has no literal for them. Those divide by the chunk's constant 0, which the interpreter shares
  // between 0 and -0 (whichever comes first): so -0 is never written as a constant, but computed
  // from the positive zero, and every zero and infinity in the text keeps its sign.
  void number(lua_Number value) {
    if (value == 0 && std::signbit(value)) {
      text("1/(-1/0)");
      return;
    }
    if (std::isnan(value)) {
      text("0/0");
      return;
    }
    if (std::isinf(value)) {
      text(value > 0 ? "1/0" : "-1/0");
      return;
    }
    char buffer[32];
    for (int digits = 6; digits <= 9; ++digits) {
      std::snprintf(buffer, sizeof(buffer), "%.*g", digits, double(value));
      if (std::strtof(buffer, nullptr) == value) {
        break;
      }
    }
    text(buffer);
  }

  // Quoted the way the interpreter's own %q quotes, so that every byte, zero bytes included, reads
  // back as it was and no string can end the literal early.
  void quoted(const char* string, size_t length) {
    text("\"");
    size_t plain = 0;
    for (size_t i = 0; i < length; ++i) {
      const char* escape = nullptr;
      switch (string[i]) {
        case '"':
          escape = "\\\"";
          break;
        case '\\':
          escape = "\\\\";
          break;
        case '\n':
          escape = "\\\n";
          break;
        case '\r':
          escape = "\\r";
          break;
        case '\0':
          escape = "\\000";
          break;
        default:
          continue;
      }
      text(string + plain, i - plain);
      text(escape);
      plain = i + 1;
    }
    text(string + plain, length - plain);
    text("\"");
  }

  void blanks(int count) {
    for (int i = 0; i < count; ++i) {
      m_text.add(' ');
    }
  }

  void text(const char* characters) { text(characters, std::strlen(characters)); }

  void text(const char* characters, size_t length) {
    if (length == 0) {
      return;
    }
    if (length > size_t(INT32_MAX - m_text.size())) {
      lang::throw_OutOfMemoryException();
    }
    const int start = m_text.size();
    m_text.resize(start + int(length), 0);
    std::memcpy(m_text.data() + start, characters, length);
  }

  lua_State* m_lua;
  lang::Array<char> m_text;
  // The tables being written, outermost first.
  lang::Array<const void*> m_open;
};

lua_State* interpreterOf(const LuaTable& table) {
  if (!table.state()) {
    refuse(lang::Format("Access to a Lua value through an unbound handle"));
  }
  return table.state()->interpreter();
}

// Pushes the handle's table; a handle that holds none throws.
void pushTableOf(lua_State* lua, const LuaTable& table) {
  LuaState::pushTable(lua, &table);
  if (!lua_istable(lua, -1)) {
    refuse(lang::Format("Access to a Lua value through an unbound handle"));
  }
}

}  // namespace

void LuaTableSourceText::write(const LuaTable& table, io::OutputStream* out, int margin,
                               bool nested) {
  lua_State* lua = interpreterOf(table);
  LuaStackRestore restore(lua);
  pushTableOf(lua, table);
  SourceWriter writer(lua);
  writer.writeEntries(lua_gettop(lua), margin, nested);
  writer.checkReadable();
  writer.writeTo(out);
}

void LuaTableSourceText::read(LuaTable& table, io::InputStream* in) {
  lua_State* lua = interpreterOf(table);
  {
    LuaStackRestore restore(lua);
    pushTableOf(lua, table);
  }
  table.state()->compile(in, in->available(), in->toString(), &table, kReadBounds);
}

void LuaTable::write(io::OutputStream* out, int margin, bool nested) {
  LuaTableSourceText::write(*this, out, margin, nested);
}

void LuaTable::read(io::InputStream* in) {
  LuaTableSourceText::read(*this, in);
}

}  // namespace lua
