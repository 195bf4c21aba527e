#pragma once

// The engine's associative container: a chained hash map whose bucket array holds the
// first pair of every bucket itself, with further pairs chained behind it. Lookups of
// missing keys answer with a default value. Removing and clearing mark pairs unused
// rather than freeing them, and every lookup reuses an unused pair of the key's chain
// before it allocates, so even the const lookups write into the table: one table must
// never be used by two threads at once, readers included.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "lang/Object.h"
#include "lang/OutOfMemoryException.h"
#include "lang/String.h"

namespace lang {

// The bucket count after n: the next of a fixed series of primes, and beyond the last
// one n + 129403 made odd.
int Hashtable_getLargerInt(int n);

template <class K>
class Hash;

template <>
class Hash<String> {
 public:
  // h * 31 + each byte read as a signed 8-bit number, wrapping at 32 bits.
  // Four bytes per step give the same value with a shorter chain of multiplications.
  int operator()(const String& key) const {
    const signed char* bytes = reinterpret_cast<const signed char*>(key.c_str());
    const int n = key.length();
    uint32_t h = 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
      h = h * 923521u + byte(bytes[i]) * 29791u + byte(bytes[i + 1]) * 961u +
          byte(bytes[i + 2]) * 31u + byte(bytes[i + 3]);
    }
    for (; i < n; ++i) {
      h = h * 31u + byte(bytes[i]);
    }
    return int32_t(h);
  }

 private:
  static uint32_t byte(signed char b) { return uint32_t(int32_t(b)); }
};

template <>
class Hash<int> {
 public:
  int operator()(int key) const { return key; }
};

template <>
class Hash<unsigned int> {
 public:
  int operator()(unsigned int key) const { return int(key); }
};

template <>
class Hash<unsigned short> {
 public:
  int operator()(unsigned short key) const { return int(key); }
};

template <class K, class V>
class HashtablePair {
 public:
  HashtablePair() : key(), value(), next(nullptr), used(false) {}

  // Back to the state of a new pair.
  void defaults() {
    next = nullptr;
    used = false;
    key = K();
    value = V();
  }

  K key;
  V value;
  HashtablePair* next;
  bool used;
};

// Walks the used pairs bucket by bucket, each bucket's head first and then its chain.
template <class K, class V>
class HashtableIterator {
 public:
  typedef HashtablePair<K, V> Pair;

  HashtableIterator(Pair* table, int lastBucket, int bucket, Pair* current)
      : table(table), lastBucket(lastBucket), bucket(bucket), current(current) {
    if (!current) {
      ++*this;
    }
  }

  HashtableIterator& operator++() {
    do {
      if (current) {
        current = current->next;
      }
      while (!current) {
        if (bucket >= lastBucket) {
          return *this;
        }
        ++bucket;
        current = &table[bucket];
      }
    } while (!current->used);
    return *this;
  }

  // False once the iterator has passed the last used pair.
  explicit operator bool() const { return current != nullptr; }
  const K& key() const { return current->key; }
  V& value() const { return current->value; }

 private:
  Pair* table;
  int lastBucket;
  int bucket;
  Pair* current;
};

template <class K, class V, class H = Hash<K> >
class Hashtable : public Object {
 public:
  typedef HashtablePair<K, V> Pair;
  typedef HashtableIterator<K, V> Iterator;

  Hashtable() : defaultValue_() { defaults(); }

  // capacity only picks the first bucket count above it; 0 or less allocates nothing.
  // The hash argument is not used.
  Hashtable(int capacity, float loadFactor, const V& defaultValue, const H& = H())
      : defaultValue_() {
    defaults();
    if (capacity > 0) {
      const int buckets = Hashtable_getLargerInt(capacity);
      table_ = allocateTable(buckets);
      buckets_ = buckets;
    }
    loadFactor_ = loadFactor;
    count_ = 0;
    limit_ = limitFor(buckets_, loadFactor_);
    defaultValue_ = defaultValue;
  }

  Hashtable(const Hashtable& other) : Object(), defaultValue_() {
    defaults();
    *this = other;
  }

  ~Hashtable() override { destroy(); }

  int size() const { return count_; }
  int buckets() const { return buckets_; }
  int limit() const { return limit_; }
  float loadFactor() const { return loadFactor_; }
  int collisions() const { return collisions_; }
  const V& defaultValue() const { return defaultValue_; }

  // Both forms insert a missing key with a copy of the default value.
  V& operator[](const K& key) { return entry(key)->value; }
  V& operator[](const K& key) const { return entry(key)->value; }

  void put(const K& key, const V& value) {
    if (count_ + 1 >= limit_) {
      // Growth moves every pair: keep copies in case the arguments live in this table.
      const K keyCopy(key);
      const V valueCopy(value);
      grow();
      store(getPair(table_, buckets_, keyCopy), valueCopy);
    } else {
      store(getPair(table_, buckets_, key), value);
    }
  }

