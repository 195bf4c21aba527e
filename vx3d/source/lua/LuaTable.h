#pragma once

// The engine's handle on one Lua table: a state and a registry reference that keeps the
// table alive. The engine never copies tables; it reads and writes single fields through
// a handle, always raw (metamethods never run), and leaves the Lua stack as it found it.
// Copies share the table (see lua::LuaReference).

#include "lang/String.h"
#include "lua/LuaReference.h"

namespace io {
class InputStream;
class OutputStream;
}  // namespace io

namespace lua {

class LuaTableVisitor;

class LuaTable : public LuaReference {
 public:
  // Unbound: no state, no table.
  LuaTable() {}
  // A new empty table in state; unbound for a null state.
  explicit LuaTable(LuaState* state);

  // Every accessor needs a bound handle and throws lua::LuaException on an unbound one.
  void setString(int index, const lang::String& value);
  void setString(int index, const char* value);
  void setString(const lang::String& name, const lang::String& value);
  void setString(const char* name, const lang::String& value);
  void setString(const lang::String& name, const char* value);
  void setString(const char* name, const char* value);

  void setNumber(int index, float value);
  void setNumber(const lang::String& name, float value);
  void setNumber(const char* name, float value);

  void setBoolean(int index, bool value);
  void setBoolean(const lang::String& name, bool value);
  void setBoolean(const char* name, bool value);

  // A null pointer or an unbound handle stores nil, which removes the field.
  void setTable(int index, const LuaTable& value);
  void setTable(const lang::String& name, const LuaTable& value);
  void setTable(const char* name, const LuaTable& value);
  void setTable(int index, const LuaTable* value);
  void setTable(const lang::String& name, const LuaTable* value);
  void setTable(const char* name, const LuaTable* value);

  void remove(int index);
  void remove(const lang::String& name);
  void remove(const char* name);

  // The text of a string or a number; empty for every other type.
  lang::String getString(int index) const;
  lang::String getString(const lang::String& name) const;
  lang::String getString(const char* name) const;

  // A number, or a string that reads as one; 0 otherwise.
  float getNumber(int index) const;
  float getNumber(const lang::String& name) const;
  float getNumber(const char* name) const;

  // false only for nil and false.
  bool getBoolean(int index) const;
  bool getBoolean(const lang::String& name) const;
  bool getBoolean(const char* name) const;

  // A new handle on the table stored there; any other value throws lua::LuaException.
  LuaTable getTable(int index) const;
  LuaTable getTable(const lang::String& name) const;
  LuaTable getTable(const char* name) const;

  bool isNil(int index) const;
  bool isNil(const lang::String& name) const;
  bool isNil(const char* name) const;
  // Strings and numbers.
  bool isString(int index) const;
  bool isString(const lang::String& name) const;
  bool isString(const char* name) const;
  // Numbers and strings that read as numbers.
  bool isNumber(int index) const;
  bool isNumber(const lang::String& name) const;
  bool isNumber(const char* name) const;
  bool isTable(int index) const;
  bool isTable(const lang::String& name) const;
  bool isTable(const char* name) const;
  bool isBoolean(int index) const;
  bool isBoolean(const lang::String& name) const;
  bool isBoolean(const char* name) const;

  // Leaves the field's value on the Lua stack (one value higher than before); the one
  // accessor without a stack guard, used to push a script function before calling it.
  void pushMember(int index) const;
  void pushMember(const lang::String& name) const;
  void pushMember(const char* name) const;

  // Number of key/value pairs of every kind.
  int size() const;

  // The table as Lua source text, the format of levels and saves (lua::LuaTableSourceText).
  void write(io::OutputStream* out, int margin, bool nested);
  void read(io::InputStream* in);

  // Walks the table and its nested tables depth first for a visitor; the key "_G" is
  // skipped. A table that contains itself throws lua::LuaException.
  void traverse(LuaTableVisitor& visitor);

  // Raw writes of the same fields of many tables, for code that reports into them every
  // frame. The keys are the strings of a key table (a sequence made once, so no key is
  // hashed again), named by their index in it; the writer keeps the keys and the selected
  // table on the Lua stack and puts the stack back when it goes. Keys and tables
  // must be bound to one interpreter; a write before the first select, or under an index
  // that holds no string in the key table, throws lua::LuaException.
  class FieldWriter {
   public:
    explicit FieldWriter(const LuaTable& keys);
    ~FieldWriter();

    FieldWriter(const FieldWriter&) = delete;
    FieldWriter& operator=(const FieldWriter&) = delete;

    // The table the next writes go to.
    void select(const LuaTable& table);
    void setNumber(int key, float value);
    void setBoolean(int key, bool value);

   private:
    void pushKey(int key);

    lua_State* m_lua;
    int m_top;
    int m_keys;
    bool m_selected;
  };

 private:
  friend class LuaState;

  LuaTable(LuaState* state, int reference, Adopt) : LuaReference(state, reference, Adopt()) {}

  // Runs read(lua) with the field's value on top of the stack, under a stack guard.
  template <class Key, class Read>
  auto readField(const Key& key, Read&& read) const;
  // Stores the value that pushFieldValue(lua) pushes under the key, under a stack guard.
  template <class Key, class PushValue>
  void writeField(const Key& key, PushValue&& pushFieldValue);
};

}  // namespace lua
