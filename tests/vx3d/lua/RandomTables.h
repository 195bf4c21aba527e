#pragma once

// Random Lua tables in the shapes that table text keeps, built from a stream of bytes so
// that both the round-trip property test and the table-text fuzzer drive the same
// generator; and an exact comparison of two tables.
//
// The shapes: top-level keys are Lua names; a nested table holds a list, named entries
// (any bytes, keywords included), or a list followed by named entries. Values are
// booleans, numbers (-0, denormals, infinities, NaN among them), strings of any bytes and
// nested tables. Lists stay short enough, and nesting shallow enough, for the parser's
// registers; a separate chain reaches deep nesting.

#include <lua.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace vxtest {

// Hands out the bytes of a buffer, then zeros.
class ByteSource {
 public:
  ByteSource(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_next(0) {}

  uint8_t byte() { return m_next < m_size ? m_data[m_next++] : 0; }
  uint32_t word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value = (value << 8) | byte();
    }
    return value;
  }
  bool exhausted() const { return m_next >= m_size; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_next;
};

class RandomTables {
 public:
  static const int kMaxDepth = 6;
  static const int kMaxItems = 16;
  static const int kMaxChain = 190;

  RandomTables(lua_State* lua, ByteSource& bytes) : m_lua(lua), m_bytes(bytes) {}

  // Pushes a table for the top level of a file: named entries only.
  void pushTopLevel() {
    const int count = m_bytes.byte() % (kMaxItems + 1);
    // Now and then a long chain of nested tables.
    const bool chain = m_bytes.byte() % 32 == 1;
    lua_createtable(m_lua, 0, count);
    for (int i = 0; i < count && !m_bytes.exhausted(); ++i) {
      pushName();
      pushValue(kMaxDepth);
      lua_rawset(m_lua, -3);
    }
    if (chain) {
      pushName();
      pushChain(1 + m_bytes.byte() % kMaxChain);
      lua_rawset(m_lua, -3);
    }
  }

 private:
  void pushValue(int depth) {
    switch (m_bytes.byte() % 8) {
      case 0:
        lua_pushboolean(m_lua, m_bytes.byte() & 1);
        break;
      case 1:
      case 2:
      case 3:
        lua_pushnumber(m_lua, number());
        break;
      case 4:
      case 5:
        pushString(m_bytes.byte() % 24);
        break;
      default:
        if (depth > 0) {
          pushNested(depth - 1);
        } else {
          lua_pushnumber(m_lua, number());
        }
        break;
    }
  }

  void pushNested(int depth) {
    const int shape = m_bytes.byte() % 3;
    const int listed = shape == 1 ? 0 : m_bytes.byte() % (kMaxItems + 1);
    const int named = shape == 0 ? 0 : m_bytes.byte() % (kMaxItems + 1);
    // Sized ahead, so positions 1..n live in the list part and the walk meets them first.
    lua_createtable(m_lua, listed, named);
    for (int i = 1; i <= listed; ++i) {
      pushValue(depth);
      lua_rawseti(m_lua, -2, i);
    }
    for (int i = 0; i < named; ++i) {
      pushKey();
      pushValue(depth);
      lua_rawset(m_lua, -3);
    }
  }

  // Tables nested depth deep, each holding the next under a name or as its only item.
  void pushChain(int depth) {
    lua_newtable(m_lua);
    pushNumberOrNothing();
    for (int level = 1; level < depth; ++level) {
      lua_createtable(m_lua, 1, 1);
      lua_insert(m_lua, -2);
      if (m_bytes.byte() & 1) {
        lua_rawseti(m_lua, -2, 1);
      } else {
        lua_setfield(m_lua, -2, "next");
      }
    }
  }

  void pushNumberOrNothing() {
    if (m_bytes.byte() & 1) {
      lua_pushnumber(m_lua, number());
      lua_setfield(m_lua, -2, "leaf");
    }
  }

  float number() {
    static const float special[] = {0.0f,
                                    -0.0f,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::denorm_min(),
                                    -std::numeric_limits<float>::denorm_min(),
                                    1e-40f,
                                    std::numeric_limits<float>::min(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::max(),
                                    16777217.0f,
                                    0.1f,
                                    -2147483648.0f,
                                    2147483648.0f,
                                    1.0f};
    const uint8_t choice = m_bytes.byte();
    if (choice < 2 * sizeof(special) / sizeof(special[0])) {
      return special[choice / 2];
    }
    const uint32_t bits = m_bytes.word();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
  }

  void pushString(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      text += char(m_bytes.byte());
    }
    lua_pushlstring(m_lua, text.data(), text.size());
  }

