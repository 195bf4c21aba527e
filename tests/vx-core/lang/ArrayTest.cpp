/*
 * Tests for lang::Array and lang::Tuple: how much capacity growth picks, how copies, moves and
 * assignment reuse or take blocks, when element lifetimes end, and what is left after a failed
 * allocation. The helpers copy an array into std::vector or std::string so whole contents compare
 * in one check. Counted, from LangTestSupport, counts destructions through an int pointer, which
 * lets the tests see when a Ptr slot lets go of its reference. Fragile throws bad_alloc from its
 * default constructor while armed, to fail growth partway.
 */
#include "lang/Array.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lang/Object.h"
#include "lang/OutOfMemoryException.h"
#include "lang/String.h"
#include "lang/Tuple.h"

#include "LangTestSupport.h"

namespace {

using lang::Array;
using langtest::Counted;

// An element of exactly N bytes, used to probe the byte-based first growth.
template <int N>
struct Bytes {
  char b[N];
};

template <class T>
int capacityAfterOneAppend() {
  // A fresh array, so the capacity read back is the one chosen by its very first growth.
  Array<T> a;
  a.add(T());
  return a.capacity();
}

template <class T>
std::vector<T> items(const Array<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

std::string joined(const Array<char>& a) {
  return std::string(a.data(), size_t(a.size()));
}

TEST(ArrayTest, DefaultArrayHoldsNoBlock) {
  Array<int> a;
  EXPECT_EQ(nullptr, a.data());
  EXPECT_EQ(0, a.size());
  EXPECT_EQ(0, a.capacity());
  Array<int> copy(a);
  EXPECT_EQ(nullptr, copy.data());
  copy = a;
  EXPECT_EQ(0, copy.capacity());
}

// The first block holds the fewest elements reaching 32 bytes, at least one: Bytes<12> gives 32/12
// = 2.67, rounded up to 3; Bytes<31> gives 2; Bytes<32> and Bytes<64> give 1.
TEST(ArrayTest, FirstGrowthReachesThirtyTwoBytes) {
  EXPECT_EQ(32, capacityAfterOneAppend<char>());
  EXPECT_EQ(16, capacityAfterOneAppend<short>());
  EXPECT_EQ(8, capacityAfterOneAppend<int>());
  EXPECT_EQ(4, capacityAfterOneAppend<double>());
  EXPECT_EQ(3, capacityAfterOneAppend<Bytes<12>>());
  EXPECT_EQ(2, capacityAfterOneAppend<Bytes<16>>());
  EXPECT_EQ(2, capacityAfterOneAppend<Bytes<31>>());
  EXPECT_EQ(1, capacityAfterOneAppend<Bytes<32>>());
  EXPECT_EQ(1, capacityAfterOneAppend<Bytes<64>>());
}

// Ints start at 8 and double on the 9th, 17th and 33rd add, giving 8, 16, 32, 64. Bytes<64> starts
// at 1, and the fourth add still fits in 4.
TEST(ArrayTest, AppendsDoubleTheCapacity) {
  Array<int> ints;
  std::vector<int> capacities;
  for (int i = 0; i < 33; ++i) {
    ints.add(i);
    if (capacities.empty() || capacities.back() != ints.capacity()) {
      capacities.push_back(ints.capacity());
    }
  }
  EXPECT_EQ((std::vector<int>{8, 16, 32, 64}), capacities);
  EXPECT_EQ(32, ints[32]);
  Array<Bytes<64>> records;
  capacities.clear();
  for (int i = 0; i < 5; ++i) {
    records.add(Bytes<64>());
    capacities.push_back(records.capacity());
  }
  EXPECT_EQ((std::vector<int>{1, 2, 4, 4, 8}), capacities);
}

// A request beyond double the capacity is taken exactly: 100 on an empty array gives 100. 40 on
// capacity 32 doubles to 64, which covers it. Shrinking to 1 keeps 64.
TEST(ArrayTest, ResizeGrowsToTheRequestWhenItIsLarger) {
  Array<char> bytes;
  bytes.resize(100, 0);
  EXPECT_EQ(100, bytes.capacity());
  Array<char> small;
  small.resize(32, 'a');
  EXPECT_EQ(32, small.capacity());
  small.resize(40, 'b');
  EXPECT_EQ(64, small.capacity());
  EXPECT_EQ('a', small[31]);
  EXPECT_EQ('b', small[39]);
  small.resize(1, 0);
  EXPECT_EQ(64, small.capacity());
  Array<int> counted(3, 7);
  EXPECT_EQ((std::vector<int>{7, 7, 7}), items(counted));
}

// full[0] and fill[0] are references into the array's own block. The first add and the resize must
// both reallocate while reading them, so the value has to survive the move of the old block.
TEST(ArrayTest, OwnElementsCanBeAppendedAndUsedAsFill) {
  Array<lang::String> full;
  for (int i = 0; i < 2; ++i) {
    full.add(std::string(20 + i, char('a' + i)).c_str());
  }
  // Bounded, so that an add that stops counting fails here instead of looping.
  for (int i = 0; i < 64 && full.size() < full.capacity(); ++i) {
    full.add("x");
  }
  ASSERT_EQ(full.capacity(), full.size());
  const int size = full.size();
  full.add(full[0]);  // the block moves while the item is read
  EXPECT_EQ(std::string(20, 'a'), full[size].c_str());

  Array<lang::String> fill;
  fill.add(std::string(18, 'f').c_str());
  fill.resize(fill.capacity() + 3, fill[0]);
  EXPECT_EQ(std::string(18, 'f'), fill[fill.size() - 1].c_str());

  Array<int> ints;
  ints.add(5);
  // Inserting at 0 shifts element 0 while its reference is being read.
  ints.add(0, ints[0]);
  EXPECT_EQ((std::vector<int>{5, 5}), items(ints));
}

// data()[2] lies past the size. Remove must reset the freed slot to a default value, not leave a
// stale 3.
TEST(ArrayTest, RemoveMovesDownAndResetsTheFreedSlot) {
  Array<int> a;
  a.add(1);
  a.add(2);
  a.add(3);
  a.remove(0);
  EXPECT_EQ((std::vector<int>{2, 3}), items(a));
  EXPECT_EQ(0, a.data()[2]);
}

// After remove(0) the array holds B and C. Twenty copies of B raise it to 21 references. resize(1)
// destroys C and drops the 20 copies, leaving B at 1 until the scope ends.
TEST(ArrayTest, SmartPointersDropTheirReferenceWhenTheirSlotIsLeft) {
  int destroyed = 0;
  {
    Array<lang::Ptr<Counted>> pointers;
    pointers.add(new Counted(&destroyed));
    pointers.add(new Counted(&destroyed));
    pointers.add(new Counted(&destroyed));
    EXPECT_EQ(1, pointers[0]->referenceCount());
    pointers.remove(0);
    EXPECT_EQ(1, destroyed);
    for (int i = 0; i < 20; ++i) {
      pointers.add(pointers[0]);  // growth copies the references once
    }
    EXPECT_EQ(21, pointers[0]->referenceCount());
    pointers.resize(1, nullptr);
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(1, pointers[0]->referenceCount());
  }
  EXPECT_EQ(3, destroyed);
}

// Slots cut off by resize or clear hold empty strings, yet the block stays and the next add reuses
// it.
TEST(ArrayTest, ShrinkingAndClearingEmptyTheSlotsButKeepTheBlock) {
  Array<lang::String> strings;
  strings.add("one");
  strings.add("two");
  strings.add("three");
  strings.resize(1, lang::String());
  EXPECT_EQ(0, strings.data()[1].length());
  EXPECT_EQ(0, strings.data()[2].length());
  const lang::String* block = strings.data();
  const int capacity = strings.capacity();
  strings.clear();
  EXPECT_EQ(0, strings.size());
  EXPECT_EQ(0, strings.data()[0].length());
  EXPECT_EQ(capacity, strings.capacity());
  strings.add("again");
  EXPECT_EQ(block, strings.data());
}

// Assigning 3 ints into a target of capacity 16 keeps the 16 block and zeroes slots 3 to 9. A copy
// constructor sizes its block to the source (20), but never below the first-growth floor of 8 for
// int. Self-assignment keeps the contents.
TEST(ArrayTest, AssignmentKeepsASufficientBlock) {
  Array<int> target;
  for (int i = 0; i < 10; ++i) {
    target.add(i + 100);
  }
  EXPECT_EQ(16, target.capacity());
  Array<int> source;
  source.add(1);
  source.add(2);
  source.add(3);
  target = source;
  EXPECT_EQ(16, target.capacity());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), items(target));
  for (int i = 3; i < 10; ++i) {
    EXPECT_EQ(0, target.data()[i]);
  }
  Array<int> big;
  for (int i = 0; i < 20; ++i) {
    big.add(i);
  }
  Array<int> copy(big);
  EXPECT_EQ(20, copy.capacity());
  EXPECT_EQ(items(big), items(copy));
  Array<int> floor(source);
  EXPECT_EQ(8, floor.capacity());
  Array<int>& alias = copy;
  copy = alias;
  EXPECT_EQ(items(big), items(copy));
}

