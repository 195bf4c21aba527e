// lang::String, lang::Hashtable and lang::Format against their standard-library peers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "lang/Format.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

namespace {

constexpr int kKeys = 10000;

// Texts of 5 to 40 bytes, so both inline and heap storage are exercised.
const std::vector<std::string>& texts() {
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
    keys.push_back(prefix + std::to_string(i * 7919));
  }
  return keys;
}

std::vector<lang::String> langKeys(const char* prefix) {
  std::vector<lang::String> keys;
  for (const std::string& key : stdKeys(prefix)) {
    keys.push_back(key.c_str());
  }
  return keys;
}

void LangStringAssign(benchmark::State& state) {
  std::vector<lang::String> sources;
  for (const std::string& text : texts()) {
    sources.push_back(text.c_str());
  }
  lang::String target;
  for (auto _ : state) {
    for (const lang::String& source : sources) {
      target = source;
      benchmark::DoNotOptimize(target.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(sources.size()));
}
BENCHMARK(LangStringAssign);

void StdStringAssign(benchmark::State& state) {
  const std::vector<std::string>& sources = texts();
  std::string target;
  for (auto _ : state) {
    for (const std::string& source : sources) {
      target = source;
      benchmark::DoNotOptimize(target.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(sources.size()));
}
BENCHMARK(StdStringAssign);

// Fresh strings built from pieces, so growth is part of the cost.
void LangStringAppend(benchmark::State& state) {
  std::vector<lang::String> pieces;
  for (const std::string& text : texts()) {
    pieces.push_back(text.substr(0, 8).c_str());
  }
  for (auto _ : state) {
    lang::String built;
    for (const lang::String& piece : pieces) {
      built.append(piece);
    }
    benchmark::DoNotOptimize(built.c_str());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pieces.size()));
}
BENCHMARK(LangStringAppend);

void StdStringAppend(benchmark::State& state) {
  std::vector<std::string> pieces;
  for (const std::string& text : texts()) {
    pieces.push_back(text.substr(0, 8));
  }
  for (auto _ : state) {
    std::string built;
    for (const std::string& piece : pieces) {
      built.append(piece);
    }
    benchmark::DoNotOptimize(built.c_str());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(pieces.size()));
}
BENCHMARK(StdStringAppend);

void LangHashtableInsert(benchmark::State& state) {
  const std::vector<lang::String> keys = langKeys("resource/");
  for (auto _ : state) {
    lang::Hashtable<lang::String, int> table;
    for (int i = 0; i < kKeys; ++i) {
      table.put(keys[size_t(i)], i);
    }
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(LangHashtableInsert);

void StdUnorderedMapInsert(benchmark::State& state) {
  const std::vector<std::string> keys = stdKeys("resource/");
  for (auto _ : state) {
    std::unordered_map<std::string, int> table;
    for (int i = 0; i < kKeys; ++i) {
      table[keys[size_t(i)]] = i;
    }
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(StdUnorderedMapInsert);

void LangHashtableHit(benchmark::State& state) {
  const std::vector<lang::String> keys = langKeys("resource/");
  lang::Hashtable<lang::String, int> table;
  for (int i = 0; i < kKeys; ++i) {
    table.put(keys[size_t(i)], i);
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const lang::String& key : keys) {
      sum += table.get(key);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(LangHashtableHit);

void StdUnorderedMapHit(benchmark::State& state) {
  const std::vector<std::string> keys = stdKeys("resource/");
  std::unordered_map<std::string, int> table;
  for (int i = 0; i < kKeys; ++i) {
    table[keys[size_t(i)]] = i;
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& key : keys) {
      sum += table.find(key)->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(StdUnorderedMapHit);

// A miss prepares an unused pair in the key's chain: the key is copied in, and a chain
// without an unused pair gains a node (once; later misses reuse it).
void LangHashtableMiss(benchmark::State& state) {
  const std::vector<lang::String> keys = langKeys("resource/");
  const std::vector<lang::String> missing = langKeys("absent/");
  lang::Hashtable<lang::String, int> table;
  for (int i = 0; i < kKeys; ++i) {
    table.put(keys[size_t(i)], i);
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const lang::String& key : missing) {
      sum += table.get(key);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(LangHashtableMiss);

// The read that never writes, for comparison with the miss above.
void LangHashtableContainsKeyMiss(benchmark::State& state) {
  const std::vector<lang::String> keys = langKeys("resource/");
  const std::vector<lang::String> missing = langKeys("absent/");
  lang::Hashtable<lang::String, int> table;
  for (int i = 0; i < kKeys; ++i) {
    table.put(keys[size_t(i)], i);
  }
  for (auto _ : state) {
    int64_t found = 0;
    for (const lang::String& key : missing) {
      found += table.containsKey(key);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(LangHashtableContainsKeyMiss);

void StdUnorderedMapMiss(benchmark::State& state) {
  const std::vector<std::string> keys = stdKeys("resource/");
  const std::vector<std::string> missing = stdKeys("absent/");
  std::unordered_map<std::string, int> table;
  for (int i = 0; i < kKeys; ++i) {
    table[keys[size_t(i)]] = i;
  }
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& key : missing) {
      auto it = table.find(key);
      sum += it == table.end() ? 0 : it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(StdUnorderedMapMiss);

void LangFormatThreeArguments(benchmark::State& state) {
  const lang::String name("data/levels/level12.lua");
  for (auto _ : state) {
    const lang::Format message("Failed to read {0} at offset {1,d}: {2} bytes missing", name, 4096,
                               12.5);
    char text[256];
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
