#pragma once

// Enciphering of the game's shipped data files (scripts, data tables, levels) and the
// player's saves: AES-256 in CBC mode with a zero initialisation vector and PKCS#7
// padding, the whole file in one call. An enciphered file is the cipher text alone, so
// it matches `openssl enc -aes-256-cbc -K <key> -iv 0` byte for byte.
//
// This hides the files from casual reading and editing; it protects nothing. The keys
// ship with the program and the initialisation vector is fixed, so equal files give
// equal cipher texts.

#include "lang/Array.h"
#include "lang/String.h"

namespace cipher {

typedef lang::Array<unsigned char> Bytes;

// Only the first 32 bytes of a key count; a shorter key is padded with zero bytes. Both
// never throw: false means failure, and output then holds input length + 16 bytes whose
// contents mean nothing. Deciphering fails on a length that is not a multiple of 16 and
// on invalid padding (which a wrong key or a plain-text file usually gives).
bool encrypt(const Bytes& key, const Bytes& input, Bytes& output);
bool decrypt(const Bytes& key, const Bytes& input, Bytes& output);

// The two keys: one for the files the game ships, one for the player's saves.
enum KeyRole { DATA_FILE_KEY, SAVE_FILE_KEY };

// The key the program was built with.
Bytes builtInKey(KeyRole role);

// The key in use. Each is a setting: 64 hex digits in the environment variable
// VX_DATA_FILE_KEY (VX_SAVE_FILE_KEY), or in the file that VX_DATA_FILE_KEY_FILE
// (VX_SAVE_FILE_KEY_FILE) names; without either, the built-in key. A setting that is
// malformed or unreadable throws io::IOException naming it: a key is never padded or
// cut silently, since a wrong key would make every file unreadable.
Bytes configuredKey(KeyRole role);

// The names of the two settings of a key role ("VX_DATA_FILE_KEY", "..._FILE").
const char* keyVariable(KeyRole role);
const char* keyFileVariable(KeyRole role);

// 32 bytes from exactly 64 hex digits (white space around them allowed); throws
// io::IOException with the source named otherwise.
Bytes parseKey(const lang::String& text, const lang::String& source);

// Plain bytes to and from strings.
Bytes toBytes(const lang::String& text);
lang::String toString(const Bytes& bytes);

}  // namespace cipher

// The same two as global names, the form the game's file code has always known them by.
// The C library's encrypt(char*, int) of <unistd.h>, where a system still declares it, is
// another overload beside them.
inline bool encrypt(const cipher::Bytes& key, const cipher::Bytes& input, cipher::Bytes& output) {
  return cipher::encrypt(key, input, output);
}
inline bool decrypt(const cipher::Bytes& key, const cipher::Bytes& input, cipher::Bytes& output) {
  return cipher::decrypt(key, input, output);
}
