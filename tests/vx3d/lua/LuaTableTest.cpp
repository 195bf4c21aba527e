/*
 * Tests the LuaTable handle against a real interpreter. Typed tests run every getter, setter and
 * type test over three key forms and check both what C++ reads back and what Lua's type() reports
 * for the same field. Further tests cover string and number conversions, zero bytes, the messages
 * of failed reads, size, and reference lifetime, which is seen through a weak-valued watcher and a
 * forced collection. They also cover unbound handles, the FieldWriter that writes under names
 * taken from a key table, and traverse with a recording visitor. Most engine calls run inside
 * expectStackKept, so a leaked or missing stack slot fails the test.
 */
#include "lua/LuaTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "lang/String.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "lua/LuaTableVisitor.h"
#include "vx3d/lua/LuaTestSupport.h"

namespace lua {
namespace {

// Takes exactly length bytes through assign, so a value such as "a\0b" keeps all three bytes for
// the zero-byte test.
lang::String bytes(const char* data, int length) {
  lang::String text;
  text.assign(data, length);
  return text;
}

// Converts by length rather than by c_str alone, so zero bytes inside the value still take part in
// comparisons.
std::string text(const lang::String& value) {
  return std::string(value.c_str(), value.length());
}

// Extends the base fixture with ways to expose a table to scripts and to see whether any handle
// still keeps a table reachable.
class LuaTableTest : public LuaStateTestBase {
 protected:
  // Publishes the table as the global t, so scripts can look at it.
  void publish(const LuaTable& table) { state->globals()->setTable("t", table); }

  // A weak table that watches a Lua table, to see whether any reference keeps it alive.
  LuaTable watch(const LuaTable& table) {
    // The __mode 'v' metatable makes slot 1 a weak reference, so the watcher never keeps the table
    // alive itself; the returned handle keeps the watcher alive even if a later call rebinds the
    // global.
    run("watched = setmetatable({}, {__mode = 'v'})");
    LuaTable watched = state->globals()->getTable("watched");
    watched.setTable(1, table);
    return watched;
  }