// The search is linear and stops at the first match. It returns -1 when nothing matches, even on
// an empty array.
TEST(ArrayTest, IndexOfFindsTheFirstEqualElement) {
  Array<lang::String> strings;
  EXPECT_EQ(-1, strings.indexOf("a"));
  strings.add("a");
  strings.add("b");
  strings.add("a");
  EXPECT_EQ(0, strings.indexOf("a"));
  EXPECT_EQ(1, strings.indexOf("b"));
  EXPECT_EQ(-1, strings.indexOf("c"));
}

// add(index, value) inserts before index; index equal to size appends.
TEST(ArrayTest, InsertsBeforeAnIndex) {
  Array<int> a;
  a.add(1);
  a.add(2);
  a.add(0, 9);
  EXPECT_EQ((std::vector<int>{9, 1, 2}), items(a));
  a.add(3, 7);
  EXPECT_EQ((std::vector<int>{9, 1, 2, 7}), items(a));
  a.add(2, 5);
  EXPECT_EQ((std::vector<int>{9, 1, 5, 2, 7}), items(a));
}

// add(begin, end, data, count) replaces [begin, end) with count elements. For example, {2, 5,
// "XY"} drops "cde" from "abcdefgh" to give "abXYfgh". The cases cover growing, shrinking,
// equal-size, empty-range and whole-range replacements.
TEST(ArrayTest, ReplacesRanges) {
  struct Case {
    int begin;
    int end;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {2, 5, "XY", "abXYfgh"},
      {2, 5, "WXYZ", "abWXYZfgh"},
      {0, 0, "ab", "ababcdefgh"},
      {2, 5, "XYZ", "abXYZfgh"},
      {0, 8, "", ""},
      {8, 8, "ij", "abcdefghij"},
      {3, 3, "", "abcdefgh"},
  };
  for (const Case& c : cases) {
    Array<char> a;
    for (const char* p = "abcdefgh"; *p; ++p) {
      a.add(*p);
    }
    const int count = int(std::string(c.replacement).size());
    a.add(c.begin, c.end, c.replacement, count);
    EXPECT_EQ(c.expected, joined(a)) << c.begin << ".." << c.end << " by " << c.replacement;
  }
  Array<char> longer;
  longer.add('a');
  const std::string many(40, 'm');
  // Replacing 1 element with 40 on capacity 32 doubles the capacity to 64, which is enough for 40.
  longer.add(0, 1, many.data(), 40);
  EXPECT_EQ(many, joined(longer));
  EXPECT_EQ(64, longer.capacity());
}

