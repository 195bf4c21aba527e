/*
 * Implements the field access of the LuaTable handle. Nearly every getter and setter goes through
 * readField or writeField: these push the referenced table, push the key through a pushKey
 * overload, and do a raw get or set. The reading or pushing step is a small callable defined in
 * this file, and a LuaStackRestore resets the stack height afterwards. FieldWriter is the
 * exception: it keeps the strings of a key table on the Lua stack, from m_top + 1 to m_top +
 * m_keys, with the selected table above them, so repeated writes copy keys that are already there.
 * pushMember deliberately leaves its value on the stack, and traverse feeds a LuaTableVisitor
 * depth first.
 */
#include "lua/LuaTable.h"

#include <lauxlib.h>
#include <lua.h>

#include <climits>
#include <cstring>
#include <vector>

#include "lang/Format.h"
#include "lang/throwError.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTableVisitor.h"

namespace lua {

namespace {

// A registry reference to a new empty table, or none without a state.
int newTableReference(LuaState* state) {
  if (!state) {
    return -1;
  }
  lua_State* lua = state->interpreter();
  lua_newtable(lua);
  // luaL_ref pops the new table and stores it in the registry, so the stack is back to its old
  // height and the returned reference alone keeps the table.
  return luaL_ref(lua, LUA_REGISTRYINDEX);
}

void pushKey(lua_State* lua, int index) {
  lua_pushinteger(lua, index);
}
void pushKey(lua_State* lua, const char* name) {
  lua_pushstring(lua, name);
}
void pushKey(lua_State* lua, const lang::String& name) {
  LuaState::pushString(lua, name);
}

// The key as the table error message shows it: the name, or the index as a number.
lang::Formattable keyArgument(int index) {
  return lang::Formattable(double(index));
}
lang::Formattable keyArgument(const char* name) {
  return lang::Formattable(name);
}
lang::Formattable keyArgument(const lang::String& name) {
  return lang::Formattable(name);
}

// A number key truncated toward zero; keys beyond the int range (and NaN) saturate
// instead of overflowing.
int toIndex(lua_Number key) {
  // The negated test is true both for NaN and for keys at or below INT_MIN. key == key tells them
  // apart, because NaN is unequal to itself: NaN gives 0, and -3e9 gives INT_MIN.
  if (!(key > lua_Number(INT_MIN))) {
    return key == key ? INT_MIN : 0;
  }
  if (key >= lua_Number(INT_MAX)) {
    return INT_MAX;
  }
  // In range here, so the cast truncates toward zero: 2.7 gives 2 and -2.7 gives -2, while 1e10
  // was already mapped to INT_MAX above.
  return int(key);
}

}  // namespace

LuaTable::LuaTable(LuaState* state) : LuaReference(state, newTableReference(state), Adopt()) {}

template <class Key, class Read>
auto LuaTable::readField(const Key& key, Read&& read) const {
  // The guard outlives read, so read still sees the field's value at -1. The table, and the value
  // that replaced the key, are dropped when the function returns.
  LuaStackRestore restore(boundInterpreter());
  lua_State* lua = pushValue();
  pushKey(lua, key);
  // lua_rawget pops the key and pushes the field's value. Raw access means __index never runs, and
  // a missing field reads as nil.
  lua_rawget(lua, -2);
  return read(lua);
}

template <class Key, class PushValue>
void LuaTable::writeField(const Key& key, PushValue&& pushFieldValue) {
  LuaStackRestore restore(boundInterpreter());
  lua_State* lua = pushValue();
  pushKey(lua, key);
  pushFieldValue(lua);
  // The stack holds table, key and value, so the table sits at -3. lua_rawset pops the key and
  // value without running __newindex, and a pushed nil deletes the field.
  lua_rawset(lua, -3);
}

namespace {

lang::String readString(lua_State* lua) {
  // lua_isstring is true for numbers too, so a number field comes back as text. Every other type
  // gives an empty string.
  return lua_isstring(lua, -1) ? LuaState::wholeString(lua, -1) : lang::String();
}
float readNumber(lua_State* lua) {
  // lua_tonumber yields 0 for values that do not convert, and the result is narrowed to float; a
  // field holding "2.5" reads as 2.5.
  return lua_tonumber(lua, -1);
}
bool readBoolean(lua_State* lua) {
  return lua_toboolean(lua, -1) != 0;
}
bool readIsNil(lua_State* lua) {
  return lua_isnil(lua, -1);
}
bool readIsString(lua_State* lua) {
  return lua_isstring(lua, -1) != 0;
}
bool readIsNumber(lua_State* lua) {
  return lua_isnumber(lua, -1) != 0;
}
bool readIsTable(lua_State* lua) {
  return lua_istable(lua, -1);
}
bool readIsBoolean(lua_State* lua) {
  return lua_isboolean(lua, -1);
}

auto pushNumber(float value) {
  return [value](lua_State* lua) { lua_pushnumber(lua, value); };
}
auto pushBoolean(bool value) {
  return [value](lua_State* lua) { lua_pushboolean(lua, value); };
}
auto pushTable(const LuaTable* value) {
  return [value](lua_State* lua) { LuaState::pushTable(lua, value); };
}
auto pushString(const lang::String& value) {
  // The string is captured by reference. This holds because writeField calls the lambda within the
  // same setter, while the caller's string still exists.
  return [&value](lua_State* lua) { LuaState::pushString(lua, value); };
}
auto pushString(const char* value) {
  return [value](lua_State* lua) { lua_pushstring(lua, value); };
}

}  // namespace

void LuaTable::setString(int index, const lang::String& value) {
  writeField(index, pushString(value));
}
void LuaTable::setString(int index, const char* value) {
  writeField(index, pushString(value));
}
void LuaTable::setString(const lang::String& name, const lang::String& value) {
  writeField(name, pushString(value));
}
void LuaTable::setString(const char* name, const lang::String& value) {
  writeField(name, pushString(value));
}
void LuaTable::setString(const lang::String& name, const char* value) {
  writeField(name, pushString(value));
}
void LuaTable::setString(const char* name, const char* value) {
  writeField(name, pushString(value));
}

void LuaTable::setNumber(int index, float value) {
  writeField(index, pushNumber(value));
}
void LuaTable::setNumber(const lang::String& name, float value) {
  writeField(name, pushNumber(value));
}
void LuaTable::setNumber(const char* name, float value) {
  writeField(name, pushNumber(value));
}

void LuaTable::setBoolean(int index, bool value) {
  writeField(index, pushBoolean(value));
}
void LuaTable::setBoolean(const lang::String& name, bool value) {
  writeField(name, pushBoolean(value));
}
void LuaTable::setBoolean(const char* name, bool value) {
  writeField(name, pushBoolean(value));
}

void LuaTable::setTable(int index, const LuaTable& value) {
  writeField(index, pushTable(&value));
}
void LuaTable::setTable(const lang::String& name, const LuaTable& value) {
  writeField(name, pushTable(&value));
}
void LuaTable::setTable(const char* name, const LuaTable& value) {
  writeField(name, pushTable(&value));
}
void LuaTable::setTable(int index, const LuaTable* value) {
  writeField(index, pushTable(value));
}
void LuaTable::setTable(const lang::String& name, const LuaTable* value) {
  writeField(name, pushTable(value));
}
void LuaTable::setTable(const char* name, const LuaTable* value) {
  writeField(name, pushTable(value));
}

// The stack holds the keys of the key table (from m_top + 1) and above them the selected
// table: a write pushes a copy of its key, the value, and sets the field.
LuaTable::FieldWriter::FieldWriter(const LuaTable& keys)
    : m_lua(keys.boundInterpreter()), m_top(lua_gettop(m_lua)), m_keys(0), m_selected(false) {
  // Puts the key table at m_top + 1.
  keys.pushValue();
  // lua_objlen measures the sequence part, so only keys 1..count are taken, and keys past a hole
  // in the sequence may be left out.
  const int count = int(lua_objlen(m_lua, -1));
  // Reserves room for count key copies plus the table, key and value of one write. On failure the
  // key table is dropped first, so the caller's stack is unchanged when the exception leaves.
  if (!lua_checkstack(m_lua, count + 4)) {
    lua_settop(m_lua, m_top);
    lang::throwError(
        LuaException(lang::Format("No room on the Lua stack for {0} field keys", double(count))));
  }
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(m_lua, m_top + 1, i);
  }
  // Removing the key table shifts the copies down so that key i sits at m_top + i, which pushKey
  // relies on. For example, with m_top 5 and three keys, they end up at slots 6, 7 and 8.
  lua_remove(m_lua, m_top + 1);
  m_keys = count;
}