  // A miss answers with the default value itself, adds no entry, but prepares an unused
  // pair in the key's chain (allocating one if the chain has none).
  V& get(const K& key) { return const_cast<V&>(static_cast<const Hashtable*>(this)->get(key)); }
  const V& get(const K& key) const {
    if (buckets_ == 0) {
      return defaultValue_;
    }
    Pair* pair = getPair(table_, buckets_, key);
    return pair->used ? pair->value : defaultValue_;
  }

  bool containsKey(const K& key) const {
    if (count_ <= 0) {
      return false;
    }
    for (const Pair* pair = &table_[bucketOf(key, buckets_)]; pair; pair = pair->next) {
      if (pair->used && pair->key == key) {
        return true;
      }
    }
    return false;
  }

  // A removed head stays in place, unused; a removed overflow node is freed.
  void remove(const K& key) {
    if (buckets_ == 0) {
      return;
    }
    Pair* previous = nullptr;
    for (Pair* pair = &table_[bucketOf(key, buckets_)]; pair; pair = pair->next) {
      if (pair->used && pair->key == key) {
        pair->used = false;
        pair->value = V();
        pair->key = K();
        --count_;
        if (previous) {
          previous->next = pair->next;
          delete pair;
        }
        return;
      }
      previous = pair;
    }
  }

  // Every pair becomes unused; the bucket array and overflow nodes stay for reuse.
  void clear() {
    for (int i = 0; i < buckets_; ++i) {
      for (Pair* pair = &table_[i]; pair; pair = pair->next) {
        if (pair->used) {
          pair->used = false;
          pair->key = K();
          pair->value = V();
          --count_;
        }
      }
    }
  }

  // Puts every entry of the other table; keys present in both take the other's values.
  void merge(const Hashtable& other) {
    // Merging a table into itself changes nothing, but its puts could grow the table
    // under the running iterator.
    if (&other == this) {
      return;
    }
    for (Iterator it = other.getIterator(); it; ++it) {
      put(it.key(), it.value());
    }
  }

  // An empty source leaves this table empty and never grown. The copy is built before
  // this table's contents are dropped, so a failure leaves it as it was.
  Hashtable& operator=(const Hashtable& other) {
    if (&other == this) {
      return *this;
    }
    if (other.count_ <= 0) {
      destroy();
      return *this;
    }
    Pair* copy = allocateTable(other.buckets_);
    try {
      other.rehashTo(copy, other.buckets_);
    } catch (...) {
      deallocateTable(copy, other.buckets_);
      throw;
    }
    destroy();
    buckets_ = other.buckets_;
    table_ = copy;
    loadFactor_ = other.loadFactor_;
    count_ = other.count_;
    limit_ = other.limit_;
    defaultValue_ = other.defaultValue_;
    return *this;
  }

  // The iterator standing on the key's entry, or an ended one. A miss prepares an
  // unused pair as get does.
  Iterator getIterator(const K& key) const {
    if (buckets_ > 0) {
      Pair* pair = getPair(table_, buckets_, key);
      if (pair->used) {
        return Iterator(table_, buckets_ - 1, bucketOf(key, buckets_), pair);
      }
    }
    return Iterator(nullptr, 0, 0, nullptr);
  }

  Iterator getIterator() const { return Iterator(table_, buckets_ - 1, -1, nullptr); }

  // Frees everything; the table behaves as a new one (load factor 0.75, default V()).
  void destroy() {
    if (table_) {
      deallocateTable(table_, buckets_);
      defaults();
    }
  }

  void defaults() {
    buckets_ = 0;
    table_ = nullptr;
    loadFactor_ = 0.75f;
    count_ = 0;
    limit_ = 0;
    defaultValue_ = V();
    collisions_ = 0;
  }

 private:
  static int bucketOf(const K& key, int buckets) {
    return int(uint32_t(H()(key) & 0x7FFFFFFF) % uint32_t(buckets));
  }

  // buckets x loadFactor in single precision, truncated; kept within int.
  static int limitFor(int buckets, float loadFactor) {
    const float limit = float(buckets) * loadFactor;
    if (!(limit > 0)) {
      return 0;
    }
    return limit >= 2147483520.0f ? 2147483647 : int(limit);
  }

  Pair* entry(const K& key) const {
    Pair* pair;
    if (count_ + 1 >= limit_) {
      const K keyCopy(key);
      grow();
      pair = getPair(table_, buckets_, keyCopy);
    } else {
      pair = getPair(table_, buckets_, key);
    }
    if (!pair->used) {
      pair->used = true;
      ++count_;
    }
    return pair;
  }

  void store(Pair* pair, const V& value) {
    pair->value = value;
    if (!pair->used) {
      pair->used = true;
      ++count_;
    }
  }

