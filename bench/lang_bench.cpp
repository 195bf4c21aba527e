// lang::String, lang::Array, lang::Hashtable and lang::Format against their
// standard-library peers.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/Array.h"
#include "lang/Format.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

// Every allocation of the program is counted, so a benchmark can report its allocations.
// The replacement pair below is malloc and free; GCC, seeing both inlined, takes them
// for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Incremented by every call to the replaced operator new, including the array form that forwards
// to it; growStrings reads it before and after its timed loop and divides the difference by the
// iteration count.
std::atomic<int64_t> allocations{0};

// The count is taken before malloc is tried, so a failing request is counted too. A zero-byte
// request asks malloc for one byte, so each call returns a distinct non-null block, and a failed
// malloc throws std::bad_alloc instead of returning null.
void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size > 0 ? size : 1)) {
    return block;
  }
  throw std::bad_alloc();
}

// Forwards to the scalar form, so array allocations go through the same counter once each.
void* operator new[](size_t size) {
  return operator new(size);
}

// Every delete form pairs with the malloc above by calling free.
void operator delete(void* block) noexcept {
  std::free(block);
}

void operator delete[](void* block) noexcept {
  std::free(block);
}

// The sized forms ignore the size because free finds the block's extent itself.
void operator delete(void* block, size_t) noexcept {
  std::free(block);
}

void operator delete[](void* block, size_t) noexcept {
  std::free(block);
}

namespace {

// Number of keys in every table benchmark. stdKeys builds exactly this many, and fill and
// lookUpAll rely on that count.
constexpr int kKeys = 10000;

// Texts of 5 to 40 bytes, so both inline and heap storage are exercised.
const std::vector<std::string>& texts() {
  // Built once on first use and shared by every benchmark. The length is 5 + (i * 7) mod 36: i = 0
  // gives 5 bytes, i = 5 gives 40 and i = 6 gives 11. The fill letter cycles from a to z.
  static const std::vector<std::string> all = [] {
    std::vector<std::string> made;
    for (int i = 0; i < 64; ++i) {
      made.push_back(std::string(size_t(5 + (i * 7) % 36), char('a' + i % 26)));
    }
    return made;
  }();
  return all;
}

std::vector<std::string> stdKeys(const char* prefix) {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) {
    // Multiplying by 7919 spreads the numbers so keys differ in more than their last digit. For
    // example, i = 2 gives the prefix followed by 15838. Distinct i give distinct keys.
    keys.push_back(prefix + std::to_string(i * 7919));
  }
  return keys;
}

std::vector<lang::String> langStrings(const std::vector<std::string>& texts) {
  std::vector<lang::String> strings;
  for (const std::string& text : texts) {
    // Each lang::String is built from the C string, so a text holding a zero byte would be cut
    // there; none of the texts here do.
    strings.push_back(text.c_str());
  }
  return strings;
}

std::vector<lang::String> langKeys(const char* prefix) {
  return langStrings(stdKeys(prefix));
}

template <class S>
void assignEach(benchmark::State& state, const std::vector<S>& sources) {
  // The target outlives the iterations, so what is measured is copy-assignment into an existing
  // string rather than construction of a new one.
  S target;
  for (auto _ : state) {
    for (const S& source : sources) {
      target = source;
      // Reading c_str after each assignment keeps the compiler from dropping assignments whose
      // result is otherwise unused.
      benchmark::DoNotOptimize(target.c_str());
    }
  }
  // One item is one assignment: iterations times the number of sources.
  state.SetItemsProcessed(state.iterations() * int64_t(sources.size()));
}

// Fresh strings built from pieces, so growth is part of the cost.
template <class S>
void appendEach(benchmark::State& state, const std::vector<S>& pieces) {
  for (auto _ : state) {
    // Declared inside the loop, so every iteration starts empty and pays for each growth step of
    // its appends, and for destroying the result.
    S built;
    for (const S& piece : pieces) {
      built.append(piece);
    }
    benchmark::DoNotOptimize(built.c_str());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pieces.size()));
}

