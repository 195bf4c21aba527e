/*
 * Tests the file cipher's encrypt and decrypt, its key parsing and its choice of key, working
 * directly on byte buffers. The cipher matches openssl's aes-256-cbc with a zero initialisation
 * vector and openssl's default padding, byte for byte. Keys are cut or zero-padded to 32 bytes.
 * Each role has a built-in key unless an environment variable holds 64 hex digits or names a file
 * that does; the Setting helper sets such a variable for one scope. Further checks show the global
 * encrypt and decrypt forward to the cipher while the C library's encrypt stays callable.
 */
#include "levels/FileCipher.h"

#include <crypt.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <utility>

#include "io/IOException.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

// The C library's encrypt as <unistd.h> declared it before the C library dropped it
// (Debian 12's headers no longer do): the global names of the file cipher must build
// beside it as overloads. Declared only, never called, so nothing needs to link it.
extern "C" void encrypt(char* block, int edflag) noexcept;

namespace {

using cipher::Bytes;

// Copies each char as an unsigned byte, so the text's bytes, zero bytes included, reach the buffer
// unchanged.
Bytes bytes(const std::string& text) {
  Bytes out;
  for (char c : text) {
    out.add((unsigned char)c);
  }
  return out;
}

// Builds a string of the buffer's exact size, so zero bytes inside it still count in comparisons.
std::string text(const Bytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), size_t(b.size()));
}

// A repeatable key whose bytes step by 7 from first, wrapping at 256: key(3) is 1, 8, 15. A
// different first gives a different key of the same size.
Bytes key(int size, unsigned char first = 1) {
  Bytes out;
  for (int i = 0; i < size; ++i) {
    out.add((unsigned char)(first + i * 7));
  }
  return out;
}

std::string hex(const Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Uses EXPECT rather than ASSERT so that a helper returning a value can still record a failed
// encryption.
Bytes encipher(const Bytes& k, const std::string& plain) {
  Bytes out;
  EXPECT_TRUE(cipher::encrypt(k, bytes(plain), out));
  return out;
}

TEST(FileCipher, CipherTextLengthIsThePaddedPlainTextLength) {
  struct Case {
    int plain;
    int cipher;
  } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}, {1000, 1008}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const std::string plain(size_t(c.plain), 'x');
    const Bytes enciphered = encipher(key(32), plain);
    EXPECT_EQ(c.cipher, enciphered.size());
    Bytes back;
    // Every length must also round-trip, the empty text included, which comes back from a block of
    // padding alone.
    ASSERT_TRUE(cipher::decrypt(key(32), enciphered, back));
    EXPECT_EQ(plain, text(back));
  }
}

TEST(FileCipher, EqualPlainTextsGiveEqualFiles) {
  const std::string plain = "settings = { volume = 3 }\n";
  // Equal key and text give equal output because the IV is fixed. A key built from a different
  // first byte must change the output.
  EXPECT_EQ(text(encipher(key(32), plain)), text(encipher(key(32), plain)));
  EXPECT_NE(text(encipher(key(32), plain)), text(encipher(key(32, 2), plain)));
}

TEST(FileCipher, KeysCountTheirFirst32BytesZeroPadded) {
  const std::string plain = "a = 1";
  Bytes five = key(5);
  Bytes padded = five;
  // Resizing with 0 pads the 5-byte key with zeros to 32 bytes, which the cipher must do
  // internally as well.
  padded.resize(32, 0);
  EXPECT_EQ(text(encipher(padded, plain)), text(encipher(five, plain)));
  const Bytes forty = key(40);
  Bytes first32 = forty;
  first32.resize(32, 0);
  EXPECT_EQ(text(encipher(first32, plain)), text(encipher(forty, plain)));
  // The 33rd byte and beyond change nothing; the 32nd does.
  Bytes changed32 = forty;
  // Index 31 is the last byte that counts and index 32 the first that is ignored.
  changed32[31] ^= 1;
  EXPECT_NE(text(encipher(forty, plain)), text(encipher(changed32, plain)));
  Bytes changed33 = forty;
  changed33[32] ^= 1;
  EXPECT_EQ(text(encipher(forty, plain)), text(encipher(changed33, plain)));
  // An empty key is 32 zero bytes.
  EXPECT_EQ(text(encipher(Bytes(32, 0), plain)), text(encipher(Bytes(), plain)));
}

