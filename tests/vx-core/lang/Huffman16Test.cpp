/*
 * Tests lang::Huffman16, which packs 16-bit values into a table of code lengths and symbols, a
 * 32-bit bit count and the code bits, then unpacks them. The helpers run compress and decompress
 * through fresh coders. The tests check exact bytes for small inputs, round trips of varied data,
 * the bounded and bit-offset decode paths, and reuse of one coder as well as several coders at
 * once. They also check the 32-bit code limit and the exact message each malformed stream throws.
 */
#include "lang/Huffman16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lang/Exception.h"
#include "support/Failures.h"

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<unsigned short> Symbols;

// Each helper uses a fresh coder, so no tree carries over between calls.
Bytes compress(const Symbols& values) {
  lang::Huffman16 coder;
  lang::Array<unsigned char> out;
  // compress must report success for every input these tests give it.
  EXPECT_TRUE(coder.compress(values.data(), int(values.size()), &out));
  return Bytes(out.begin(), out.end());
}

Symbols decompress(const Bytes& data) {
  lang::Huffman16 coder;
  lang::Array<unsigned short> out;
  coder.decompress(data.data(), int(data.size()), &out);
  return Symbols(out.begin(), out.end());
}

using vxtest::messageOf;

// The message of the lang::Exception that decoding data throws, or "" when it decodes.
std::string corruptionOf(const Bytes& data) {
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { decompress(data); });
  // A stream that decodes must throw nothing, and one that fails must throw lang::Exception.
  EXPECT_EQ(thrown.message.empty() ? "none" : "Exception", thrown.kind);
  return thrown.message;
}

void appendUInt32(Bytes& bytes, unsigned value) {
  // The least significant byte goes first.
  for (int i = 0; i < 4; ++i) {
    bytes.push_back((unsigned char)(value >> (8 * i)));
  }
}

// Symbols 1, 2, 2, 3, 3, 3, 3: codes 0 for 3, 10 for 1, 11 for 2 (first bit first).
const Bytes kSmallSample = {2, 1, 1, 0, 2, 2, 0, 3, 0, 1, 0, 2, 0, 10, 0, 0, 0, 0x3D, 0x00};

TEST(Huffman16Test, ThousandEqualValuesGiveOneOneBitCode) {
  const Symbols values(1000, 0x1234);
  Bytes expected = {1, 1, 1, 0, 0x34, 0x12};
  appendUInt32(expected, 1000);
  // 1000 one-bit codes fill 1000 / 8 = 125 bytes, all zero because the lone code is a 0 bit.
  expected.resize(expected.size() + 125, 0);

  const Bytes packed = compress(values);
  EXPECT_EQ(expected, packed);
  EXPECT_EQ(values, decompress(packed));
}

TEST(Huffman16Test, SmallSampleGivesCanonicalTableAndCodes) {
  const Symbols values = {1, 2, 2, 3, 3, 3, 3};
  const Bytes packed = compress(values);
  EXPECT_EQ(kSmallSample, packed);
  EXPECT_EQ(values, decompress(packed));
}

TEST(Huffman16Test, EqualCountsPairTheLowerSlotFirst) {
  // 0 and 1 pair into slot 0 with count 2, which ties with 2 and 3. Lower slots win, so
  // the pair merges with 2 and leaves 3 alone at length 1; the other choice would give
  // four codes of length 2.
  const Symbols values = {0, 1, 2, 2, 3, 3};
  Bytes expected = {3, 1, 1, 0, 2, 1, 0, 3, 2, 0, 3, 0, 2, 0, 0, 0, 1, 0};
  const Bytes packed = compress(values);
  ASSERT_GE(packed.size(), expected.size());
  // Only the table is compared; the code bits after it are checked by the round trip.
  EXPECT_EQ(expected, Bytes(packed.begin(), packed.begin() + expected.size()));
  EXPECT_EQ(values, decompress(packed));
}

TEST(Huffman16Test, SymbolOrderWithinOneLengthDoesNotChangeTheCodes) {
  Bytes swapped = kSmallSample;
  std::swap(swapped[9], swapped[11]);  // symbols 1 and 2, both of length 2
  // Swapping two records of the same length must leave every code mapped to the same symbol.
  EXPECT_EQ(decompress(kSmallSample), decompress(swapped));
}