// The first 8 bytes of every text.
std::vector<std::string> pieces() {
  std::vector<std::string> result;
  for (const std::string& text : texts()) {
    // substr stops at the end of the text, so texts shorter than 8 bytes, such as the 5-byte text
    // at i = 0, are taken whole.
    result.push_back(text.substr(0, 8));
  }
  return result;
}

void LangStringAssign(benchmark::State& state) {
  assignEach(state, langStrings(texts()));
}
BENCHMARK(LangStringAssign);

void StdStringAssign(benchmark::State& state) {
  assignEach(state, texts());
}
BENCHMARK(StdStringAssign);

void LangStringAppend(benchmark::State& state) {
  appendEach(state, langStrings(pieces()));
}
BENCHMARK(LangStringAppend);

void StdStringAppend(benchmark::State& state) {
  appendEach(state, pieces());
}
BENCHMARK(StdStringAppend);

// Growing an array of 1,000 strings one at a time from an empty one, each string made
// in place (24 bytes: past the inline storage of both string types). Reports the
// allocations per grown array.
constexpr int kGrownStrings = 1000;

const char* grownText(int i) {
  // Static storage starts zero-filled, so a first byte of 0 marks a text not yet formatted. Each
  // entry is written once and later calls just return it. For example, i = 7 gives
  // data/levels/level0007.lua.
  static char texts[kGrownStrings][32];
  if (texts[i][0] == 0) {
    std::snprintf(texts[i], sizeof(texts[i]), "data/levels/level%04d.lua", i);
  }
  return texts[i];
}

template <class Grow>
void growStrings(benchmark::State& state, Grow grow) {
  // Every text is formatted before the counter is read, so neither the snprintf work nor anything
  // it allocates lands in the timed loop or the allocation count.
  for (int i = 0; i < kGrownStrings; ++i) {
    grownText(i);
  }
  const int64_t before = allocations.load();
  for (auto _ : state) {
    grow();
  }
  // Allocations across all iterations divided by their number. For example, 11,000 allocations
  // over 1,000 iterations reports 11 per grown array.
  state.counters["allocations"] =
      benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kGrownStrings);
}

void LangArrayOfStringsGrow(benchmark::State& state) {
  growStrings(state, [] {
    lang::Array<lang::String> strings;
    for (int i = 0; i < kGrownStrings; ++i) {
      // The string is built first and handed to add, matching the push_back of a temporary
      // std::string in the peer below.
      strings.add(lang::String(grownText(i)));
    }
    // Keeps the array's storage observable so the loop cannot be optimized away.
    benchmark::DoNotOptimize(strings.data());
  });
}
BENCHMARK(LangArrayOfStringsGrow);

void StdVectorOfStringsGrow(benchmark::State& state) {
  growStrings(state, [] {
    std::vector<std::string> strings;
    for (int i = 0; i < kGrownStrings; ++i) {
      strings.push_back(std::string(grownText(i)));
    }
    benchmark::DoNotOptimize(strings.data());
  });
}
BENCHMARK(StdVectorOfStringsGrow);

void fill(lang::Hashtable<lang::String, int>& table, const std::vector<lang::String>& keys) {
  for (int i = 0; i < kKeys; ++i) {
    // Keys are distinct, so each put adds a new entry; the value is the key's index.
    table.put(keys[size_t(i)], i);
  }
}

void fill(std::unordered_map<std::string, int>& table, const std::vector<std::string>& keys) {
  for (int i = 0; i < kKeys; ++i) {
    // operator[] inserts a default-constructed value for a new key, then the assignment overwrites
    // it.
    table[keys[size_t(i)]] = i;
  }
}

