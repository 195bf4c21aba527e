/*
 * Reads a property set of key=value items, separated by line feeds or ";" and with "--" comments,
 * into pairs sorted by key, and converts values on request. reset strips the comments, then walks
 * the text with ConstIterator, which parses one pair at a time into scratch as key, NUL, value,
 * NUL. The getters binary-search pairs with the same comparison and also answer through scratch.
 * So a getString pointer, or an iterator's key and value, lasts only until the next call that uses
 * scratch.
 */
#include "io/PropertyParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

#include "io/IOException.h"
#include "lang/Format.h"

namespace io {

using lang::Format;
using lang::String;

namespace {

// The same six bytes as std::isspace in the "C" locale, without depending on the current locale.
bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Only bytes 1 to 127 go through std::tolower, so high bytes (negative as char) and NUL stay
// unchanged.
char toLower(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 127 ? static_cast<char>(std::tolower(byte)) : c;
}

// Orders by bytes over the common part and then by length, so "size" sorts before "sizex".
// std::sort and the lower_bound in get must both use it for the search to work.
int compareKeys(const char* a, int aLength, const char* b, int bLength) {
  const int common = std::min(aLength, bLength);
  const int order = common > 0 ? std::memcmp(a, b, common) : 0;
  return order != 0 ? order : aLength - bLength;
}

// Whether a number (digits, with an optional sign and dot before them) starts at text
// after white space. A value without one is not read as 0.
bool startsNumber(const char* text) {
  // " -.5" and "3" start numbers; "-", "x" and "" do not.
  while (isWhite(*text)) {
    ++text;
  }
  if (*text == '+' || *text == '-') {
    ++text;
  }
  if (*text == '.') {
    ++text;
  }
  return isDigit(*text);
}

}  // namespace

bool PropertyParser::scanNumbers(const char* text, double* out, int count) {
  const char* position = text;
  // Each component is read from where the previous one ended. Any component without a number, or
  // with a scan error, fails the whole call; values already read stay in out.
  for (int i = 0; i < count; ++i) {
    if (!startsNumber(position)) {
      return false;
    }
    const char* end = position;
    int error = 0;
    out[i] = String::scanDouble(position, &end, &error);
    if (error != 0) {
      return false;
    }
    // At the end of the text the scan stops on the number's last byte; step past it so
    // that the next component is not read from the same digits again.
    if (*end != 0 && end[1] == 0) {
      ++end;
    }
    position = end;
  }
  return true;
}

bool PropertyParser::Pair::operator<(const Pair& other) const {
  return compareKeys(key.c_str(), key.length(), other.key.c_str(), other.key.length()) < 0;
}

PropertyParser::ConstIterator::ConstIterator(const PropertyParser* parser, int position, int line)
    : parser(parser), position(position), line(line) {
  // Advancing at once puts begin() on the first pair; the end iterator has no parser and position
  // 0.
  if (parser) {
    ++*this;
  }
}

PropertyParser::ConstIterator& PropertyParser::ConstIterator::operator++() {
  const char* text = parser->text.c_str();
  const int length = parser->textLength;
  auto skipWhite = [&] {
    for (; position < length && isWhite(text[position]); ++position) {
      if (text[position] == '\n') {
        ++line;
      }
    }
  };

  skipWhite();
  // An exhausted iterator takes the end iterator's state, so != against end() turns false.
  if (position >= length) {
    parser = nullptr;
    position = 0;
    return *this;
  }

  lang::Array<char>& scratch = parser->scratch;
  scratch.clear();
  // A key ends at white space or "=" and is stored lowercased: "Size = 10" gives the key "size".
  for (; position < length && !isWhite(text[position]) && text[position] != '='; ++position) {
    scratch.add(toLower(text[position]));
  }
  scratch.add(0);

  skipWhite();
  // Anything other than "=" after the key, including the end of the text, throws. The message
  // gives the line number counted from the line feeds skipped so far.
  if (position >= length || text[position] != '=') {
    lang::throwError(
        IOException(Format("Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}",
                           String(scratch.data()), line, parser->name, parser->text)));
  }
  ++position;
  skipWhite();

  const int valueStart = scratch.size();
  // A value runs to a line feed or ";", so it can never hold a ";". The ";" is consumed, but a
  // line feed is left for the next skipWhite to count.
  for (; position < length && text[position] != '\n' && text[position] != ';'; ++position) {
    scratch.add(text[position]);
  }
  if (position < length && text[position] == ';') {
    ++position;
  }
  int valueEnd = scratch.size();
  // Trailing white space is trimmed, so "x = 3 ;" gives the value "3".
  while (valueEnd > valueStart && isWhite(scratch[valueEnd - 1])) {
    --valueEnd;
  }
  scratch.resize(valueEnd, 0);
  scratch.add(0);
  return *this;
}

bool PropertyParser::ConstIterator::operator!=(const ConstIterator& other) const {
  return position != other.position || parser != other.parser;
}

const char* PropertyParser::ConstIterator::key() const {
  return parser->scratch.data();
}

const char* PropertyParser::ConstIterator::value() const {
  const char* key = parser->scratch.data();
  return key + std::strlen(key) + 1;
}

PropertyParser::PropertyParser() : textLength(0) {}

PropertyParser::PropertyParser(const String& text, const String& name) : textLength(0) {
  reset(text, name);
}

PropertyParser::~PropertyParser() = default;

void PropertyParser::reset(const String& newText, const String& newName) {
  // Comments are dropped up to their line feed, which stays so line numbers hold.
  scratch.clear();
  const char* source = newText.c_str();
  const int sourceLength = newText.length();
  // Copies up to the first NUL byte, dropping each "--" and the rest of its line: "x=3 -- note"
  // keeps "x=3 ".
  for (int i = 0; i < sourceLength && source[i] != 0;) {
    if (source[i] == '-' && i + 1 < sourceLength && source[i + 1] == '-') {
      while (i < sourceLength && source[i] != 0 && source[i] != '\n') {
        ++i;
      }
    } else {
      scratch.add(source[i++]);
    }
  }
  textLength = scratch.size();
  scratch.add(0);
  // text is rebuilt from the filtered bytes, and the iterator uses textLength, their count, as its
  // bound.
  text = String(scratch.data());
  name = newName;

  scratch.clear();
  pairs.clear();
  for (ConstIterator it = begin(); it != end(); ++it) {
    Pair pair;
    pair.key = String(it.key());
    pair.value = String(it.value());
    pairs.add(pair);
  }
  // std::sort is not stable, so when a key appears twice, which of its values get returns is not
  // fixed.
  if (pairs.size() > 1) {
    std::sort(&pairs[0], &pairs[0] + pairs.size());
  }
}

PropertyParser::ConstIterator PropertyParser::begin() const {
  return ConstIterator(this, 0, 1);
}

PropertyParser::ConstIterator PropertyParser::end() const {
  return ConstIterator(nullptr, 0, -1);
}

bool PropertyParser::get(const char* key, lang::Array<char>& out) const {
  const int keyLength = static_cast<int>(std::strlen(key));
  // With no pairs, first and last are both null and lower_bound returns last at once, giving
  // false.
  const Pair* first = pairs.size() > 0 ? &pairs[0] : nullptr;
  const Pair* last = first + pairs.size();
  const Pair* found =
      std::lower_bound(first, last, key, [keyLength](const Pair& pair, const char* k) {
        return compareKeys(pair.key.c_str(), pair.key.length(), k, keyLength) < 0;
      });
  if (found == last || compareKeys(found->key.c_str(), found->key.length(), key, keyLength) != 0) {
    return false;
  }
  const int size = found->value.length() + 1;
  // out receives the value with its NUL terminator, replacing whatever it held.
  out.resize(size, 0);
  found->value.get(out.data(), size);
  return true;
}

bool PropertyParser::hasKey(const char* key) const {
  return get(key, scratch);
}

const char* PropertyParser::getString(const char* key) const {
  return get(key, scratch) ? scratch.data() : nullptr;
}

bool PropertyParser::getBoolean(const char* key) const {
  static const char* const TRUE_WORDS[] = {"enabled", "true", "1", "yes"};
  static const char* const FALSE_WORDS[] = {"disabled", "false", "0", "no"};
  if (!get(key, scratch)) {
    lang::throwError(
        IOException(Format("Failed to parse boolean, no key {0} in \"{1}\"", key, name)));
  }
  // Lowercasing first lets "Yes" and "TRUE" count; anything outside the two word lists, such as
  // "on", throws.
  toLowerCase(scratch);
  for (const char* word : TRUE_WORDS) {
    if (std::strcmp(scratch.data(), word) == 0) {
      return true;
    }
  }
  for (const char* word : FALSE_WORDS) {
    if (std::strcmp(scratch.data(), word) == 0) {
      return false;
    }
  }
  lang::throwError(IOException(Format("Failed to parse boolean {0} from \"{1}\"", key, name)));
}

void PropertyParser::getNumbers(const char* key, const char* malformedMessage, double* out,
                                int count) const {
  if (!get(key, scratch)) {
    lang::throwError(
        IOException(Format("Failed to parse number, no key {0} in \"{1}\"", key, name)));
  }
  // malformedMessage receives the key as {0} and the property set's name as {1}.
  if (!scanNumbers(scratch.data(), out, count)) {
    lang::throwError(IOException(Format(malformedMessage, key, name)));
  }
}

int PropertyParser::getInt(const char* key) const {
  double number = 0;
  getNumbers(key, "Failed to parse integer {0} from \"{1}\"", &number, 1);
  // Range first: converting a double beyond the int range is undefined.
  if (!(number >= INT_MIN && number <= INT_MAX) || number != std::trunc(number)) {
    // Because the test is negated, a NaN, for which both comparisons are false, is refused as
    // well, along with values such as 3.5 that are not whole.
    lang::throwError(IOException(
        Format("Failed to parse integer {0} from \"{1}\" (number is not integer)", key, name)));
  }
  return static_cast<int>(number);
}

float PropertyParser::getFloat(const char* key) const {
  double number = 0;
  getNumbers(key, "Failed to parse number {0} from \"{1}\"", &number, 1);
  // The value is narrowed from double; the vector getters below narrow each component the same
  // way.
  return static_cast<float>(number);
}

math::float2 PropertyParser::getFloat2(const char* key) const {
  double c[2] = {};
  getNumbers(key, "Failed to parse 2-vector {0} from  \"{1}\"", c, 2);
  return math::float2(static_cast<float>(c[0]), static_cast<float>(c[1]));
}

math::float3 PropertyParser::getFloat3(const char* key) const {
  double c[3] = {};
  getNumbers(key, "Failed to parse 3-vector {0} from  \"{1}\"", c, 3);
  return math::float3(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
}

math::float4 PropertyParser::getFloat4(const char* key) const {
  double c[4] = {};
  getNumbers(key, "Failed to parse 4-vector {0} from  \"{1}\"", c, 4);
  return math::float4(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                      static_cast<float>(c[3]));
}

void PropertyParser::toLowerCase(lang::Array<char>& text) {
  for (int i = 0; i < text.size(); ++i) {
    text[i] = toLower(text[i]);
  }
}

}  // namespace io