TEST(Huffman16Test, CodeUnfinishedAtTheEndIsDropped) {
  Bytes cut = kSmallSample;
  cut[13] = 3;  // bits 1 0 | 1: symbol 1, then half of the code of 2
  // The leftover bit is dropped without an exception.
  EXPECT_EQ(Symbols({1}), decompress(cut));
}

TEST(Huffman16Test, BoundedDecompressWritesAtMostOutCount) {
  lang::Huffman16 coder;
  unsigned short out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // The result is the count written: with room for 3, only the first 3 symbols are stored and the
  // rest keep their 9s; with room for 8, all 7 are written.
  EXPECT_EQ(3, coder.decompress(kSmallSample.data(), int(kSmallSample.size()), out, 3));
  EXPECT_EQ(Symbols({1, 2, 2, 9, 9, 9, 9, 9}), Symbols(out, out + 8));
  EXPECT_EQ(7, coder.decompress(kSmallSample.data(), int(kSmallSample.size()), out, 8));
  EXPECT_EQ(Symbols({1, 2, 2, 3, 3, 3, 3, 9}), Symbols(out, out + 8));
}

TEST(Huffman16Test, DecodeStartsAtTheGivenBit) {
  lang::Huffman16 coder;
  // readTree returns the offset just past the table, and 4 more bytes skip the 32-bit bit count,
  // leaving the code bits.
  const int bitsStart = coder.readTree(kSmallSample.data(), int(kSmallSample.size())) + 4;
  lang::Array<unsigned short> out;
  // Of the 10 code bits, the first 4 hold the codes for 1 and the first 2, so decoding from bit 4
  // gives the rest.
  coder.decode(kSmallSample.data() + bitsStart, 10, &out, 4);
  EXPECT_EQ(Symbols({2, 3, 3, 3, 3}), Symbols(out.begin(), out.end()));
}

TEST(Huffman16Test, LoneSymbolOfLengthZeroReadsAsOneBitCode) {
  Bytes stream = {1, 0, 1, 0, 0x22, 0x11};
  appendUInt32(stream, 3);
  stream.push_back(0);
  // A single symbol recorded with length 0 still takes one bit per value, so the three values come
  // from one zero byte.
  EXPECT_EQ(Symbols({0x1122, 0x1122, 0x1122}), decompress(stream));
}

TEST(Huffman16Test, NoValuesGiveAnEmptyTable) {
  const Bytes packed = compress(Symbols());
  EXPECT_EQ(Bytes({0, 0, 0, 0, 0}), packed);
  // Empty input still gives a stream, and that stream decodes to no values.
  EXPECT_TRUE(decompress(packed).empty());
}

TEST(Huffman16Test, EncodeRefusesValuesOutsideTheTree) {
  lang::Huffman16 coder;
  const unsigned short built[] = {5, 6, 6};
  coder.buildTree(built, 3);
  lang::Array<unsigned char> out;
  out.add(0xAB);
  const unsigned short other[] = {5, 7};
  // A value missing from the tree makes encode fail without appending to out.
  EXPECT_FALSE(coder.encode(other, 2, &out));
  EXPECT_EQ(1, out.size());
  EXPECT_TRUE(coder.encode(built, 3, &out));
  // Success appends after the existing byte, since three codes of at most 2 bits fit in one byte.
  EXPECT_EQ(2, out.size());  // 3 codes of 1 or 2 bits
}

Symbols randomSymbols(int count, unsigned seed, int alphabet, bool skewed) {
  std::mt19937 random(seed);
  // Geometric values with p = 0.05 make small symbols far more frequent, so skewed inputs give
  // very uneven counts.
  std::geometric_distribution<int> geometric(0.05);
  std::uniform_int_distribution<int> uniform(0, alphabet - 1);
  Symbols values(count);
  for (unsigned short& value : values) {
    value = (unsigned short)((skewed ? geometric(random) : uniform(random)) % alphabet);
  }
  return values;
}

