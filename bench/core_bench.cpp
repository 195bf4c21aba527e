// The game object's script interface and its file cipher, each against its floor in the
// same run:
// - a typed engine function called from a Lua loop (getVelocity: the dispatcher, the
//   string argument, the object lookup and the body's velocity) against the same method
//   called from C++, and against an empty Lua function called from the same loop;
// - enciphering and deciphering 64 KB through the file cipher against the bare EVP calls.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "game/Resources.h"
#include "lang/Ptr.h"
#include "levels/FileCipher.h"
#include "scripting/GameLua.h"

namespace {

const int kCalls = 1000;

// A game object with one moving box.
struct Game : BenchGame {
  Game() {
    run("createBox('box', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)\n"
        "setVelocity('box', 3, 4)\n"
        "function engineCalls(n) for i = 1, n do getVelocity('box') end end\n"
        "function nothing(name) end\n"
        "function scriptCalls(n) for i = 1, n do nothing('box') end end\n");
  }
};

void BM_LuaCallsEngineFunction(benchmark::State& bench) {
  Game g;
  for (auto _ : bench) {
    g.game->call("engineCalls", float(kCalls));
  }
  bench.SetItemsProcessed(bench.iterations() * kCalls);
}
BENCHMARK(BM_LuaCallsEngineFunction);

void BM_CppCallsEngineFunction(benchmark::State& bench) {
  Game g;
  const lang::String name("box");
  for (auto _ : bench) {
    for (int i = 0; i < kCalls; ++i) {
      benchmark::DoNotOptimize(g.game->world().getVelocity(name));
    }
  }
  bench.SetItemsProcessed(bench.iterations() * kCalls);
}
BENCHMARK(BM_CppCallsEngineFunction);

void BM_LuaCallsEmptyLuaFunction(benchmark::State& bench) {
  Game g;
  for (auto _ : bench) {
    g.game->call("scriptCalls", float(kCalls));
  }
  bench.SetItemsProcessed(bench.iterations() * kCalls);
}
BENCHMARK(BM_LuaCallsEmptyLuaFunction);

const int kFileSize = 64 * 1024;

cipher::Bytes plainFile() {
  cipher::Bytes bytes;
  for (int i = 0; i < kFileSize; ++i) {
    bytes.add((unsigned char)("level = { x = 1 }\n"[i % 18]));
  }
  return bytes;
}

void BM_FileCipherEncipher64K(benchmark::State& bench) {
  const cipher::Bytes key = cipher::builtInKey(cipher::DATA_FILE_KEY);
  const cipher::Bytes plain = plainFile();
  cipher::Bytes out;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(cipher::encrypt(key, plain, out));
  }
  bench.SetBytesProcessed(bench.iterations() * kFileSize);
}
BENCHMARK(BM_FileCipherEncipher64K);

void BM_FileCipherDecipher64K(benchmark::State& bench) {
  const cipher::Bytes key = cipher::builtInKey(cipher::DATA_FILE_KEY);
  cipher::Bytes enciphered;
  cipher::encrypt(key, plainFile(), enciphered);
  cipher::Bytes out;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(cipher::decrypt(key, enciphered, out));
  }
  bench.SetBytesProcessed(bench.iterations() * kFileSize);
}
BENCHMARK(BM_FileCipherDecipher64K);

// The floor: one context, one output buffer, no key copy and no checks.
void rawEvp(benchmark::State& bench, bool encipher) {
  const cipher::Bytes key = cipher::builtInKey(cipher::DATA_FILE_KEY);
  cipher::Bytes input = plainFile();
  if (!encipher) {
    cipher::Bytes enciphered;
    cipher::encrypt(key, input, enciphered);
    input = enciphered;
  }
  const unsigned char iv[16] = {};
  std::unique_ptr<unsigned char[]> out(new unsigned char[size_t(input.size()) + 16]);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  for (auto _ : bench) {
    int written = 0;
    int last = 0;
    EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv, encipher ? 1 : 0);
    EVP_CipherUpdate(context, out.get(), &written, input.data(), input.size());
    EVP_CipherFinal_ex(context, out.get() + written, &last);
    benchmark::DoNotOptimize(written + last);
  }
  EVP_CIPHER_CTX_free(context);
  bench.SetBytesProcessed(bench.iterations() * kFileSize);
}

void BM_RawEvpEncipher64K(benchmark::State& bench) {
  rawEvp(bench, true);
}
BENCHMARK(BM_RawEvpEncipher64K);

void BM_RawEvpDecipher64K(benchmark::State& bench) {
  rawEvp(bench, false);
}
BENCHMARK(BM_RawEvpDecipher64K);

}  // namespace
