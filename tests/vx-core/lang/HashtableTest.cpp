/*
 * Drives lang::Hashtable through growth, collision chains, removal, clear, assignment, merge,
 * destroy and failed allocations. The tests check bucket counts, limits, collision counts and the
 * exact iteration order after each step. The helpers below collect a table's entries or keys by
 * walking its iterator, and each helper checks that the walk saw exactly size() items. Growth
 * tests rely on the rule that an insert which would bring the size up to the limit grows the table
 * first.
 */
#include "lang/Hashtable.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lang/Array.h"
#include "lang/OutOfMemoryException.h"
#include "lang/String.h"
#include "lang/Tuple.h"

#include "LangTestSupport.h"

namespace {

using lang::Hashtable;
using lang::String;
using langtest::Counted;

// The walks below stop one step past the table's size, so an iterator that never ends
// fails the test instead of looping.
template <class K, class V>
std::vector<std::pair<K, V> > entries(const Hashtable<K, V>& table) {
  std::vector<std::pair<K, V> > found;
  for (auto it = table.getIterator(); it && found.size() <= size_t(table.size()); ++it) {
    found.emplace_back(it.key(), it.value());
  }
  // A walk that stopped early or ran past the size fails here.
  EXPECT_EQ(size_t(table.size()), found.size());
  return found;
}

template <class K>
std::vector<K> keys(const Hashtable<K, int>& table) {
  std::vector<K> found;
  for (auto it = table.getIterator(); it && found.size() <= size_t(table.size()); ++it) {
    found.push_back(it.key());
  }
  EXPECT_EQ(size_t(table.size()), found.size());
  return found;
}

std::vector<std::string> stringKeys(const Hashtable<String, int>& table) {
  std::vector<std::string> found;
  for (auto it = table.getIterator(); it && found.size() <= size_t(table.size()); ++it) {
    // Each key is copied with its length rather than up to a terminating zero, so the empty key
    // and bytes above 0x7F come through intact.
    found.emplace_back(it.key().c_str(), size_t(it.key().length()));
  }
  EXPECT_EQ(size_t(table.size()), found.size());
  return found;
}

TEST(HashtableTest, NewTableIsEmptyAndNeverGrown) {
  Hashtable<String, int> table;
  EXPECT_EQ(0, table.size());
  EXPECT_EQ(0, table.buckets());
  // A missing key reads as the table's default, here 0; get hands back the very object that
  // defaultValue returns, without allocating buckets.
  EXPECT_EQ(0, table.get("a"));
  EXPECT_EQ(&table.defaultValue(), &table.get("a"));
  EXPECT_FALSE(table.containsKey("a"));
  table.remove("a");
  EXPECT_FALSE(table.getIterator());
  EXPECT_FALSE(table.getIterator("a"));
  EXPECT_EQ(0, table.buckets());
  EXPECT_FLOAT_EQ(0.75f, table.loadFactor());
}

TEST(HashtableTest, BucketCountsStepThroughThePrimes) {
  // Each pair maps a size to the next bucket count above it. Past 129403 the counts grow by 129404
  // each (258807, then 388211), and negative sizes start at 37.
  const std::pair<int, int> steps[] = {{0, 37},         {36, 37},         {37, 67},
                                       {65543, 129403}, {129402, 129403}, {129403, 258807},
                                       {-5, 37},        {258807, 388211}};
  for (const auto& step : steps) {
    EXPECT_EQ(step.second, lang::Hashtable_getLargerInt(step.first)) << step.first;
  }
  std::vector<int> sequence;
  // Feeding each result back in lists every step from 37 up to 129403.
  for (int n = 0; sequence.size() < 13; n = sequence.back()) {
    sequence.push_back(lang::Hashtable_getLargerInt(n));
  }
  EXPECT_EQ((std::vector<int>{37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543,
                              129403}),
            sequence);
}

TEST(HashtableTest, GrowsWhenTheNextPutWouldReachTheLimit) {
  Hashtable<int, int> table;
  table.put(0, 0);
  EXPECT_EQ(37, table.buckets());
  // The limit is the bucket count times the load factor, truncated: 37 * 0.75 = 27.75 gives 27,
  // and later 67 gives 50 and 131 gives 98.
  EXPECT_EQ(27, table.limit());
  for (int i = 1; i < 26; ++i) {
    table.put(i, i);
  }
  // At 26 entries the next insert would make 27, the limit, so the next put or index grows the
  // table first.
  EXPECT_EQ(26, table.size());
  EXPECT_EQ(37, table.buckets());
  table[5] = 55;  // a present key still grows the table first
  EXPECT_EQ(67, table.buckets());
  EXPECT_EQ(50, table.limit());
  EXPECT_EQ(26, table.size());
  EXPECT_EQ(55, table.get(5));
  // These 23 new keys bring the size to 49, one below the limit of 50, so the table keeps 67
  // buckets; the put of 100 would reach 50 and grows it to 131.
  for (int i = 26; i < 49; ++i) {
    table[i] = i;
  }
  EXPECT_EQ(67, table.buckets());
  table.put(100, 1);
  EXPECT_EQ(131, table.buckets());
  EXPECT_EQ(98, table.limit());
  for (int i = 0; i < 49; ++i) {
    EXPECT_EQ(i == 5 ? 55 : i, table.get(i)) << i;
  }
}

TEST(HashtableTest, IndexingAddsMissingKeysWithTheDefault) {
  Hashtable<String, String> table(0, 0.75f, "none");
  String& added = table["k"];
  EXPECT_EQ(String("none"), added);
  EXPECT_EQ(1, table.size());
  added = "value";
  EXPECT_EQ(String("value"), table["k"]);
  EXPECT_EQ(1, table.size());
  const Hashtable<String, String>& readOnly = table;
  EXPECT_EQ(String("none"), readOnly["other"]);  // the const form inserts too
  EXPECT_EQ(2, table.size());
  // get, unlike indexing, adds no entry.
  EXPECT_EQ(String("none"), table.get("missing"));
  EXPECT_EQ(2, table.size());
}

TEST(HashtableTest, MissesPrepareOneReusableNodePerFullChain) {
  Hashtable<int, int> table;
  table.put(0, 1);  // bucket 0's head is now used
  EXPECT_EQ(0, table.collisions());
  EXPECT_EQ(0, table.get(37));  // same bucket: the chain gains an unused node
  EXPECT_EQ(1, table.collisions());
  EXPECT_EQ(0, table.get(74));  // reuses that node
  EXPECT_EQ(1, table.collisions());
  EXPECT_EQ(1, table.size());
  // A miss through getIterator finds the prepared node in bucket 0 (111 = 3 * 37) and adds no
  // further collision.
  EXPECT_FALSE(table.getIterator(111));
  EXPECT_EQ(1, table.collisions());
  table.put(37, 2);  // takes the prepared node
  EXPECT_EQ(1, table.collisions());
  EXPECT_EQ(2, table.size());
  EXPECT_TRUE(table.containsKey(37));
  EXPECT_FALSE(table.containsKey(74));
}

TEST(HashtableTest, StringKeysHashAsSignedBytesTimesThirtyOne) {
  lang::Hash<String> hash;
  EXPECT_EQ(0, hash(""));
  // "abc" is 97 * 31 * 31 + 98 * 31 + 99 = 96354; the two bytes of "\xc3\xa9" read as -61 and -87,
  // so the hash is -61 * 31 - 87 = -1978.
  EXPECT_EQ(97, hash("a"));
  EXPECT_EQ(96354, hash("abc"));
  EXPECT_EQ(-1978, hash("\xc3\xa9"));
  EXPECT_EQ(-1, hash("\xff"));
  EXPECT_EQ(2028, lang::Hash<unsigned short>()(2028));
  // Unsigned keys are reinterpreted as int, so all ones hash to -1.
  EXPECT_EQ(-1, lang::Hash<unsigned int>()(0xFFFFFFFFu));
  // Buckets 0, 5, 6, 21 and 23 of 37: iteration shows them in bucket order.
  Hashtable<String, int> table;
  for (const char* key : {"a", "\xff", "abc", "\xc3\xa9", ""}) {
    table.put(key, 1);
  }
  EXPECT_EQ((std::vector<std::string>{"", "\xc3\xa9", "abc", "\xff", "a"}), stringKeys(table));
}

TEST(HashtableTest, StringHashMatchesTheBytewiseRuleAtEveryLength) {
  std::string bytes;
  for (int length = 0; length < 24; ++length) {
    uint32_t expected = 0;
    for (char c : bytes) {
      // The expected value is summed in uint32_t so its wrap-around is defined, then read back as
      // int32_t.
      expected = expected * 31 + uint32_t(int32_t(static_cast<signed char>(c)));
    }
    EXPECT_EQ(int32_t(expected), lang::Hash<String>()(bytes.c_str())) << length;
    // The appended bytes fall both above and below 0x80, so both signs of byte are covered.
    bytes += char(length * 37 + 0x70);
  }
}

TEST(HashtableTest, IntegerKeysUseTheirValueWithoutTheSignBit) {
  Hashtable<int, int> table;
  table.put(-1, 1);  // 2147483647 % 37 = 21
  table.put(20, 2);
  table.put(22, 3);
  table.put(37, 4);
  table.put(0, 5);  // shares bucket 0 with 37
  // 37 was put first and heads bucket 0, so 0 follows it as an overflow node; the other keys head
  // buckets 20, 21 and 22.
  EXPECT_EQ((std::vector<int>{37, 0, 20, -1, 22}), keys(table));
  EXPECT_EQ(1, table.collisions());
}

TEST(HashtableTest, StringKeysMatchByContentWhereverStored) {
  Hashtable<String, int> table;
  String heap(std::string(30, 'h').c_str());
  // The key is cut in place from 30 characters to 3, and it must still match a freshly made "hhh".
  heap.assign(heap, 0, 3);
  table.put(heap, 7);
  EXPECT_EQ(7, table.get("hhh"));
  table.put("ab", 1);
  table.put("abc", 2);
  EXPECT_EQ(1, table.get("ab"));
  EXPECT_EQ(2, table.get("abc"));
  EXPECT_EQ(3, table.size());
}

TEST(HashtableTest, IterationVisitsHeadsThenNewestOverflowNodes) {
  Hashtable<int, int> table;
  for (int key : {0, 37, 74, 1}) {
    table.put(key, key);
  }
  // Bucket 0 holds 0 at its head with 74 and 37 behind it, newest first, and bucket 1's key comes
  // after them.
  EXPECT_EQ((std::vector<int>{0, 74, 37, 1}), keys(table));
  // An iterator started at a key goes on through the rest of the table in iteration order.
  auto it = table.getIterator(74);
  ASSERT_TRUE(it);
  EXPECT_EQ(74, it.key());
  ++it;
  EXPECT_EQ(37, it.key());
  ++it;
  EXPECT_EQ(1, it.key());
  ++it;
  EXPECT_FALSE(it);
  // Advancing a finished iterator leaves it finished.
  ++it;
  EXPECT_FALSE(it);
}

TEST(HashtableTest, GrowthRelinksLaterArrivalsInReverse) {
  // 0, 2479 and 4958 share bucket 0 at both 37 and 67 buckets.
  Hashtable<int, int> table;
  for (int key : {0, 2479, 4958}) {
    table.put(key, key);
  }
  // Before growth, the overflow nodes come newest first.
  EXPECT_EQ((std::vector<int>{0, 4958, 2479}), keys(table));
  // Keys from 1 upward are added until the put that reaches the limit grows the table to 67
  // buckets.
  for (int key = 1; table.buckets() == 37; ++key) {
    table.put(key, key);
  }
  EXPECT_EQ(67, table.buckets());
  const std::vector<int> order = keys(table);
  // After relinking, bucket 0's overflow nodes follow the head in their arrival order, 2479 then
  // 4958.
  EXPECT_EQ((std::vector<int>{0, 2479, 4958}), std::vector<int>(order.begin(), order.begin() + 3));
}

// Keys and values that can be exchanged are moved on growth, others are copied: both
// must give the same chains, iteration order and collision count.
TEST(HashtableTest, MovingAndCopyingGrowthGiveTheSameLayout) {
  Hashtable<int, int> moved;
  Hashtable<int, lang::Array<int> > copied;
  auto put = [&](int key) {
    moved.put(key, key);
    copied.put(key, lang::Array<int>(1, key));
  };
  for (int key = 0; key < 400; key += 3) {
    // Multiples of 37 all land in bucket 0 at 37 buckets, building long chains for growth to
    // relink.
    put(key * 37);
    put(key);
    if (key % 7 == 0) {
      moved.remove(key);
      copied.remove(key);
      moved.get(key + 37 * 131);  // leaves unused nodes in some chains
      copied.get(key + 37 * 131);
    }
  }
  EXPECT_EQ(moved.buckets(), copied.buckets());
  EXPECT_EQ(moved.collisions(), copied.collisions());
  std::vector<int> copiedOrder;
  // The walk is bounded by size like the helpers, and each copied Array must still hold its key.
  for (auto it = copied.getIterator(); it && copiedOrder.size() <= size_t(copied.size()); ++it) {
    copiedOrder.push_back(it.key());
    EXPECT_EQ(it.key(), it.value()[0]);
  }
  EXPECT_EQ(keys(moved), copiedOrder);
  int steps = 0;
  for (auto it = moved.getIterator(); it && steps <= moved.size(); ++it, ++steps) {
    EXPECT_EQ(it.key(), it.value());
  }
  EXPECT_EQ(moved.size(), steps);
}

TEST(HashtableTest, RemoveKeepsHeadsAndFreesOverflowNodes) {
  Hashtable<int, int> table;
  for (int key : {0, 37, 74}) {
    table.put(key, key + 1);
  }
  table.remove(0);  // the head: stays in place, unused, with its chain behind it
  EXPECT_EQ(2, table.size());
  EXPECT_EQ((std::vector<int>{74, 37}), keys(table));
  EXPECT_EQ(38, table.get(37));
  table.remove(74);  // an overflow node: unlinked and freed
  EXPECT_EQ(1, table.size());
  EXPECT_EQ((std::vector<int>{37}), keys(table));
  table.remove(999);
  EXPECT_EQ(1, table.size());
  // Freeing the overflow node of 74 does not lower the collision count.
  EXPECT_EQ(2, table.collisions());
  table.put(111, 5);  // reuses the unused head
  EXPECT_EQ(2, table.collisions());
  EXPECT_EQ((std::vector<int>{111, 37}), keys(table));
}

TEST(HashtableTest, ClearKeepsEveryPairForReuse) {
  Hashtable<int, int> table;
  for (int key : {0, 37, 74, 5}) {
    table.put(key, key);
  }
  // Every node stays allocated after clear, so putting the same keys again needs no new overflow
  // nodes.
  const int collisions = table.collisions();
  table.clear();
  EXPECT_EQ(0, table.size());
  EXPECT_EQ(37, table.buckets());
  EXPECT_FALSE(table.getIterator());
  for (int key : {0, 37, 74, 5}) {
    table.put(key, key);
  }
  EXPECT_EQ(collisions, table.collisions());
  EXPECT_EQ(4, table.size());
}

TEST(HashtableTest, SmartPointerValuesAreReleasedWhenTheirPairIsReset) {
  int destroyed = 0;
  {
    Hashtable<String, lang::Ptr<Counted> > table;
    table.put("a", new Counted(&destroyed));
    table.put("b", new Counted(&destroyed));
    table["c"] = new Counted(&destroyed);
    EXPECT_EQ(1, table.get("a")->referenceCount());
    // A missing key gives the default, a null Ptr.
    EXPECT_EQ(nullptr, table.get("zz").ptr());
    table.remove("a");
    EXPECT_EQ(1, destroyed);
    // Overwriting with nullptr releases b's object at once.
    table.put("b", nullptr);
    EXPECT_EQ(2, destroyed);
    for (int i = 0; i < 40; ++i) {  // growth copies the references over
      // The size passes the limit of 27 while the 40 copies of c's pointer are added. The count of
      // 41 is c's own reference plus the 40 copies.
      table.put(String("k") + std::to_string(i).c_str(), table.get("c"));
    }
    EXPECT_EQ(41, table.get("c")->referenceCount());
    table.clear();
    // clear resets each pair, so c's object is released even though its node is kept; the table's
    // destruction then frees nothing more.
    EXPECT_EQ(3, destroyed);
  }
  EXPECT_EQ(3, destroyed);
}

TEST(HashtableTest, AssignmentCopiesEntriesOrLeavesANeverGrownTable) {
  Hashtable<unsigned int, bool> source(0, 0.5f, true);
  for (unsigned int key = 0; key < 30; ++key) {
    // All 30 keys are multiples of 37, and with load factor 0.5 the source grows past 37 buckets;
    // even keys are stored as true.
    source.put(key * 37u, key % 2 == 0);
  }
  Hashtable<unsigned int, bool> target;
  target.put(5u, true);
  target = source;
  EXPECT_EQ(source.buckets(), target.buckets());
  EXPECT_EQ(source.size(), target.size());
  EXPECT_EQ(source.limit(), target.limit());
  EXPECT_FLOAT_EQ(0.5f, target.loadFactor());
  // The assignment copies the load factor, the default and the entries, and drops key 5, which the
  // target held; the copy's collision count starts at 0.
  EXPECT_TRUE(target.get(1000u));  // the source's default
  EXPECT_FALSE(target.get(37u));
  EXPECT_TRUE(target.get(74u));
  EXPECT_FALSE(target.containsKey(5u));
  EXPECT_EQ(0, target.collisions());

  Hashtable<unsigned int, bool> empty(0, 0.5f, true);
  // Assigning a never-grown table resets the target to a new table with load factor 0.75 and
  // default false, not the source's 0.5 and true.
  target = empty;
  EXPECT_EQ(0, target.buckets());
  EXPECT_EQ(0, target.size());
  EXPECT_FLOAT_EQ(0.75f, target.loadFactor());
  EXPECT_FALSE(target.get(1u));

  Hashtable<unsigned int, bool> copy(source);
  Hashtable<unsigned int, bool>& alias = copy;
  // Self-assignment keeps every entry, as the walks of both tables show.
  copy = alias;
  EXPECT_EQ(entries(source).size(), entries(copy).size());
}

TEST(HashtableTest, CapacityConstructorPicksTheNextStep) {
  Hashtable<String, int*> three(3, 0.75f, nullptr);
  // Capacity 3 rounds up to 37, capacity 0 allocates nothing, and capacity 37 steps strictly past
  // itself to 67.
  EXPECT_EQ(37, three.buckets());
  EXPECT_EQ(27, three.limit());
  Hashtable<String, int*> none(0, 0.75f, nullptr);
  EXPECT_EQ(0, none.buckets());
  Hashtable<String, int*> next(37, 0.75f, nullptr);
  EXPECT_EQ(67, next.buckets());
}

TEST(HashtableTest, MergePutsTheOtherTablesEntries) {
  Hashtable<int, lang::Array<String> > into;
  Hashtable<int, lang::Array<String> > from;
  into[1].add("old");
  into[2].add("kept");
  from[1].add("new");
  from[3].add("added");
  // Shared key 1 takes the other table's value, key 2 is left alone and key 3 is added.
  into.merge(from);
  EXPECT_EQ(3, into.size());
  EXPECT_EQ(String("new"), into.get(1)[0]);
  EXPECT_EQ(String("kept"), into.get(2)[0]);
  EXPECT_EQ(String("added"), into.get(3)[0]);
  for (int i = 10; i < 35; ++i) {
    into[i].add("x");
  }
  // Merging a table into itself rewrites its 28 entries and adds none.
  into.merge(into);
  EXPECT_EQ(28, into.size());
}

TEST(HashtableTest, DestroyMakesTheTableNew) {
  Hashtable<String, int> table(10, 0.5f, 9);
  table.put("a", 1);
  table.destroy();
  EXPECT_EQ(0, table.buckets());
  EXPECT_EQ(0, table.size());
  // destroy also drops the default 9 and the load factor 0.5, falling back to 0 and 0.75.
  EXPECT_EQ(0, table.get("a"));
  EXPECT_FLOAT_EQ(0.75f, table.loadFactor());
  table.put("b", 2);
  EXPECT_EQ(2, table.get("b"));
}

TEST(HashtableTest, KeysAndValuesFromTheTableItselfSurviveGrowth) {
  Hashtable<String, String> table;
  table.put("seed-key-long-enough-for-the-heap", "seed-value-long-enough-for-the-heap");
  for (int i = 0; i < 100; ++i) {
    // Keys and values are passed by reference into the table's own storage, and the test expects
    // them intact even when the put grows the table.
    table.put(String("copy") + std::to_string(i).c_str(), table.getIterator().value());
    table.put(table.getIterator().key(), table.getIterator().value());
    table[table.getIterator().key()].append("", 0);
  }
  // One seed plus copy0 to copy99; putting the seed key again only replaces its value.
  EXPECT_EQ(101, table.size());
  EXPECT_EQ(String("seed-value-long-enough-for-the-heap"), table.get("copy99"));
}

// Values whose construction fails once the allowance is spent, as an allocation would.
int allowedConstructions = -1;  // negative: unlimited

// Default construction throws std::bad_alloc once allowedConstructions has counted down to zero,
// and the table is expected to report it as lang::OutOfMemoryException.
struct Fragile {
  Fragile() : value(0) {
    if (allowedConstructions == 0) {
      throw std::bad_alloc();
    }
    if (allowedConstructions > 0) {
      --allowedConstructions;
    }
  }
  int value;
};

// The same, but copied rather than moved when the table grows.
struct FragileCopied : Fragile {
  // Declaring its own copy operations keeps the compiler from generating move operations, and
  // noexcept(false) marks the copies as able to throw.
  FragileCopied() {}
  FragileCopied(const FragileCopied& other) noexcept(false) : Fragile(other) {}
  FragileCopied& operator=(const FragileCopied& other) noexcept(false) {
    value = other.value;
    return *this;
  }
};

template <class V>
void checkOutOfMemoryLeavesTableUnchanged() {
  Hashtable<int, V> table;
  V value;
  // 0 and 67 head buckets of their own at 37 buckets and share bucket 0 at 67, so growth
  // needs a node for the second of them.
  for (int key : {0, 67}) {
    value.value = key;
    table.put(key, value);
  }
  for (int key = 1; key < 24; ++key) {
    value.value = key;
    table.put(key, value);
  }
  value.value = 37;
  table.put(37, value);  // an overflow node behind key 0
  ASSERT_EQ(26, table.size());
  std::vector<int> order;
  for (auto it = table.getIterator(); it; ++it) {
    order.push_back(it.key());
  }

  // At 26 entries any insert grows the table first, and with no constructions allowed the new
  // 67-slot array cannot be made.
  allowedConstructions = 0;
  EXPECT_THROW(table.put(100, value), lang::OutOfMemoryException);  // the new array fails
  EXPECT_THROW(table.get(74), lang::OutOfMemoryException);          // a new node fails
  allowedConstructions = 67;  // the new array is made; a node after it fails
  EXPECT_THROW(table.put(100, value), lang::OutOfMemoryException);
  allowedConstructions = -1;

  // Each failure must leave the bucket count, size, order and values exactly as before.
  EXPECT_EQ(37, table.buckets());
  EXPECT_EQ(26, table.size());
  std::vector<int> after;
  for (auto it = table.getIterator(); it; ++it) {
    after.push_back(it.key());
    EXPECT_EQ(it.key(), it.value().value);
  }
  EXPECT_EQ(order, after);
  // With the allowance unlimited again, growth succeeds, and 67 and 37 keep their values in their
  // new chains.
  table.put(100, value);
  EXPECT_EQ(67, table.buckets());
  EXPECT_EQ(67, table.get(67).value);
  EXPECT_EQ(37, table.get(37).value);
}

TEST(HashtableTest, OutOfMemoryLeavesTheTableUnchanged) {
  checkOutOfMemoryLeavesTableUnchanged<Fragile>();
  checkOutOfMemoryLeavesTableUnchanged<FragileCopied>();
}

}  // namespace