TEST(Huffman16Test, RoundTripsVariedData) {
  Symbols allDistinct(65536);
  for (int i = 0; i < 65536; ++i) {
    // 40503 is odd, so multiplying by it is a bijection modulo 65536 and every value appears
    // exactly once.
    allDistinct[i] = (unsigned short)(i * 40503u);
  }
  Symbols gradient;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      // Bit fields taken from x and y, plus a small x ^ y term, give a gradient with many repeated
      // values.
      gradient.push_back((unsigned short)(((x >> 3) << 11) | ((y >> 2) << 5) | (x ^ y) % 7));
    }
  }
  const std::vector<Symbols> cases = {
      {0},
      {65535, 0},
      {7, 7, 7, 8},
      randomSymbols(5000, 1, 65536, false),
      randomSymbols(20000, 2, 300, true),
      randomSymbols(777, 3, 2, false),
      allDistinct,
      gradient,
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes packed = compress(cases[i]);
    EXPECT_EQ(cases[i], decompress(packed));

    // One slot past the input, filled with 0xBEEF, must stay untouched.
    Symbols bounded(cases[i].size() + 1, 0xBEEF);
    lang::Huffman16 coder;
    EXPECT_EQ(int(cases[i].size()), coder.decompress(packed.data(), int(packed.size()),
                                                     bounded.data(), int(bounded.size())));
    EXPECT_EQ(0xBEEF, bounded.back());
    bounded.pop_back();
    EXPECT_EQ(cases[i], bounded);
  }
}

TEST(Huffman16Test, OneCoderServesManyStreams) {
  lang::Huffman16 coder;
  lang::Array<unsigned char> packed;
  lang::Array<unsigned short> unpacked;
  for (unsigned seed = 10; seed < 14; ++seed) {
    const Symbols values = randomSymbols(3000, seed, 1000 * seed, seed % 2 == 0);
    // The same coder and output arrays are reused for each stream, with alphabets of 10000 to
    // 13000 values, and each stream must still decode exactly.
    coder.compress(values.data(), int(values.size()), &packed);
    coder.decompress(packed.data(), packed.size(), &unpacked);
    EXPECT_EQ(values, Symbols(unpacked.begin(), unpacked.end()));
  }
}

TEST(Huffman16Test, CodersOnSeveralThreadsWorkAtOnce) {
  // Image readers decode on whichever thread loads them; the coders share only their
  // diagnostic maxima, which tables of growing size raise from every thread. (A thread
  // sanitizer build shows a race there should the maxima stop being atomic.)
  std::vector<std::thread> threads;
  // Each thread counts its failures in its own slot, so the test itself writes no shared data from
  // the threads.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      for (unsigned round = 0; round < 40; ++round) {
        // Alphabet sizes grow with the thread and the round, so the tables differ in size across
        // threads.
        const Symbols values = randomSymbols(400, round, 8 + 16 * t + round, false);
        if (decompress(compress(values)) != values) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(std::vector<int>(4, 0), failures);
}

TEST(Huffman16Test, AllSymbolsEquallyOftenFitTheLengthRecords) {
  // 65536 codes of 16 bits would not fit a record's u16 count: one symbol moves to 15
  // bits and two to 17.
  Symbols values;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 65536; ++i) {
      values.push_back((unsigned short)i);
    }
  }
  // Every symbol occurs twice and 300 occurs three times.
  values.push_back(300);
  const Bytes packed = compress(values);
  EXPECT_EQ(Bytes({3, 15, 1, 0, 16, 0xFD, 0xFF, 17, 2, 0, 0x2C, 0x01}),
            Bytes(packed.begin(), packed.begin() + 12));
  EXPECT_EQ(values, decompress(packed));
}

// Counts 1, 1, 2, 3, 5 ... give the deepest tree: n symbols, codes up to n - 1 bits.
Symbols fibonacciSymbols(int symbols) {
  Symbols values;
  long long previous = 0, current = 1;
  for (int symbol = 0; symbol < symbols; ++symbol) {
    // Symbol n occurs as often as the nth Fibonacci number.
    values.insert(values.end(), size_t(current), (unsigned short)symbol);
    const long long next = previous + current;
    previous = current;
    current = next;
  }
  return values;
}

TEST(Huffman16Test, CodesOfThirtyTwoBitsRoundTripAndLongerOnesAreRefused) {
  const Symbols deepest = fibonacciSymbols(33);
  const Bytes packed = compress(deepest);
  // 1 + 3 * 31 skips the record count byte and 31 three-byte records, as the record sizes in the
  // truncation cases below also show.
  EXPECT_EQ(32, packed[1 + 3 * 31]);  // the last length record: two codes of 32 bits
  EXPECT_EQ(deepest, decompress(packed));

  // 34 symbols would need a 33-bit code, which compress refuses by throwing.
  const Symbols tooDeep = fibonacciSymbols(34);
  lang::Huffman16 coder;
  lang::Array<unsigned char> out;
  try {
    coder.compress(tooDeep.data(), int(tooDeep.size()), &out);
    FAIL() << "compressed a 33-bit code";
  } catch (const lang::Exception& e) {
    EXPECT_EQ("Huffman code of 33 bits exceeds the 32-bit limit", messageOf(e));
  }
}