// An element whose construction fails once armed, as an allocation would.
struct Fragile {
  static bool failing;
  // Fragile is int-sized, so eight adds exactly fill its first block.
  Fragile() : value(0) {
    if (failing) {
      throw std::bad_alloc();
    }
  }
  int value;
};
bool Fragile::failing = false;

// The default constructor is Fragile's only throwing path, so the ninth add and the resize fail
// while building the new block. The bad_alloc surfaces as lang::OutOfMemoryException, and the
// block, size, capacity and values must all stay as they were.
TEST(ArrayTest, OutOfMemoryLeavesTheArrayUnchanged) {
  Array<Fragile> a;
  Fragile item;
  for (int i = 0; i < 8; ++i) {
    item.value = i;
    a.add(item);
  }
  const Fragile* block = a.data();
  Fragile::failing = true;
  EXPECT_THROW(a.add(item), lang::OutOfMemoryException);
  EXPECT_THROW(a.resize(100, item), lang::OutOfMemoryException);
  Fragile::failing = false;
  EXPECT_EQ(block, a.data());
  EXPECT_EQ(8, a.size());
  EXPECT_EQ(8, a.capacity());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(i, a[i].value);
  }
  // A negative count throws from both allocators. Memory from newArrayRaw is released with free,
  // and deleteArray accepts null.
  EXPECT_THROW(Array<int>::newArray(-1), lang::OutOfMemoryException);
  EXPECT_THROW(Array<int>::newArrayRaw(-1), lang::OutOfMemoryException);
  int* raw = Array<int>::newArrayRaw(4);
  raw[3] = 1;
  free(raw);
  Array<int>::deleteArray(nullptr);
}

