#pragma once

// Receives the entries of a table walked by lua::LuaTable::traverse. String keys arrive
// as names; other keys are read as numbers and truncated to an integer index, and a
// negative index arrives as a null name. Functions, userdata and threads are skipped. A
// name arrives as a C string, so it ends at the key's first zero byte.

#include "lang/String.h"

namespace lua {

class LuaTableVisitor {
 public:
  virtual ~LuaTableVisitor() {}

  virtual void stringField(const char* name, const lang::String& value) = 0;
  virtual void numberField(const char* name, double value) = 0;
  virtual void booleanField(const char* name, bool value) = 0;
  virtual void nilField(const char* name) = 0;

  virtual void stringElement(int index, const lang::String& value) = 0;
  virtual void numberElement(int index, double value) = 0;
  virtual void booleanElement(int index, bool value) = 0;
  virtual void nilElement(int index) = 0;

  // A nested table under a name (null when its key is not a string), walked between
  // the two calls.
  virtual void beginTable(const char* name) = 0;
  virtual void endTable() = 0;

  virtual void beginWalk() = 0;
  virtual void endWalk() = 0;
};

}  // namespace lua