LuaTable::FieldWriter::~FieldWriter() {
  // Drops the keys and any selected table, whether or not any write happened.
  lua_settop(m_lua, m_top);
}

void LuaTable::FieldWriter::select(const LuaTable& table) {
  // Stack slots belong to one interpreter, so a table bound to another one cannot be selected.
  if (table.boundInterpreter() != m_lua) {
    lang::throwError(LuaException(lang::Format("Field keys of another Lua interpreter")));
  }
  // Cuts the stack back to the keys, which drops the previously selected table, so only one table
  // ever lies above them.
  lua_settop(m_lua, m_top + m_keys);
  table.pushValue();
  m_selected = true;
}

void LuaTable::FieldWriter::pushKey(int key) {
  if (!m_selected) {
    lang::throwError(LuaException(lang::Format("No table selected for the field writes")));
  }
  // Checks both the range and the slot's type. With three keys, key 4 throws, and so does a slot
  // holding a number; key 2 pushes the copy at m_top + 2.
  if (key < 1 || key > m_keys || lua_type(m_lua, m_top + key) != LUA_TSTRING) {
    lang::throwError(
        LuaException(lang::Format("No field key at index {0} of the key table", double(key))));
  }
  lua_pushvalue(m_lua, m_top + key);
}

void LuaTable::FieldWriter::setNumber(int key, float value) {
  pushKey(key);
  lua_pushnumber(m_lua, value);
  // The stack holds the selected table, the key copy and the value, so the table is at -3.
  // lua_rawset pops the key and value and leaves the table on top for the next write.
  lua_rawset(m_lua, -3);
}