  // A name for the top level: a letter or underscore, then letters, digits and
  // underscores; never a keyword nor "_G".
  void pushName() {
    static const char first[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    static const char rest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    std::string name(1, first[m_bytes.byte() % (sizeof(first) - 1)]);
    const int length = m_bytes.byte() % 10;
    for (int i = 0; i < length; ++i) {
      name += rest[m_bytes.byte() % (sizeof(rest) - 1)];
    }
    if (name == "_G" || isKeyword(name)) {
      name = "n_" + name;
    }
    lua_pushlstring(m_lua, name.data(), name.size());
  }

  // A key inside a table: keywords, and strings of any bytes but "_G".
  void pushKey() {
    static const char* const keywords[] = {
        "and",  "break", "do",    "else", "elseif", "end", "false",  "for",    "function",
        "if",   "in",    "local", "nil",  "not",    "or",  "repeat", "return", "then",
        "true", "until", "while", "",     "]]",     "\"",  "G"};
    const uint8_t choice = m_bytes.byte();
    if (choice < sizeof(keywords) / sizeof(keywords[0])) {
      lua_pushstring(m_lua, keywords[choice]);
      return;
    }
    pushString(1 + m_bytes.byte() % 12);
    if (lua_objlen(m_lua, -1) == 2 && std::memcmp(lua_tostring(m_lua, -1), "_G", 2) == 0) {
      lua_pop(m_lua, 1);
      lua_pushliteral(m_lua, "_G_");
    }
  }

  static bool isKeyword(const std::string& name) {
    static const char* const keywords[] = {
        "and", "break",    "do",     "else", "elseif", "end",   "false",
        "for", "function", "if",     "in",   "local",  "nil",   "not",
        "or",  "repeat",   "return", "then", "true",   "until", "while"};
    for (const char* keyword : keywords) {
      if (name == keyword) {
        return true;
      }
    }
    return false;
  }

  lua_State* m_lua;
  ByteSource& m_bytes;
};

// Whether the tables at the two stack positions hold the same keys and values, nested
// tables compared the same way; numbers must match bit for bit (-0 is not 0), except that
// every NaN equals every NaN. On a difference, *where names the path to it.
inline bool sameTables(lua_State* lua, int a, int b, std::string* where,
                       const std::string& path = "") {
  a = a < 0 ? lua_gettop(lua) + a + 1 : a;
  b = b < 0 ? lua_gettop(lua) + b + 1 : b;
  if (!lua_checkstack(lua, 8)) {
    *where = path + " (no room on the Lua stack)";
    return false;
  }
  int countA = 0;
  int countB = 0;
  lua_pushnil(lua);
  while (lua_next(lua, b)) {
    ++countB;
    lua_pop(lua, 1);
  }
  lua_pushnil(lua);
  while (lua_next(lua, a)) {
    ++countA;
    const int value = lua_gettop(lua);
    std::string at = path + "/";
    if (lua_type(lua, value - 1) == LUA_TSTRING) {
      size_t length = 0;
      const char* key = lua_tolstring(lua, value - 1, &length);
      at += std::string(key, length);
    } else {
      at += "#" + std::to_string(lua_tonumber(lua, value - 1));
    }
    lua_pushvalue(lua, value - 1);
    lua_rawget(lua, b);
    const int other = lua_gettop(lua);
    bool same = lua_type(lua, value) == lua_type(lua, other);
    if (same) {
      switch (lua_type(lua, value)) {
        case LUA_TNUMBER: {
          const float x = float(lua_tonumber(lua, value));
          const float y = float(lua_tonumber(lua, other));
          same = (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof(x)) == 0;
          break;
        }
        case LUA_TSTRING: {
          size_t lengthX = 0;
          size_t lengthY = 0;
          const char* x = lua_tolstring(lua, value, &lengthX);
          const char* y = lua_tolstring(lua, other, &lengthY);
          same = lengthX == lengthY && std::memcmp(x, y, lengthX) == 0;
          break;
        }
        case LUA_TBOOLEAN:
          same = lua_toboolean(lua, value) == lua_toboolean(lua, other);
          break;
        case LUA_TTABLE:
          if (!sameTables(lua, value, other, where, at)) {
            lua_settop(lua, value - 2);
            return false;
          }
          break;
        default:
          same = false;
          break;
      }
    }
    if (!same) {
      *where = at;
      lua_settop(lua, value - 2);
      return false;
    }
    lua_settop(lua, value - 1);
  }
  if (countA != countB) {
    *where =
        path + " (" + std::to_string(countA) + " entries against " + std::to_string(countB) + ")";
    return false;
  }
  return true;
}

}  // namespace vxtest