  // Finds the used pair holding key, or prepares the last unused pair of the key's chain
  // (a new overflow node linked right behind the head when there is none) with the key
  // and a copy of the default value, left unused for the caller to take.
  Pair* getPair(Pair* table, int buckets, const K& key) const {
    Pair* const head = &table[bucketOf(key, buckets)];
    Pair* candidate = nullptr;
    for (Pair* pair = head; pair; pair = pair->next) {
      if (!pair->used) {
        candidate = pair;
      } else if (pair->key == key) {
        return pair;
      }
    }
    if (!candidate) {
      Pair* node = newPair();
      try {
        node->key = key;
        node->value = defaultValue_;
      } catch (...) {
        delete node;
        throw;
      }
      ++collisions_;
      node->next = head->next;
      head->next = node;
      return node;
    }
    candidate->key = key;
    candidate->value = defaultValue_;
    return candidate;
  }

  // Rehashes every entry into a larger array. Entries whose keys and values can be
  // exchanged without failing are moved over (overflow nodes relinked, no key copied);
  // others are copied and the old pairs freed only once all are in. Either way a
  // failure leaves the table as it was.
  void grow() const {
    const int newBuckets = Hashtable_getLargerInt(buckets_);
    Pair* newTable = allocateTable(newBuckets);
    if constexpr (std::is_nothrow_swappable_v<K> && std::is_nothrow_swappable_v<V>) {
      moveTo(newTable, newBuckets);
    } else {
      const int oldCollisions = collisions_;
      collisions_ = 0;
      try {
        rehashTo(newTable, newBuckets);
      } catch (...) {
        collisions_ = oldCollisions;
        deallocateTable(newTable, newBuckets);
        throw;
      }
      if (table_) {
        deallocateTable(table_, buckets_);
      }
    }
    buckets_ = newBuckets;
    table_ = newTable;
    limit_ = limitFor(newBuckets, loadFactor_);
  }

  // Moves every entry into newTable, in the order and with the chains that rehashTo
  // would give, and frees the old pairs. Only the first step allocates: one node for
  // each old bucket head whose entry lands behind a taken head.
  void moveTo(Pair* newTable, int newBuckets) const {
    int spareNeeded = 0;
    for (int i = 0; i < buckets_; ++i) {
      for (Pair* pair = &table_[i]; pair; pair = pair->next) {
        if (pair->used) {
          Pair& head = newTable[bucketOf(pair->key, newBuckets)];
          if (!head.used) {
            head.used = true;
          } else if (pair == &table_[i]) {
            ++spareNeeded;
          }
        }
      }
    }
    for (int i = 0; i < newBuckets; ++i) {
      newTable[i].used = false;
    }
    Pair* spares = nullptr;
    try {
      for (int i = 0; i < spareNeeded; ++i) {
        Pair* node = newPair();
        node->next = spares;
        spares = node;
      }
    } catch (...) {
      freeChain(spares);
      deallocateTable(newTable, newBuckets);
      throw;
    }

    using std::swap;
    int linked = 0;
    for (int i = 0; i < buckets_; ++i) {
      Pair* const oldHead = &table_[i];
      Pair* pair = oldHead;
      while (pair) {
        Pair* const next = pair->next;
        if (pair->used) {
          Pair* const head = &newTable[bucketOf(pair->key, newBuckets)];
          Pair* target = head;
          if (head->used) {
            if (pair == oldHead) {
              target = spares;
              spares = spares->next;
            } else {
              target = pair;
            }
            target->next = head->next;
            head->next = target;
            ++linked;
          }
          if (target != pair) {
            swap(target->key, pair->key);
            swap(target->value, pair->value);
            target->used = true;
          }
          if (pair != oldHead && target != pair) {
            delete pair;
          }
        } else if (pair != oldHead) {
          delete pair;
        }
        pair = next;
      }
      oldHead->next = nullptr;
    }
    delete[] table_;
    collisions_ = linked;
  }

  static void freeChain(Pair* node) {
    while (node) {
      Pair* next = node->next;
      delete node;
      node = next;
    }
  }

  void rehashTo(Pair* table, int buckets) const {
    for (int i = 0; i < buckets_; ++i) {
      for (const Pair* pair = &table_[i]; pair; pair = pair->next) {
        if (pair->used) {
          Pair* copy = getPair(table, buckets, pair->key);
          copy->value = pair->value;
          copy->used = true;
        }
      }
    }
  }

  static Pair* newPair() {
    try {
      return new Pair();
    } catch (const std::bad_alloc&) {
      throw_OutOfMemoryException();
    }
  }

  static Pair* allocateTable(int n) {
    if (n < 0 || size_t(n) > SIZE_MAX / 2 / sizeof(Pair)) {
      throw_OutOfMemoryException();
    }
    try {
      return new Pair[size_t(n)];
    } catch (const std::bad_alloc&) {
      throw_OutOfMemoryException();
    }
  }

  static void deallocateTable(Pair* table, int buckets) {
    for (int i = 0; i < buckets; ++i) {
      freeChain(table[i].next);
    }
    delete[] table;
  }

  mutable int buckets_;
  mutable Pair* table_;
  float loadFactor_;
  mutable int count_;
  mutable int limit_;
  V defaultValue_;
  mutable int collisions_;
};

}  // namespace lang