TEST(FileCipher, DecipheringFailsOnWrongKeysPlainTextAndDamage) {
  const std::string plain = "highscores = { level1 = 1200 }\n";
  const Bytes enciphered = encipher(key(32), plain);
  Bytes cut = enciphered;
  // Dropping one byte leaves a length that is not a multiple of 16. Dropping 16 keeps the length
  // whole but loses the last block and its padding.
  cut.resize(enciphered.size() - 1, 0);
  Bytes oneBlockShort = enciphered;
  oneBlockShort.resize(enciphered.size() - 16, 0);
  struct Case {
    const char* label;
    Bytes key;
    Bytes input;
  } cases[] = {
      {"wrong key", key(32, 9), enciphered},
      {"plain text of 31 bytes", key(32), bytes(plain)},
      {"cut in the last block", key(32), cut},
      {"one byte", key(32), bytes("x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes out;
    // Every case must be refused. The plain text, the single byte and the cut file are not whole
    // 16-byte blocks, and the wrong key must not pass either.
    EXPECT_FALSE(cipher::decrypt(c.key, c.input, out));
  }
  // Losing a whole block may still leave valid padding by chance, but never the text.
  Bytes out;
  // Only getting the original text back is ruled out here, since a reported success is possible.
  EXPECT_FALSE(cipher::decrypt(key(32), oneBlockShort, out) && text(out) == plain);
  // The empty file deciphers to nothing only if it is 16 bytes of padding; zero bytes fail.
  EXPECT_FALSE(cipher::decrypt(key(32), Bytes(), out));
}

// The global encrypt and decrypt are the cipher's, not the C library's overload and not
// each other: the same bytes out, the same result, the same output on failure.
TEST(FileCipher, GlobalNamesForwardToTheCipher) {
  // A call with a char pointer and an int must still resolve to the C library's void encrypt
  // declared above.
  static_assert(std::is_same<decltype(encrypt(std::declval<char*>(), 0)), void>::value,
                "the C library's encrypt stays callable");
  static_assert(
      std::is_same<decltype(encrypt(std::declval<const Bytes&>(), std::declval<const Bytes&>(),
                                    std::declval<Bytes&>())),
                   bool>::value,
      "the cipher's encrypt is an overload beside it");
  const Bytes k = key(32, 5);
  for (const std::string& plain : {std::string(), std::string("level1 = 1150\n")}) {
    SCOPED_TRACE(plain);
    Bytes viaGlobal;
    Bytes viaCipher;
    ASSERT_TRUE(::encrypt(k, bytes(plain), viaGlobal));
    ASSERT_TRUE(cipher::encrypt(k, bytes(plain), viaCipher));
    EXPECT_EQ(hex(viaCipher), hex(viaGlobal));
    // Both texts, the empty one and a 14-byte one, fill exactly one 16-byte block once padded.
    EXPECT_EQ(16, viaGlobal.size());
    Bytes back;
    ASSERT_TRUE(::decrypt(k, viaGlobal, back));
    EXPECT_EQ(plain, text(back));
  }
  // A failure reports false and leaves the output at input length + 16, as the cipher's.
  Bytes refused;
  EXPECT_FALSE(::decrypt(k, bytes("plain text"), refused));
  // Even on refusal the output is sized to the input plus 16, so 10 bytes of input give 26.
  EXPECT_EQ(10 + 16, refused.size());
  // A text enciphered under another key is refused through the global name too.
  EXPECT_FALSE(::decrypt(key(32, 6), encipher(k, "a = 1"), refused));
}

// The openssl command with the same key and a zero initialisation vector writes the
// same bytes, both ways.
TEST(FileCipher, AgreesWithTheOpensslCommand) {
  vxtest::TempFolder folder;
  const Bytes k = key(32, 3);
  // Sizes around a block boundary: 0 and 15 give one block, 16 and 17 give two, and 100 gives
  // seven.
  for (int size : {0, 15, 16, 17, 100}) {
    SCOPED_TRACE(size);
    std::string plain;
    for (int i = 0; i < size; ++i) {
      plain += char('a' + i % 26);
    }
    const std::string in = folder.write("plain", plain);
    const std::string command = "openssl enc -aes-256-cbc -K " + hex(k) + " -iv " +
                                std::string(32, '0') + " -in " + in + " -out " + (folder / "ssl");
    ASSERT_EQ(0, std::system(command.c_str()));
    EXPECT_EQ(vxtest::readFile(folder / "ssl"), text(encipher(k, plain)));

    // The -d run deciphers openssl's own output back, so both directions agree on padding.
    const std::string back = "openssl enc -d -aes-256-cbc -K " + hex(k) + " -iv " +
                             std::string(32, '0') + " -in " + (folder / "ssl") + " -out " +
                             (folder / "back");
    ASSERT_EQ(0, std::system(back.c_str()));
    EXPECT_EQ(plain, vxtest::readFile(folder / "back"));
  }
}

TEST(FileCipher, KeySettingsAreExactly64HexDigits) {
  // Mixed case is accepted. Digit pairs fill the bytes in order, so byte 15 comes from "ff" and
  // byte 16 from "FF".
  const std::string digits = "00112233445566778899aabbccddeeffFFEEDDCCBBAA99887766554433221100";
  const Bytes parsed = cipher::parseKey(digits.c_str(), "test");
  ASSERT_EQ(32, parsed.size());
  EXPECT_EQ(0x00, parsed[0]);
  EXPECT_EQ(0x11, parsed[1]);
  EXPECT_EQ(0xff, parsed[15]);
  EXPECT_EQ(0xff, parsed[16]);
  EXPECT_EQ(0x00, parsed[31]);
  // White space around the digits is trimmed, so a key file ending in a newline parses the same.
  EXPECT_EQ(hex(parsed), hex(cipher::parseKey((" \n" + digits + "\n").c_str(), "test")));

  const char* message = "The key in test must be exactly 64 hex digits";
  // Refused inputs: 63 digits, 65 digits, a non-hex character, nothing at all, and 63 digits split
  // by a space.
  const std::string refused[] = {
      digits.substr(0, 63),
      digits + "0",
      digits.substr(0, 63) + "g",
      "",
      digits.substr(0, 32) + " " + digits.substr(32, 31),
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    try {
      cipher::parseKey(text.c_str(), "test");
      ADD_FAILURE() << "accepted";
    } catch (const io::IOException& e) {
      // The second argument names the key's source in the message.
      EXPECT_STREQ(message, e.getMessage().format().c_str());
    }
  }
}

// Sets an environment variable for one scope.
class Setting {
 public:
  // Overwrites any value already set. The destructor removes the variable outright, so an earlier
  // value is not restored.
  Setting(const char* name, const std::string& value) : m_name(name) {
    setenv(name, value.c_str(), 1);
  }
  ~Setting() { unsetenv(m_name); }

 private:
  // Stores the caller's pointer, not a copy, so the name must outlive the Setting, as string
  // literals do.
  const char* m_name;
};

TEST(FileCipher, KeysComeFromTheirSettingsOrTheBuiltInValues) {
  // With no settings in the environment, each role's configured key is its built-in one.
  EXPECT_EQ(hex(cipher::builtInKey(cipher::DATA_FILE_KEY)),
            hex(cipher::configuredKey(cipher::DATA_FILE_KEY)));
  EXPECT_EQ(hex(cipher::builtInKey(cipher::SAVE_FILE_KEY)),
            hex(cipher::configuredKey(cipher::SAVE_FILE_KEY)));
  EXPECT_NE(hex(cipher::builtInKey(cipher::DATA_FILE_KEY)),
            hex(cipher::builtInKey(cipher::SAVE_FILE_KEY)));

  const std::string digits(64, 'a');
  {
    // Setting the save key leaves the data key at its built-in value.
    Setting setting("VX_SAVE_FILE_KEY", digits);
    EXPECT_EQ(digits, hex(cipher::configuredKey(cipher::SAVE_FILE_KEY)));
    EXPECT_EQ(hex(cipher::builtInKey(cipher::DATA_FILE_KEY)),
              hex(cipher::configuredKey(cipher::DATA_FILE_KEY)));
  }
  vxtest::TempFolder folder;
  // The key file ends in a newline, which is trimmed just as in parseKey.
  const std::string file = folder.write("key", std::string(64, 'b') + "\n");
  {
    Setting setting("VX_DATA_FILE_KEY_FILE", file);
    EXPECT_EQ(std::string(64, 'b'), hex(cipher::configuredKey(cipher::DATA_FILE_KEY)));
  }
  struct Case {
    const char* variable;
    std::string value;
    std::string message;
  } refused[] = {
      {"VX_DATA_FILE_KEY", digits.substr(1),
       "The key in VX_DATA_FILE_KEY must be exactly 64 hex digits"},
      {"VX_DATA_FILE_KEY_FILE", folder.write("short", "abc"),
       "The key in the key file " + (folder / "short") + " must be exactly 64 hex digits"},
      {"VX_DATA_FILE_KEY_FILE", folder / "missing",
       "Cannot read the key file " + (folder / "missing") + " named by VX_DATA_FILE_KEY_FILE"},
  };
  // A malformed value, a short key file and a missing key file each throw IOException, with a
  // message naming the source.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.variable);
    Setting setting(c.variable, c.value);
    try {
      cipher::configuredKey(cipher::DATA_FILE_KEY);
      ADD_FAILURE() << "accepted";
    } catch (const io::IOException& e) {
      EXPECT_EQ(c.message, e.getMessage().format().c_str());
    }
  }
  // Setting both the value and the file variable for the same role is refused.
  Setting value("VX_SAVE_FILE_KEY", digits);
  Setting named("VX_SAVE_FILE_KEY_FILE", file);
  EXPECT_THROW(cipher::configuredKey(cipher::SAVE_FILE_KEY), io::IOException);
}

}  // namespace
