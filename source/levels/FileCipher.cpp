/*
 * Enciphers and deciphers byte buffers with AES-256 in CBC mode through OpenSSL, and supplies the
 * keys for it. A key for each role comes from an environment variable holding 64 hex digits, from
 * a file named by a second variable, or from a built-in table when neither is set. encrypt and
 * decrypt share one routine that reports failure as false, while key lookup throws
 * io::IOException. toBytes and toString convert between strings and buffers one char per byte.
 */
#include "levels/FileCipher.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace cipher {

namespace {

const int KEY_SIZE = 32;
const int BLOCK_SIZE = 16;

// The built-in keys; any 32 bytes serve, as long as writer and reader agree.
const unsigned char s_dataFileKey[KEY_SIZE] = {
    0x3a, 0x91, 0x5c, 0x07, 0xe4, 0x28, 0xb6, 0x4f, 0x12, 0xd3, 0x7e, 0x80, 0x6b, 0xf1, 0x29, 0xc4,
    0x55, 0x0e, 0xa7, 0x93, 0x3d, 0x68, 0xbc, 0x21, 0xf9, 0x46, 0x8a, 0x17, 0xd0, 0x5b, 0xe2, 0x74};
const unsigned char s_saveFileKey[KEY_SIZE] = {
    0xc8, 0x14, 0x6f, 0xa2, 0x39, 0xde, 0x57, 0x0b, 0x83, 0xf6, 0x2c, 0x95, 0x41, 0x7a, 0xe0, 0x1d,
    0x66, 0xb3, 0x08, 0xcf, 0x72, 0x25, 0x9e, 0x4a, 0xd7, 0x10, 0x8c, 0x53, 0xab, 0x3e, 0xf4, 0x69};

struct ContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

bool run(bool encipher, const Bytes& key, const Bytes& input, Bytes& output) {
  try {
    unsigned char keyBuffer[KEY_SIZE] = {};
    // A key shorter than 32 bytes is padded and a longer one is cut, so the cipher always gets
    // exactly KEY_SIZE bytes.
    for (int i = 0; i < key.size() && i < KEY_SIZE; ++i) {
      keyBuffer[i] = key[i];
    }
    const unsigned char iv[BLOCK_SIZE] = {};
    // Keeps input.size() + BLOCK_SIZE, and the int length passed to EVP_CipherUpdate, within int
    // range.
    if (input.size() > INT32_MAX - BLOCK_SIZE) {
      return false;
    }
    // Room for the padding block that enciphering can add; what the output held before
    // is overwritten, so only new slots are filled.
    output.resize(input.size() + BLOCK_SIZE, 0);

    // The deleter frees the context on every return, including the early failures.
    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBuffer, iv,
                                      encipher ? 1 : 0) != 1) {
      return false;
    }
    int written = 0;
    int last = 0;
    // The final call adds the padding when enciphering and checks and strips it when deciphering.
    // Enciphering 20 bytes writes 16 and then 16, giving 32; deciphering fails on bad padding or a
    // length that is not a multiple of 16.
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), input.size()) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &last) != 1) {
      return false;
    }
    // Trims the spare block so the output holds exactly the bytes produced.
    output.resize(written + last, 0);
    return true;
  } catch (...) {
    // Only a lack of memory can get here; the callers decide what a failure means.
    return false;
  }
}

// Returns -1 for any character that is not a hex digit, which parseKey treats as invalid.
int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

lang::String readKeyFile(const char* path, const char* variable) {
  FILE* file = std::fopen(path, "rb");
  if (!file) {
    lang::throwError(io::IOException(lang::Format("Cannot read the key file {0} named by {1}",
                                                  lang::String(path), lang::String(variable))));
  }
  // A key file holds 64 digits and perhaps a line end; anything much longer is not one.
  char text[256];
  // Only the first 256 bytes are read; parseKey then checks the trimmed text for 64 digits.
  const size_t count = std::fread(text, 1, sizeof text, file);
  std::fclose(file);
  lang::String result;
  result.assign(text, int(count));
  return result;
}

}  // namespace

bool encrypt(const Bytes& key, const Bytes& input, Bytes& output) {
  return run(true, key, input, output);
}

bool decrypt(const Bytes& key, const Bytes& input, Bytes& output) {
  return run(false, key, input, output);
}

Bytes builtInKey(KeyRole role) {
  const unsigned char* key = role == DATA_FILE_KEY ? s_dataFileKey : s_saveFileKey;
  Bytes bytes;
  for (int i = 0; i < KEY_SIZE; ++i) {
    bytes.add(key[i]);
  }
  return bytes;
}

const char* keyVariable(KeyRole role) {
  return role == DATA_FILE_KEY ? "VX_DATA_FILE_KEY" : "VX_SAVE_FILE_KEY";
}

const char* keyFileVariable(KeyRole role) {
  return role == DATA_FILE_KEY ? "VX_DATA_FILE_KEY_FILE" : "VX_SAVE_FILE_KEY_FILE";
}

Bytes configuredKey(KeyRole role) {
  const char* value = std::getenv(keyVariable(role));
  const char* file = std::getenv(keyFileVariable(role));
  // Setting both variables is an error rather than a silent choice. Otherwise the variable wins,
  // then the file, then the built-in key.
  if (value && file) {
    lang::throwError(io::IOException(lang::Format("Both {0} and {1} are set; set one of them",
                                                  lang::String(keyVariable(role)),
                                                  lang::String(keyFileVariable(role)))));
  }
  if (value) {
    return parseKey(value, keyVariable(role));
  }
  if (file) {
    return parseKey(readKeyFile(file, keyFileVariable(role)),
                    lang::Format("the key file {0}", lang::String(file)).format());
  }
  return builtInKey(role);
}

Bytes parseKey(const lang::String& text, const lang::String& source) {
  // Surrounding whitespace, such as a file's line end, is trimmed before the length check.
  const lang::String digits = text.trim();
  Bytes key;
  bool valid = digits.length() == 2 * KEY_SIZE;
  for (int i = 0; valid && i < KEY_SIZE; ++i) {
    const int high = hexValue(digits.charAt(2 * i));
    const int low = hexValue(digits.charAt(2 * i + 1));
    // One bad digit stops the loop; the byte added with it is never returned because the call
    // throws.
    valid = high >= 0 && low >= 0;
    // Each pair reads high digit first: "0A" gives 10 and "ff" gives 255.
    key.add((unsigned char)(high * 16 + low));
  }
  if (!valid) {
    lang::throwError(
        io::IOException(lang::Format("The key in {0} must be exactly 64 hex digits", source)));
  }
  return key;
}

Bytes toBytes(const lang::String& text) {
  Bytes bytes;
  for (int i = 0; i < text.length(); ++i) {
    // Each char becomes one byte, keeping only its low 8 bits.
    bytes.add((unsigned char)text.charAt(i));
  }
  return bytes;
}

lang::String toString(const Bytes& bytes) {
  lang::String text;
  // An empty buffer gives an empty string without touching its data pointer.
  if (bytes.size() > 0) {
    text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return text;
}

}  // namespace cipher