// Default Tuple members are value-initialised (0, nullptr). Copies are memberwise, so the Array
// member is copied deeply and writing to copy leaves t alone.
TEST(TupleTest, DefaultValueInitialisesAndCopiesMemberwise) {
  lang::Tuple<int, Array<char>> empty;
  EXPECT_EQ(0, empty.first);
  EXPECT_EQ(0, empty.second.size());
  lang::Tuple<lang::String, float*> named;
  EXPECT_EQ(nullptr, named.second);
  lang::Tuple<int, Array<char>> t(3, Array<char>(2, 'z'));
  lang::Tuple<int, Array<char>> copy(t);
  copy.second[0] = 'y';
  EXPECT_EQ('z', t.second[0]);
  Array<lang::Tuple<int, Array<char>>> list;
  list.add(t);
  list.add(copy);
  EXPECT_EQ('y', list[1].second[0]);
  EXPECT_EQ(3, list[0].first);
}

// A move hands over the block pointer and leaves the source empty with capacity 0, yet still
// usable. Self move-assignment keeps the 3 sevens.
TEST(ArrayTest, MovesTakeTheBlockAndLeaveTheSourceEmpty) {
  Array<int> source(3, 7);
  const int* block = source.data();
  Array<int> moved(std::move(source));
  EXPECT_EQ(block, moved.data());
  EXPECT_EQ(3, moved.size());
  EXPECT_EQ(0, source.size());
  EXPECT_EQ(0, source.capacity());
  source.add(1);
  EXPECT_EQ(1, source[0]);

  Array<int> target(5, 1);
  target = std::move(moved);
  EXPECT_EQ(block, target.data());
  EXPECT_EQ(0, moved.size());
  Array<int>& self = target;
  target = std::move(self);
  EXPECT_EQ(3, target.size());
  EXPECT_EQ(7, target[2]);
}

// A moved-onto array lets go of its own elements there and then.
TEST(ArrayTest, MoveAssignmentReleasesTheOldElementsAtOnce) {
  // other is empty, so the only way destroyed becomes 1 is that target's old element is released
  // during the assignment itself.
  int destroyed = 0;
  Array<lang::Ptr<Counted>> target;
  target.add(new Counted(&destroyed));
  Array<lang::Ptr<Counted>> other;
  target = std::move(other);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(0, target.size());
}

// Adding and growing move strings: their heap blocks stay where they were made.
TEST(ArrayTest, GrowingMovesStringsInsteadOfCopyingThem) {
  Array<lang::String> strings;
  std::vector<const char*> blocks;
  // Each string's heap pointer is recorded before the move. After 100 adds with growth, plus an
  // insert and remove at the front, each element must still point at that same pointer.
  for (int i = 0; i < 100; ++i) {
    lang::String text(("a text longer than the inline bytes " + std::to_string(i)).c_str());
    blocks.push_back(text.c_str());
    strings.add(std::move(text));
  }
  strings.add(0, lang::String("first"));
  strings.remove(0);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(blocks[size_t(i)], strings[i].c_str()) << i;
  }
  EXPECT_STREQ("a text longer than the inline bytes 99", strings[99].c_str());
}

// An element of the array itself may be moved onto its end, also when that grows it.
TEST(ArrayTest, AddingAMovedElementOfItselfKeepsIt) {
  Array<lang::String> strings;
  strings.add(lang::String("a text longer than the inline bytes"));
  // Filled to capacity, so the move-add below must grow while its source is still in the old
  // block.
  for (int i = 0; i < 64 && strings.size() < strings.capacity(); ++i) {
    strings.add(lang::String("filler"));
  }
  ASSERT_EQ(strings.capacity(), strings.size());
  strings.add(std::move(strings[0]));
  EXPECT_STREQ("a text longer than the inline bytes", strings[strings.size() - 1].c_str());
  // The moved-from slot is left as an empty string.
  EXPECT_EQ(0, strings[0].length());
}

}  // namespace