TEST(Huffman16Test, MalformedStreamsThrowTheirDamage) {
  Bytes badBitCount = kSmallSample;
  badBitCount[13] = 17;  // 17 bits, 16 present
  Bytes noBitCount(kSmallSample.begin(), kSmallSample.begin() + 15);
  Bytes incomplete = {2, 1, 1, 0, 2, 1, 0, 5, 0, 6, 0};  // codes 0 and 10 only
  appendUInt32(incomplete, 2);
  incomplete.push_back(0x3);  // bits 1 1
  // The same codes, with enough bits behind the gap that the table look-up meets it.
  Bytes incompleteLong = {2, 1, 1, 0, 2, 1, 0, 5, 0, 6, 0};
  appendUInt32(incompleteLong, 80);
  incompleteLong.insert(incompleteLong.end(), {0, 0, 0, 0, 0, 0x03, 0, 0, 0, 0});
  // Codes of 1 to 13 bits, one each: 0, 10, 110 ... 1111111111110; 13 ones are no code,
  // and the tree ends below the table's 11 bits.
  Bytes chain = {13};
  for (int length = 1; length <= 13; ++length) {
    chain.insert(chain.end(), {(unsigned char)length, 1, 0});
  }
  for (int symbol = 0; symbol < 13; ++symbol) {
    chain.insert(chain.end(), {(unsigned char)symbol, 0});
  }
  appendUInt32(chain, 48);
  chain.insert(chain.end(), {0xFF, 0x1F, 0, 0, 0, 0});
  Bytes tooDeepForPool = {1, 32, 1, 0, 5, 0};
  appendUInt32(tooDeepForPool, 0);

  struct Case {
    const char* name;
    Bytes data;
    const char* message;
  };
  // Each message names the damage and, for truncation, the bytes needed and present.
  const Case cases[] = {
      {"empty", {}, "Huffman data truncated: 1 bytes needed, 0 present"},
      {"records cut", {2, 1, 1, 0}, "Huffman data truncated: 7 bytes needed, 4 present"},
      {"length 33", {1, 33, 1, 0}, "Huffman data corrupted: code length 33 after -1"},
      {"lengths falling", {2, 2, 1, 0, 1, 1, 0}, "Huffman data corrupted: code length 1 after 2"},
      {"length twice", {2, 1, 1, 0, 1, 1, 0}, "Huffman data corrupted: code length 1 after 1"},
      {"three 1-bit codes",
       {1, 1, 3, 0, 1, 0, 2, 0, 3, 0},
       "Huffman data corrupted: more codes than 32 bits can hold"},
      {"two 0-bit codes",
       {1, 0, 2, 0, 1, 0, 2, 0},
       "Huffman data corrupted: more codes than 32 bits can hold"},
      {"more symbols than values",
       {2, 17, 0xFF, 0xFF, 18, 2, 0},
       "Huffman data corrupted: 65537 symbols, at most 65536 allowed"},
      {"symbols cut", {1, 1, 2, 0, 1, 0, 2}, "Huffman data truncated: 8 bytes needed, 7 present"},
      {"bit count cut", noBitCount, "Huffman data truncated: 17 bytes needed, 15 present"},
      {"bit count too large", badBitCount,
       "Huffman data corrupted: bit count 17 exceeds the 16 bits present"},
      {"sparse deep code", tooDeepForPool,
       "Huffman data corrupted: the code tree needs more than 2 nodes"},
      {"missing child", incomplete, "Huffman data corrupted: no code for the bits at 0"},
      {"missing child in a long stream", incompleteLong,
       "Huffman data corrupted: no code for the bits at 40"},
      {"missing child below the table", chain, "Huffman data corrupted: no code for the bits at 0"},
  };
  // corruptionOf also checks that each case throws lang::Exception and not some other type.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message, corruptionOf(c.data));
  }
}

TEST(Huffman16Test, DecodeWithoutTreeThrows) {
  lang::Huffman16 coder;
  const unsigned char bits[] = {0xFF};
  unsigned short out[8];
  // Without a tree from readTree or buildTree, decoding any bits throws, while zero bits decode to
  // nothing.
  EXPECT_THROW(coder.decode(bits, 8, out, 8, 0), lang::Exception);
  EXPECT_EQ(0, coder.decode(bits, 0, out, 8, 0));
}

}  // namespace
