#pragma once

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"

namespace io {

// Reads property text: pairs "key = value" separated by line feeds or ";", with
// comments from "--" to the end of the line. Keys are lower-cased when read. The scene
// graph reads particle descriptions and per-node user properties through it.
// Pointers handed out (getString, key(), value()) stay valid until the next lookup,
// iterator step or reset on the same parser.
class PropertyParser : public lang::Object {
 public:
  struct Pair {
    lang::String key;
    lang::String value;

    // Unsigned byte order over the shorter key; on a tie the shorter key first.
    bool operator<(const Pair& other) const;
  };

  // Walks the pairs in text order, repeated keys included.
  class ConstIterator {
   public:
    // Moves onto the first pair from the position on when the parser is not null.
    ConstIterator(const PropertyParser* parser, int position, int line);

    ConstIterator& operator++();
    bool operator!=(const ConstIterator& other) const;

    const char* key() const;
    const char* value() const;

   private:
    const PropertyParser* parser;
    int position;
    int line;
  };

  PropertyParser();
  PropertyParser(const lang::String& text, const lang::String& name);
  ~PropertyParser() override;

  // Replaces the whole state by the parse of text. Throws IOException when a key has
  // no "="; the pairs read before it are kept.
  void reset(const lang::String& text, const lang::String& name);

  ConstIterator begin() const;
  ConstIterator end() const;

  // Keys are matched exactly as given. On success out holds the value and a NUL.
  bool get(const char* key, lang::Array<char>& out) const;
  bool hasKey(const char* key) const;
  // The value, or null when the key is missing.
  const char* getString(const char* key) const;

  // The typed getters throw IOException for a missing key or a value of the wrong form.
  bool getBoolean(const char* key) const;
  int getInt(const char* key) const;
  float getFloat(const char* key) const;
  math::float2 getFloat2(const char* key) const;
  math::float3 getFloat3(const char* key) const;
  math::float4 getFloat4(const char* key) const;

  // Reads count numbers separated by white space from the start of text; false when one
  // is missing or malformed. Text after the last number is not looked at.
  static bool scanNumbers(const char* text, double* out, int count);

  // Lower-cases ASCII letters in place; other bytes are kept.
  static void toLowerCase(lang::Array<char>& text);

 private:
  // Reads count numbers of the key's value into out; throws the missing-key message, or
  // the given one when a number is missing or malformed.
  void getNumbers(const char* key, const char* malformedMessage, double* out, int count) const;

  lang::String text;
  int textLength;
  lang::String name;
  // Holds the iterator's key and value, or a getter's value; the const operations write it.
  mutable lang::Array<char> scratch;
  lang::Array<Pair> pairs;
};

}  // namespace io