  // A full collection clears the weak slot 1 only when no other reference, such as a live LuaTable
  // handle, still reaches the watched table.
  bool collected(const LuaTable& watched) {
    lua_gc(state->interpreter(), LUA_GCCOLLECT, 0);
    return watched.isNil(1);
  }
};

// The three key forms of every accessor: a C string, a lang::String and an int index,
// each with the Lua expression that reaches the same field.
template <class Key>
struct KeyForm;

template <>
struct KeyForm<const char*> {
  static const char* key() { return "field"; }
  static const char* absent() { return "absent"; }
  static const char* field() { return "t.field"; }
};

template <>
struct KeyForm<lang::String> {
  static lang::String key() { return lang::String("field"); }
  static lang::String absent() { return lang::String("absent"); }
  static const char* field() { return "t.field"; }
};

// Index 7 is the stored key and 8 is never written, so absent() always reads as nil; "t[7]"
// reaches the same slot from Lua.
template <>
struct KeyForm<int> {
  static int key() { return 7; }
  static int absent() { return 8; }
  static const char* field() { return "t[7]"; }
};

template <class Key>
class LuaTableKeyTest : public LuaTableTest {};

using KeyForms = ::testing::Types<const char*, lang::String, int>;
// Each TYPED_TEST below runs once per key form, three times in all.
TYPED_TEST_SUITE(LuaTableKeyTest, KeyForms);

// What every getter and type test gives for one stored value.
struct Reading {
  // The text getString gives, compared through text() so zero bytes count.
  std::string string;
  float number;
  bool boolean, isNil, isString, isNumber, isTable, isBoolean;
  // What Lua's type() reports for the field once the table is published.
  const char* luaType;
};

// Rows to note: the C string "12" reads as the number 12 and passes isNumber, yet type() still
// says "string"; 0 and "text" make getBoolean true, because only nil and false are false.
TYPED_TEST(LuaTableKeyTest, EveryAccessorOnEveryStoredType) {
  using Form = KeyForm<TypeParam>;
  const TypeParam key = Form::key();
  LuaTable inner(this->state.ptr());
  // Each row stores into a fresh table through store, then all eight readings are compared.
  const struct {
    const char* what;
    std::function<void(LuaTable&)> store;
    Reading reading;
  } cases[] = {
      {"nothing", [](LuaTable&) {}, {"", 0, false, true, false, false, false, false, "nil"}},
      {"string",
       [&](LuaTable& t) { t.setString(key, lang::String("text")); },
       {"text", 0, true, false, true, false, false, false, "string"}},
      {"C string",
       [&](LuaTable& t) { t.setString(key, "12"); },
       {"12", 12, true, false, true, true, false, false, "string"}},
      {"number",
       [&](LuaTable& t) { t.setNumber(key, 2.5f); },
       {"2.5", 2.5f, true, false, true, true, false, false, "number"}},
      {"zero",
       [&](LuaTable& t) { t.setNumber(key, 0); },
       {"0", 0, true, false, true, true, false, false, "number"}},
      {"true",
       [&](LuaTable& t) { t.setBoolean(key, true); },
       {"", 0, true, false, false, false, false, true, "boolean"}},
      {"false",
       [&](LuaTable& t) { t.setBoolean(key, false); },
       {"", 0, false, false, false, false, false, true, "boolean"}},
      {"table",
       [&](LuaTable& t) { t.setTable(key, inner); },
       {"", 0, true, false, false, false, true, false, "table"}},
      {"table by pointer",
       [&](LuaTable& t) { t.setTable(key, &inner); },
       {"", 0, true, false, false, false, true, false, "table"}},
      {"removed",
       [&](LuaTable& t) {
         t.setNumber(key, 1);
         // Removing the key leaves the same readings as never storing it.
         t.remove(key);
       },
       {"", 0, false, true, false, false, false, false, "nil"}},
      {"null table",
       [&](LuaTable& t) {
         t.setNumber(key, 1);
         // Storing a null table pointer clears a value that was there.
         t.setTable(key, nullptr);
       },
       {"", 0, false, true, false, false, false, false, "nil"}},
      {"unbound table",
       [&](LuaTable& t) {
         t.setNumber(key, 1);
         // Storing an unbound handle clears the key in the same way as a null pointer.
         t.setTable(key, LuaTable());
       },
       {"", 0, false, true, false, false, false, false, "nil"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LuaTable table(this->state.ptr());
    // Storing must also leave the stack height unchanged, not only reading.
    this->expectStackKept([&] { c.store(table); });
    const Reading& r = c.reading;
    this->expectStackKept([&] {
      EXPECT_EQ(r.string, text(table.getString(key)));
      EXPECT_EQ(r.number, table.getNumber(key));
      EXPECT_EQ(r.boolean, table.getBoolean(key));
      EXPECT_EQ(r.isNil, table.isNil(key));
      EXPECT_EQ(r.isString, table.isString(key));
      EXPECT_EQ(r.isNumber, table.isNumber(key));
      EXPECT_EQ(r.isTable, table.isTable(key));
      EXPECT_EQ(r.isBoolean, table.isBoolean(key));
    });
    this->publish(table);
    // For the int form this runs "seen = type(t[7])", reaching the field by the Lua path.
    this->run((std::string("seen = type(") + Form::field() + ")").c_str());
    EXPECT_EQ(r.luaType, text(this->state->globals()->getString("seen")));
  }
}

TYPED_TEST(LuaTableKeyTest, GetTableGivesAHandleOnTheSameTable) {
  const TypeParam key = KeyForm<TypeParam>::key();
  LuaTable table(this->state.ptr());
  LuaTable inner(this->state.ptr());
  table.setTable(key, inner);
  LuaTable read;
  // read starts unbound and is assigned inside the stack check, so the assignment and getTable are
  // checked together.
  this->expectStackKept([&] { read = table.getTable(key); });
  read.setNumber("x", 3);
  // Reading 3 through inner shows that getTable gives a handle on the stored table, not a copy of
  // it.
  EXPECT_EQ(3.0f, inner.getNumber("x"));
}

TYPED_TEST(LuaTableKeyTest, PushMemberLeavesTheValueOnTheStack) {
  const TypeParam key = KeyForm<TypeParam>::key();
  LuaTable table(this->state.ptr());
  table.setNumber(key, 4);
  int before = this->state->top();
  // pushMember is meant to leave one value, so it runs outside expectStackKept and the height is
  // checked by hand.
  table.pushMember(key);
  EXPECT_EQ(before + 1, this->state->top());
  EXPECT_EQ(4.0f, this->state->toNumber(-1));
  table.pushMember(KeyForm<TypeParam>::absent());
  // An absent key pushes nil rather than pushing nothing.
  EXPECT_TRUE(this->state->isNil(-1));
}

TYPED_TEST(LuaTableKeyTest, MetamethodsHaveNoEffect) {
  const TypeParam key = KeyForm<TypeParam>::key();
  LuaTable table(this->state.ptr());
  this->publish(table);
  // Both metamethods would be visible if access went through them: reads would give 5 and writes
  // would raise an error.
  this->run(
      "setmetatable(t, {__index = function() return 5 end, "
      "__newindex = function() error('no writes') end})");
  // The getters read the table raw, so __index never supplies its 5.
  EXPECT_TRUE(table.isNil(key));
  EXPECT_EQ(0.0f, table.getNumber(key));
  // The write succeeds, so __newindex never runs.
  table.setNumber(key, 6);
  EXPECT_EQ(6.0f, table.getNumber(key));
}

TEST_F(LuaTableTest, ValuesTakeTheirSourceText) {
  LuaTable table(state.ptr());
  table.setString(1, "second");
  table.setString(lang::String("from string"), lang::String("value"));
  table.setString(lang::String("mixed"), "c string");
  table.setString("c key", lang::String("string value"));
  publish(table);
  // Covers all four combinations of C string and lang::String for the key and the value.
  run("joined = t[1] .. '|' .. t['from string'] .. '|' .. t.mixed .. '|' .. t['c key']");
  EXPECT_EQ("second|value|c string|string value", text(state->globals()->getString("joined")));
}

TEST_F(LuaTableTest, StringKeysAndValuesKeepTheirZeroBytes) {
  LuaTable table(state.ptr());
  lang::String key = bytes("a\0b", 3);
  table.setString(key, bytes("x\0y", 3));
  EXPECT_EQ(std::string("x\0y", 3), text(table.getString(key)));
  // "a" being nil shows that the key was not cut at its zero byte.
  EXPECT_TRUE(table.isNil("a"));
  publish(table);
  // The Lua escape \0 rebuilds the same three-byte key; # then gives 3.
  run("length = #t['a\\0b']");
  EXPECT_EQ(3.0f, globalNumber("length"));
}

TEST_F(LuaTableTest, NumbersReadAsTextAndNumericTextAsNumbers) {
  LuaTable table(state.ptr());
  table.setNumber("five", 5);
  table.setString("text", "3.5");
  table.setString("word", "abc");
  EXPECT_EQ("5", text(table.getString("five")));
  EXPECT_TRUE(table.isNumber("text"));
  // Lua's numeric-string coercion lets "3.5" read as 3.5, while "abc" reads as 0.
  EXPECT_EQ(3.5f, table.getNumber("text"));
  EXPECT_FALSE(table.isNumber("word"));
  EXPECT_EQ(0.0f, table.getNumber("word"));
}

TEST_F(LuaTableTest, GetTableOfAnotherTypeNamesKeyAndType) {
  LuaTable table(state.ptr());
  table.setNumber("x", 3);
  table.setString(2, "two");
  const struct {
    std::function<void()> get;
    const char* message;
  } cases[] = {
      {[&] { table.getTable("x"); },
       "Tried to get value x from table, but type was NUMBER instead of TABLE"},
      {[&] { table.getTable(lang::String("absent")); },
       "Tried to get value absent from table, but type was NIL instead of TABLE"},
      {[&] { table.getTable(2); },
       "Tried to get value 2 from table, but type was STRING instead of TABLE"},
  };
  for (const auto& c : cases) {
    // The stack check sits inside luaErrorOf, so the height is checked before the exception is
    // rethrown and its message compared.
    EXPECT_EQ(c.message, luaErrorOf([&] { expectStackKept(c.get); }));
  }
}

TEST_F(LuaTableTest, SizeCountsEveryKind) {
  LuaTable table(state.ptr());
  EXPECT_EQ(0, table.size());
  publish(table);
  // Three list items, one name, one boolean key and one fractional key: six entries, so size
  // counts every key, not only the list part.
  run("t[1], t[2], t[3], t.name, t[true], t[2.5] = 1, 2, 3, 'n', 4, 5");
  expectStackKept([&] { EXPECT_EQ(6, table.size()); });
  // Removing a key that was never set neither fails nor changes the count.
  table.remove("absent");
  EXPECT_EQ(6, table.size());
}

TEST_F(LuaTableTest, CopiesShareTheTableAndKeepItAlive) {
  // Allocated on the heap so the original can be destroyed while its copy lives on.
  LuaTable* first = new LuaTable(state.ptr());
  LuaTable watched = watch(*first);
  LuaTable copy(*first);
  first->setNumber("x", 1);
  EXPECT_EQ(1.0f, copy.getNumber("x"));
  delete first;
  // The copy's own reference still keeps the table reachable after the original handle is gone.
  EXPECT_FALSE(collected(watched));
  EXPECT_EQ(1.0f, copy.getNumber("x"));
  // Once the last handle is reset to unbound, nothing holds the table, and state() is null.
  copy = LuaTable();
  EXPECT_EQ(nullptr, copy.state());
  EXPECT_TRUE(collected(watched));
}

TEST_F(LuaTableTest, AssignmentTakesTheNewTableAndReleasesTheOld) {
  LuaTable a(state.ptr());
  LuaTable b(state.ptr());
  LuaTable watchedA = watch(a);
  a.setNumber("name", 1);
  b.setNumber("name", 2);
  LuaTable& alias = a;
  // Self-assignment through a reference must keep the table: watchedA is not collected afterwards.
  a = alias;
  EXPECT_EQ(1.0f, a.getNumber("name"));
  EXPECT_FALSE(collected(watchedA));
  // Assigning b drops a's reference, and with no other handle left the old table is collected.
  a = b;
  EXPECT_EQ(2.0f, a.getNumber("name"));
  EXPECT_TRUE(collected(watchedA));
  LuaTable unbound;
  LuaTable copyOfUnbound(unbound);
  EXPECT_EQ(nullptr, copyOfUnbound.state());
}

TEST_F(LuaTableTest, UnboundHandlesRefuseAccess) {
  LuaTable unbound;
  // A handle built from a null state is just as unbound as a default-constructed one.
  LuaTable fromNullState(nullptr);
  for (LuaTable* table : {&unbound, &fromNullState}) {
    EXPECT_EQ("Access to a Lua value through an unbound handle",
              luaErrorOf([&] { table->getNumber("x"); }));
    EXPECT_THROW(table->setNumber(1, 2), LuaException);
    EXPECT_THROW(table->pushMember("x"), LuaException);
    EXPECT_THROW(table->size(), LuaException);
  }
  // Stack height 0 shows that the throwing calls pushed nothing.
  EXPECT_EQ(0, state->top());
}

// The key table maps indices to names: index 1 writes "x" and index 2 writes "on". Later writes
// replace both the script's values and earlier writes, and select switches the target table.
TEST_F(LuaTableTest, FieldWriterWritesUnderTheKeyTablesNames) {
  LuaTable keys(state.ptr());
  keys.setString(1, "x");
  keys.setString(2, "on");
  LuaTable first(state.ptr());
  LuaTable second(state.ptr());
  publish(first);
  run("t.x = 'old'; t.on = true");
  expectStackKept([&] {
    LuaTable::FieldWriter writer(keys);
    writer.select(first);
    writer.setNumber(1, 2.5f);
    writer.setBoolean(2, false);
    writer.setNumber(1, 3.5f);
    writer.select(second);
    writer.setBoolean(2, true);
  });
  EXPECT_EQ(3.5f, first.getNumber("x"));
  EXPECT_TRUE(first.isBoolean("on"));
  EXPECT_FALSE(first.getBoolean("on"));
  // Two entries show that the writer added no keys beyond the named ones.
  EXPECT_EQ(2, first.size());
  EXPECT_TRUE(second.getBoolean("on"));
  EXPECT_EQ(1, second.size());
}

TEST_F(LuaTableTest, FieldWriterRefusesMissingKeysAndForeignOrUnboundTables) {
  LuaTable keys(state.ptr());
  keys.setString(1, "x");
  keys.setNumber(2, 7);
  LuaTable table(state.ptr());
  // Index 0 and 3 hold nothing, index 2 a number: no string key in the key table.
  for (int index : {0, 2, 3}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(expectStackKept([&] {
                   LuaTable::FieldWriter writer(keys);
                   writer.select(table);
                   writer.setNumber(1, 1);
                   writer.setBoolean(index, true);
                 }),
                 LuaException);
  }
  EXPECT_EQ("No field key at index 3 of the key table", luaErrorOf([&] {
              LuaTable::FieldWriter writer(keys);
              writer.select(table);
              writer.setNumber(3, 1);
            }));
  // The loop's writes under index 1 stay in place, while the throwing write to index 3 added
  // nothing, so exactly one entry remains.
  EXPECT_EQ(1, table.size());
  // Writing before any select is refused.
  EXPECT_EQ("No table selected for the field writes", luaErrorOf([&] {
              LuaTable::FieldWriter writer(keys);
              writer.setNumber(1, 1);
            }));

  lang::Ptr<LuaState> other = new LuaState();
  LuaTable foreign(other.ptr());
  // The key table and the target must belong to the same interpreter.
  EXPECT_EQ("Field keys of another Lua interpreter", luaErrorOf([&] {
              LuaTable::FieldWriter writer(keys);
              writer.select(foreign);
            }));
  LuaTable unbound;
  EXPECT_EQ("Access to a Lua value through an unbound handle", luaErrorOf([&] {
              LuaTable::FieldWriter writer(keys);
              writer.select(unbound);
            }));
  EXPECT_EQ("Access to a Lua value through an unbound handle",
            luaErrorOf([&] { LuaTable::FieldWriter writer(unbound); }));
  EXPECT_EQ(0, state->top());
}

TEST_F(LuaTableTest, StateReadersMakeHandles) {
  run("t = {x = 1}");
  lua_getglobal(state->interpreter(), "t");
  // toTable makes a handle without popping: the stack still holds one value.
  LuaTable handle = state->toTable(-1);
  EXPECT_EQ(1, state->top());
  EXPECT_EQ(1.0f, handle.getNumber("x"));
  EXPECT_EQ(state.ptr(), handle.state());
  LuaTable* globals = state->globals();
  EXPECT_EQ(1.0f, globals->getTable("t").getNumber("x"));
  // A null table pointer is pushed as nil.
  LuaState::pushTable(state->interpreter(), nullptr);
  EXPECT_TRUE(state->isNil(-1));
}

// Records a walk as "path=value" lines, nested tables joined with '.'.
class RecordingVisitor : public LuaTableVisitor {
 public:
  void stringField(const char* name, const lang::String& value) override {
    add(key(name), "'" + text(value) + "'");
  }
  void numberField(const char* name, double value) override {
    // Numbers are cut to int, so the expected lines use whole numbers.
    add(key(name), std::to_string(int(value)));
  }
  void booleanField(const char* name, bool value) override {
    add(key(name), value ? "true" : "false");
  }
  void nilField(const char* name) override { add(key(name), "nil"); }
  void stringElement(int index, const lang::String& value) override {
    add(std::to_string(index), "'" + text(value) + "'");
  }
  void numberElement(int index, double value) override {
    add(std::to_string(index), std::to_string(int(value)));
  }
  void booleanElement(int index, bool value) override {
    add(std::to_string(index), value ? "true" : "false");
  }
  void nilElement(int index) override { add(std::to_string(index), "nil"); }
  void beginTable(const char* name) override { path.push_back(key(name)); }
  void endTable() override { path.pop_back(); }
  void beginWalk() override { ++walks; }
  void endWalk() override { ++walks; }

  // A set, so the order of the walk does not matter and identical lines collapse into one.
  std::set<std::string> lines;
  // Names of the tables being walked; each beginTable pushes one and each endTable pops it.
  std::vector<std::string> path;
  // Incremented by both beginWalk and endWalk, so one full walk leaves 2.
  int walks = 0;

 private:
  // Keys that reach the visitor without a name arrive as null and are recorded as "(null)".
  static std::string key(const char* name) { return name ? name : "(null)"; }
  // Builds the line as the enclosing table names, each followed by '.', then name=value; for
  // example "sub.y=2".
  void add(const std::string& name, const std::string& value) {
    std::string line;
    for (const std::string& outer : path) {
      line += outer + ".";
    }
    lines.insert(line + name + "=" + value);
  }
};

TEST_F(LuaTableTest, TraverseVisitsNamesIndicesAndNestedTables) {
  run("t = {10, 'x', true, name = 'n', flag = false, sub = {y = 2, {z = 3}}, _G = _G, "
      "f = print, [-3] = 4, [2.7] = 5, ['_G\\0x'] = 6}");
  LuaTable table = state->globals()->getTable("t");
  RecordingVisitor visitor;
  // The stack must be back at its height after the whole walk.
  expectStackKept([&] { table.traverse(visitor); });
  EXPECT_EQ(2, visitor.walks);
  EXPECT_TRUE(visitor.path.empty());
  // Expected: the _G entry holding the globals and the function f produce no line; key -3 arrives
  // with a null name and key 2.7 as element 2 beside 'x'. The "_G=6" line comes from the key
  // "_G\0x".
  std::set<std::string> expected = {"1=10",       "2='x'",   "3=true",         "name='n'",
                                    "flag=false", "sub.y=2", "sub.(null).z=3", "(null)=4",
                                    "2=5",        "_G=6"};  // "_G\0x", a key of its own
  EXPECT_EQ(expected, visitor.lines);
}

TEST_F(LuaTableTest, TraverseRefusesATableThatContainsItself) {
  // t reaches itself through t.a.b.back, while u reaches the table shared twice without any cycle.
  run("t = {a = {b = {}}} t.a.b.back = t shared = {v = 1} u = {one = shared, two = shared}");
  RecordingVisitor visitor;
  LuaTable cyclic = state->globals()->getTable("t");
  // The walk stops with this message and still leaves the stack as it found it.
  EXPECT_EQ("Cannot walk a Lua table that contains itself",
            luaErrorOf([&] { expectStackKept([&] { cyclic.traverse(visitor); }); }));
  RecordingVisitor shared;
  state->globals()->getTable("u").traverse(shared);
  // A table met twice by different paths is walked each time, not mistaken for a cycle.
  EXPECT_EQ((std::set<std::string>{"one.v=1", "two.v=1"}), shared.lines);
}

}  // namespace
}  // namespace lua