void LuaTable::FieldWriter::setBoolean(int key, bool value) {
  pushKey(key);
  lua_pushboolean(m_lua, value);
  lua_rawset(m_lua, -3);
}

void LuaTable::remove(int index) {
  // lua_pushnil fits the pusher signature directly, and storing nil removes the field.
  writeField(index, lua_pushnil);
}
void LuaTable::remove(const lang::String& name) {
  writeField(name, lua_pushnil);
}
void LuaTable::remove(const char* name) {
  writeField(name, lua_pushnil);
}

lang::String LuaTable::getString(int index) const {
  return readField(index, readString);
}
lang::String LuaTable::getString(const lang::String& name) const {
  return readField(name, readString);
}
lang::String LuaTable::getString(const char* name) const {
  return readField(name, readString);
}

float LuaTable::getNumber(int index) const {
  return readField(index, readNumber);
}
float LuaTable::getNumber(const lang::String& name) const {
  return readField(name, readNumber);
}
float LuaTable::getNumber(const char* name) const {
  return readField(name, readNumber);
}

bool LuaTable::getBoolean(int index) const {
  return readField(index, readBoolean);
}
bool LuaTable::getBoolean(const lang::String& name) const {
  return readField(name, readBoolean);
}
bool LuaTable::getBoolean(const char* name) const {
  return readField(name, readBoolean);
}

bool LuaTable::isNil(int index) const {
  return readField(index, readIsNil);
}
bool LuaTable::isNil(const lang::String& name) const {
  return readField(name, readIsNil);
}
bool LuaTable::isNil(const char* name) const {
  return readField(name, readIsNil);
}

bool LuaTable::isString(int index) const {
  return readField(index, readIsString);
}
bool LuaTable::isString(const lang::String& name) const {
  return readField(name, readIsString);
}
bool LuaTable::isString(const char* name) const {
  return readField(name, readIsString);
}

bool LuaTable::isNumber(int index) const {
  return readField(index, readIsNumber);
}
bool LuaTable::isNumber(const lang::String& name) const {
  return readField(name, readIsNumber);
}
bool LuaTable::isNumber(const char* name) const {
  return readField(name, readIsNumber);
}

bool LuaTable::isTable(int index) const {
  return readField(index, readIsTable);
}
bool LuaTable::isTable(const lang::String& name) const {
  return readField(name, readIsTable);
}
bool LuaTable::isTable(const char* name) const {
  return readField(name, readIsTable);
}

bool LuaTable::isBoolean(int index) const {
  return readField(index, readIsBoolean);
}
bool LuaTable::isBoolean(const lang::String& name) const {
  return readField(name, readIsBoolean);
}
bool LuaTable::isBoolean(const char* name) const {
  return readField(name, readIsBoolean);
}

namespace {

// Reads the table under the key: a new handle, or the table type error naming the key.
template <class Key>
auto tableReader(LuaState* state, const Key& key) {
  // The key is captured by reference. The reader runs inside the getter that made it, so the key
  // is still alive when the message is built.
  return [state, &key](lua_State* lua) {
    int type = lua_type(lua, -1);
    if (type != LUA_TTABLE) {
      lang::throwError(LuaException(lang::Format(
          "Tried to get value {0} from table, but type was {1} instead of {2}", keyArgument(key),
          LuaState::toString(LuaState::Type(type)), LuaState::toString(LuaState::TYPE_TABLE))));
    }
    // The handle is made from the value while it is still at -1, before readField's guard pops it.
    return state->toTable(-1);
  };
}

}  // namespace

LuaTable LuaTable::getTable(int index) const {
  return readField(index, tableReader(state(), index));
}
LuaTable LuaTable::getTable(const lang::String& name) const {
  return readField(name, tableReader(state(), name));
}
LuaTable LuaTable::getTable(const char* name) const {
  return readField(name, tableReader(state(), name));
}