template <class Table, class Key>
void insertAll(benchmark::State& state, const std::vector<Key>& keys) {
  for (auto _ : state) {
    // A fresh table each iteration, so growth from empty and destruction at the end of the scope
    // are both part of the cost.
    Table table;
    fill(table, keys);
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// Sums lookUp(key) over all keys per iteration.
template <class Key, class LookUp>
void lookUpAll(benchmark::State& state, const std::vector<Key>& keys, LookUp lookUp) {
  for (auto _ : state) {
    // The sum is consumed by DoNotOptimize so no lookup can be removed. When every key hits, it is
    // 0 + 1 + … + 9999 = 49,995,000 per iteration.
    int64_t sum = 0;
    for (const Key& key : keys) {
      sum += lookUp(key);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void LangHashtableInsert(benchmark::State& state) {
  insertAll<lang::Hashtable<lang::String, int>>(state, langKeys("resource/"));
}
BENCHMARK(LangHashtableInsert);

void StdUnorderedMapInsert(benchmark::State& state) {
  insertAll<std::unordered_map<std::string, int>>(state, stdKeys("resource/"));
}
BENCHMARK(StdUnorderedMapInsert);

void LangHashtableHit(benchmark::State& state) {
  const std::vector<lang::String> keys = langKeys("resource/");
  lang::Hashtable<lang::String, int> table;
  fill(table, keys);
  // The same key vector was inserted, so every get is a hit.
  lookUpAll(state, keys, [&table](const lang::String& key) { return table.get(key); });
}
BENCHMARK(LangHashtableHit);

void StdUnorderedMapHit(benchmark::State& state) {
  const std::vector<std::string> keys = stdKeys("resource/");
  std::unordered_map<std::string, int> table;
  fill(table, keys);
  // find is dereferenced without a check because fill inserted every key in this vector.
  lookUpAll(state, keys, [&table](const std::string& key) { return table.find(key)->second; });
}
BENCHMARK(StdUnorderedMapHit);

// A miss prepares an unused pair in the key's chain: the key is copied in, and a chain
// without an unused pair gains a node (once; later misses reuse it).
void LangHashtableMiss(benchmark::State& state) {
  lang::Hashtable<lang::String, int> table;
  fill(table, langKeys("resource/"));
  // The absent/ keys share the numbering but differ from every resource/ key in their first byte,
  // so every lookup misses.
  lookUpAll(state, langKeys("absent/"),
            [&table](const lang::String& key) { return table.get(key); });
}
BENCHMARK(LangHashtableMiss);

// The read that never writes, for comparison with the miss above.
void LangHashtableContainsKeyMiss(benchmark::State& state) {
  lang::Hashtable<lang::String, int> table;
  fill(table, langKeys("resource/"));
  lookUpAll(state, langKeys("absent/"),
            [&table](const lang::String& key) { return int(table.containsKey(key)); });
}
BENCHMARK(LangHashtableContainsKeyMiss);

void StdUnorderedMapMiss(benchmark::State& state) {
  std::unordered_map<std::string, int> table;
  fill(table, stdKeys("resource/"));
  lookUpAll(state, stdKeys("absent/"), [&table](const std::string& key) {
    auto it = table.find(key);
    // A miss yields 0, so the sum stays 0 and only the search is timed.
    return it == table.end() ? 0 : it->second;
  });
}
BENCHMARK(StdUnorderedMapMiss);

void LangFormatThreeArguments(benchmark::State& state) {
  const lang::String name("data/levels/level12.lua");
  for (auto _ : state) {
    // Built inside the loop, so the Format's construction is timed alongside format(), just as
    // snprintf takes the pattern and arguments in one call.
    const lang::Format message("Failed to read {0} at offset {1,d}: {2} bytes missing", name, 4096,
                               12.5);
    char text[256];
    // The 256-byte buffer is well above the roughly 75 characters this message produces.
    benchmark::DoNotOptimize(message.format(text, int(sizeof(text))));
  }
}
BENCHMARK(LangFormatThreeArguments);

void SnprintfThreeArguments(benchmark::State& state) {
  const std::string name("data/levels/level12.lua");
  for (auto _ : state) {
    char text[256];
    benchmark::DoNotOptimize(std::snprintf(text, sizeof(text),
                                           "Failed to read %s at offset %d: %g bytes missing",
                                           name.c_str(), 4096, 12.5));
  }
}
BENCHMARK(SnprintfThreeArguments);

}  // namespace