void LuaTable::pushMember(int index) const {
  // This function has no guard. The table is pushed, the field is pushed over it, and lua_remove
  // takes the table out from under the field, so the net effect is exactly one value.
  lua_State* lua = pushValue();
  lua_rawgeti(lua, -1, index);
  lua_remove(lua, -2);
}

void LuaTable::pushMember(const lang::String& name) const {
  lua_State* lua = pushValue();
  LuaState::pushString(lua, name);
  lua_rawget(lua, -2);
  lua_remove(lua, -2);
}

void LuaTable::pushMember(const char* name) const {
  lua_State* lua = pushValue();
  lua_pushstring(lua, name);
  lua_rawget(lua, -2);
  lua_remove(lua, -2);
}

int LuaTable::size() const {
  LuaStackRestore restore(boundInterpreter());
  lua_State* lua = pushValue();
  int count = 0;
  // A nil key starts the iteration. Each lua_next pushes a key and a value, and popping the value
  // leaves the key for the next step; at the end, lua_next pops the key and returns 0.
  lua_pushnil(lua);
  // This counts every pair, hash part included, unlike lua_objlen which only measures the
  // sequence. It costs one step per pair.
  while (lua_next(lua, -2)) {
    ++count;
    lua_pop(lua, 1);
  }
  return count;
}

namespace {

// Walks the table on top of the stack. The tables on the way down are kept in path, so a
// table that contains itself is refused instead of being walked without end.
void walk(lua_State* lua, LuaTableVisitor& visitor, std::vector<const void*>& path) {
  // The table's address is its identity. It is compared against every table on the current path,
  // so each check costs one comparison per level of depth.
  const void* table = lua_topointer(lua, -1);
  for (const void* outer : path) {
    if (outer == table) {
      lang::throwError(LuaException(lang::Format("Cannot walk a Lua table that contains itself")));
    }
  }
  // Each level needs room for the key and value that lua_next pushes. Nesting deeper than the
  // stack can grow therefore ends in a LuaException.
  if (!lua_checkstack(lua, 3)) {
    lang::throwError(LuaException(lang::Format("Lua tables nested too deeply to walk")));
  }
  path.push_back(table);
  lua_pushnil(lua);
  while (lua_next(lua, -2)) {
    // A number key is read without converting it to text in place, which would confuse
    // lua_next.
    const char* name = nullptr;
    size_t nameLength = 0;
    int index = -1;
    if (lua_type(lua, -2) == LUA_TSTRING) {
      name = lua_tolstring(lua, -2, &nameLength);
    } else {
      // lua_tonumber, unlike lua_tolstring, never rewrites the key in place. A number key of 2.9
      // is reported as element 2.
      index = toIndex(lua_tonumber(lua, -2));
    }
    bool named = name || index < 0;
    // Only the whole key "_G" is the link to the globals; "_G\0x" is a key of its own.
    const bool globalsLink = name && nameLength == 2 && std::memcmp(name, "_G", 2) == 0;
    if (!globalsLink) {
      switch (lua_type(lua, -1)) {
        case LUA_TSTRING:
          if (named) {
            visitor.stringField(name, LuaState::wholeString(lua, -1));
          } else {
            visitor.stringElement(index, LuaState::wholeString(lua, -1));
          }
          break;
        case LUA_TNUMBER:
          if (named) {
            visitor.numberField(name, lua_tonumber(lua, -1));
          } else {
            visitor.numberElement(index, lua_tonumber(lua, -1));
          }
          break;
        case LUA_TBOOLEAN:
          if (named) {
            visitor.booleanField(name, lua_toboolean(lua, -1) != 0);
          } else {
            visitor.booleanElement(index, lua_toboolean(lua, -1) != 0);
          }
          break;
        case LUA_TTABLE:
          visitor.beginTable(name);
          // The nested table is the value at -1, so the recursive walk takes it as its own table.
          // It returns with the stack as it was: key and value still in place.
          walk(lua, visitor, path);
          visitor.endTable();
          break;
        default:
          break;
      }
    }
    // Pops the value but keeps the key for the next lua_next.
    lua_pop(lua, 1);
  }
  // The table leaves the path when its walk ends. A table that is shared by two sibling fields,
  // rather than nested in itself, is therefore walked twice instead of being refused.
  path.pop_back();
}

}  // namespace

void LuaTable::traverse(LuaTableVisitor& visitor) {
  // The guard pops the pushed table even when walk throws. In that case endWalk is not reached.
  LuaStackRestore restore(boundInterpreter());
  lua_State* lua = pushValue();
  std::vector<const void*> path;
  visitor.beginWalk();
  walk(lua, visitor, path);
  visitor.endWalk();
}

}  // namespace lua
