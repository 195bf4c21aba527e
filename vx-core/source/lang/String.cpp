/*
 * Implements the byte-string operations: storage growth and copying through reserve and setLength,
 * byte-wise searches and comparisons, ASCII case and whitespace handling, re-encoding through
 * UTFConverter and other Converters, and number and word scanning from C text. Mutating methods
 * first size the block with reserve, then write bytes through data(), then call setLength, which
 * stores the length and places the NUL. Copies whose source lies inside this string's own bytes
 * are turned into position-based copies, so the bytes are read from the current block after any
 * growth.
 */
#include "lang/String.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

#include "lang/UTFConverter.h"

namespace lang {

namespace {

// Powers of ten for the first eighteen fraction digits; later digits scale by 0.1.
const double FRAC_TABLE[18] = {1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,
                               1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

// The block holds capacity plus one byte for the NUL, so the capacity stays below INT_MAX.
constexpr int kMaxLength = INT_MAX - 1;

bool isSpace(unsigned char byte) {
  return Character::isWhitespace(byte);
}

bool isDigitByte(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

// The smaller of count and the bytes from position to the end of a length-byte text;
// a count with all bits set therefore means "to the end".
unsigned clampCount(int length, int position, unsigned count) {
  // Example: length 10 and position 4 leave 6 bytes available; a count of unsigned(-1) becomes 6,
  // while a count of 2 stays 2.
  const unsigned available = unsigned(length - position);
  return count < available ? count : available;
}

// Compares addresses as integers so that pointers into unrelated blocks can be tested; end is
// exclusive, so a pointer at the NUL counts as outside.
bool pointsInto(const char* p, const char* begin, const char* end) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  return at >= reinterpret_cast<uintptr_t>(begin) && at < reinterpret_cast<uintptr_t>(end);
}

}  // namespace

String::String(const char* text) : String() {
  if (text) {
    assign(text, int(std::strlen(text)));
  }
}

String::String(const void* bytes, int size, const Converter& converter) : String() {
  const char* const begin = static_cast<const char*>(bytes);
  const char* const end = begin + (size > 0 ? size : 0);
  const UTFConverter utf8(UTFConverter::UTF8);

  // Counting pass, then an encoding pass straight into the sized buffer_.
  int64_t total = 0;
  char scratch[8];
  // Each decoded code point is encoded into scratch only to learn its UTF-8 size. Code points the
  // UTF-8 encoder rejects add nothing, and a decoder that reports zero bytes used still advances
  // by one, so the loop ends.
  for (const char* p = begin; p < end;) {
    int used = 0;
    int codePoint = 0;
    if (converter.decode(p, end, &used, &codePoint)) {
      int written = 0;
      if (utf8.encode(scratch, scratch + sizeof(scratch), &written, codePoint)) {
        total += written;
      }
      p += used > 0 ? used : 1;
    } else {
      ++p;
    }
  }
  // Nothing decodable leaves the default empty inline string.
  if (total <= 0) {
    return;
  }
  if (total > kMaxLength) {
    throw std::bad_alloc();
  }
  // append writes total zero bytes, which sizes the block and sets len_ and the NUL; the second
  // pass then overwrites them with the same sequence the first pass measured.
  append(int(total), 0);
  char* out = data();
  char* const outEnd = out + len_;
  for (const char* p = begin; p < end;) {
    int used = 0;
    int codePoint = 0;
    if (converter.decode(p, end, &used, &codePoint)) {
      int written = 0;
      if (utf8.encode(out, outEnd, &written, codePoint)) {
        out += written;
      }
      p += used > 0 ? used : 1;
    } else {
      ++p;
    }
  }
}

String& String::operator=(const char* text) {
  return assign(text, text ? int(std::strlen(text)) : 0);
}

void String::reserve(int64_t need, bool keep) {
  if (need <= capacity_) {
    return;
  }
  if (need > kMaxLength) {
    throw std::bad_alloc();
  }
  // Grows by half again: capacity 20 with need 21 gives 30, need 40 gives 40, and from the inline
  // 15 a need of 16 gives 22.
  int64_t newCapacity = int64_t(capacity_) + capacity_ / 2;
  if (newCapacity < need) {
    newCapacity = need;
  }
  if (newCapacity > kMaxLength) {
    newCapacity = kMaxLength;
  }
  // The extra byte holds the NUL. The old bytes are copied before the old block is freed, and keep
  // copies len_ + 1 bytes so the terminator comes along; without keep the new block's contents are
  // undefined until the caller writes and calls setLength.
  char* block = new char[size_t(newCapacity) + 1];
  if (keep) {
    std::memcpy(block, data(), size_t(len_) + 1);
  }
  if (!isInline()) {
    delete[] buffer_.heap;
  }
  buffer_.heap = block;
  capacity_ = int(newCapacity);
}

String& String::assign(const String& source, int position, unsigned count) {
  const unsigned n = clampCount(source.len_, position, count);
  // A slice of itself needs no copy: dropping the tail and then the head leaves the slice at the
  // front. For "abcdef" with position 2 and count 3, erase(5) gives "abcde" and erase(0, 2) gives
  // "cde".
  if (&source == this) {
    erase(int(position + n));
    return erase(0, unsigned(position));
  }
  // keep is false because every byte is overwritten; the source is another string, so its bytes
  // survive this reallocation.
  reserve(n, false);
  std::memcpy(data(), source.data() + position, n);
  setLength(int(n));
  return *this;
}

String& String::assign(const char* bytes, int count) {
  if (!bytes || count < 0) {
    count = 0;
  } else if (pointsInto(bytes, data(), data() + len_)) {
    return assign(*this, int(bytes - data()), unsigned(count));
  }
  reserve(count, false);
  if (count > 0) {
    std::memmove(data(), bytes, size_t(count));
  }
  setLength(count);
  return *this;
}

String& String::assign(int n, char byte) {
  // A negative n gives the empty string.
  if (n < 0) {
    n = 0;
  }
  reserve(n, false);
  std::memset(data(), byte, size_t(n));
  setLength(n);
  return *this;
}

String& String::appendGrowing(const String& source, int position, unsigned n) {
  // Growth may free the source's block when the source is this string, so read
  // through data() only after it.
  reserve(int64_t(len_) + n, true);
  std::memcpy(data() + len_, source.data() + position, n);
  setLength(int(len_ + n));
  return *this;
}

String& String::append(const char* bytes, int count) {
  if (count <= 0 || !bytes) {
    return *this;
  }
  // As in assign, bytes from this string's own buffer go through the position form, which reads
  // them only after any growth.
  if (pointsInto(bytes, data(), data() + len_)) {
    return append(*this, int(bytes - data()), unsigned(count));
  }
  reserve(int64_t(len_) + count, true);
  std::memcpy(data() + len_, bytes, size_t(count));
  setLength(len_ + count);
  return *this;
}

String& String::append(int n, char byte) {
  if (n <= 0) {
    return *this;
  }
  reserve(int64_t(len_) + n, true);
  std::memset(data() + len_, byte, size_t(n));
  setLength(len_ + n);
  return *this;
}

String& String::erase(int position, unsigned count) {
  const unsigned n = clampCount(len_, position, count);
  char* bytes = data();
  // Shifts the tail down over the removed bytes: with length 10, position 3 and count 4, bytes 7
  // to 9 move to 3 to 5, and setLength writes the NUL at 6.
  std::memmove(bytes + position, bytes + position + n, size_t(len_ - position) - n);
  setLength(int(len_ - n));
  return *this;
}

void String::getChars(int begin, int end, char* destination) const {
  if (begin < end) {
    std::memcpy(destination, data() + begin, size_t(end - begin));
  }
}

void String::get(char* destination, int size) const {
  if (size <= 0) {
    return;
  }
  // Keeps one byte for the NUL: size 4 with length 10 copies 3 bytes.
  const int n = len_ < size - 1 ? len_ : size - 1;
  std::memcpy(destination, data(), size_t(n));
  destination[n] = 0;
}

int String::getBytes(void* destination, int size, Converter& converter) const {
  const UTFConverter utf8(UTFConverter::UTF8);
  char* const out = static_cast<char*>(destination);
  const char* const end = data() + len_;
  int total = 0;
  char scratch[8];
  for (const char* p = data(); p < end;) {
    int used = 0;
    int codePoint = 0;
    // Bytes that are not valid UTF-8 are skipped one at a time; code points the target converter
    // cannot encode are dropped.
    if (!utf8.decode(p, end, &used, &codePoint)) {
      ++p;
      continue;
    }
    p += used;
    int written = 0;
    if (!converter.encode(scratch, scratch + sizeof(scratch), &written, codePoint)) {
      continue;
    }
    // total keeps counting past size, so the result is the full size needed even when the
    // destination is too small.
    for (int i = 0; i < written; ++i, ++total) {
      if (total < size) {
        out[total] = scratch[i];
      }
    }
  }
  return total;
}

int String::getUTF16(short* destination, int count) const {
  // Without room for the terminator there is nothing to write.
  if (count <= 0) {
    return 0;
  }
  UTFConverter utf16(UTFConverter::UTF16);
  // The byte budget is twice the unit count. Halving the byte result gives units, and the
  // terminator goes after the last unit that leaves one spare: with count 4 and a 10-byte
  // conversion, 4 units are filled, the NUL replaces the fourth, and 3 is returned.
  const int needed = getBytes(destination, 2 * count, utf16);
  const int terminator = needed / 2 < count - 1 ? needed / 2 : count - 1;
  destination[terminator] = 0;
  return terminator;
}

int String::indexOf(const String& needle, int from) const {
  if (len_ == 0 || needle.len_ == 0) {
    return -1;
  }
  if (from < 0) {
    from = 0;
  }
  const char* bytes = data();
  const char* wanted = needle.data();
  const char first = wanted[0];
  // The last start where the needle still fits is len_ - needle.len_; the first byte is checked
  // before memcmp. An empty text or an empty needle finds nothing.
  for (int p = from; p <= len_ - needle.len_; ++p) {
    if (bytes[p] == first && std::memcmp(bytes + p, wanted, size_t(needle.len_)) == 0) {
      return p;
    }
  }
  return -1;
}

int String::lastIndexOf(const String& needle, int from) const {
  int start = from;
  // A start that would run past the end is pulled back to the last position where the needle fits;
  // the 64-bit sum keeps a large from from wrapping.
  if (int64_t(from) + needle.len_ > len_) {
    start = len_ - needle.len_;
  }
  for (int p = start; p >= 0; --p) {
    if (std::memcmp(data() + p, needle.data(), size_t(needle.len_)) == 0) {
      return p;
    }
  }
  return -1;
}

bool String::startsWith(const String& prefix) const {
  if (len_ < prefix.len_ || len_ == 0 || prefix.len_ == 0) {
    return false;
  }
  return std::strncmp(data(), prefix.data(), size_t(prefix.len_)) == 0;
}

bool String::endsWith(const String& suffix) const {
  if (len_ < suffix.len_) {
    return false;
  }
  return std::strncmp(data() + len_ - suffix.len_, suffix.data(), size_t(suffix.len_)) == 0;
}

bool String::regionMatches(int index, const String& other, int otherIndex, int count) const {
  // Any negative argument, or a range past either string's end, answers false without reading; a
  // count of 0 within range answers true.
  if (index < 0 || otherIndex < 0 || count < 0 || int64_t(index) + count > len_ ||
      int64_t(otherIndex) + count > other.len_) {
    return false;
  }
  return std::memcmp(data() + index, other.data() + otherIndex, size_t(count)) == 0;
}

String String::toLowerCase() const {
  String result(*this);
  char* bytes = result.data();
  for (int i = 0; i < len_; ++i) {
    // Only ASCII letters change; other bytes, including those of multi-byte UTF-8 sequences, are
    // copied unchanged.
    if (Character::isUpperCase(bytes[i])) {
      bytes[i] = char(bytes[i] - 'A' + 'a');
    }
  }
  return result;
}

String String::toUpperCase() const {
  String result(*this);
  char* bytes = result.data();
  for (int i = 0; i < len_; ++i) {
    if (Character::isLowerCase(bytes[i])) {
      bytes[i] = char(bytes[i] - 'a' + 'A');
    }
  }
  return result;
}

String String::trim() const {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data());
  int begin = 0;
  while (begin < len_ && isSpace(bytes[begin])) {
    ++begin;
  }
  int end = len_;
  while (end > begin && isSpace(bytes[end - 1])) {
    --end;
  }
  String result;
  // For example "  ab  " keeps bytes 2 to 3 and gives "ab"; all-whitespace text ends with begin
  // equal to end and gives the empty string.
  result.assign(data() + begin, end - begin);
  return result;
}

String String::replace(char from, char to) const {
  String result(*this);
  char* bytes = result.data();
  for (int i = 0; i < len_; ++i) {
    if (bytes[i] == from) {
      bytes[i] = to;
    }
  }
  return result;
}

Array<String> String::split(const String& separator) const {
  Array<String> pieces;
  String piece;
  int position = 0;
  // Each separator found ends a piece and the search resumes after it, so "a,,b" split at ","
  // gives "a", "" and "b". An empty separator or empty text is never found, so the whole text
  // becomes one piece.
  for (int found = indexOf(separator, position); found >= 0; found = indexOf(separator, position)) {
    piece.assign(*this, position, unsigned(found - position));
    pieces.add(piece);
    position = found + separator.len_;
  }
  // Takes the rest, which is empty when the text ends with a separator.
  piece.assign(*this, position, unsigned(-1));
  pieces.add(piece);
  return pieces;
}

String String::fromUTF16(const short* units) {
  int count = 0;
  while (units[count] != 0) {
    ++count;
  }
  // UTF-16 units are two bytes each, so the byte size is twice the unit count.
  return String(units, count * 2, UTFConverter(UTFConverter::UTF16));
}

double String::scanDouble(const char* text, const char** endOut, int* errorOut) {
  const char* localEnd;
  int localError;
  // Null out-pointers are redirected to locals, so the body always writes through end and error.
  const char** end = endOut ? endOut : &localEnd;
  int* error = errorOut ? errorOut : &localError;
  *error = 0;
  *end = text;

  const char* p = text;
  // The end position follows every character as it is examined.
  auto at = [&](const char* q) -> unsigned char {
    *end = q;
    return static_cast<unsigned char>(*q);
  };
  // Each step checks whether the next byte is the NUL before advancing, so end stops on the last
  // character rather than on the terminator.
  auto endsAfter = [](const char* q) { return q[1] == 0; };
  auto overflow = [](double sign) { return sign < 0 ? -HUGE_VAL : HUGE_VAL; };

  if (at(p) == 0) {
    return 0;
  }
  while (isSpace(at(p))) {
    if (endsAfter(p)) {
      return 0;
    }
    ++p;
  }

  double sign = 1;
  if (*p == '+' || *p == '-') {
    sign = *p == '-' ? -1 : 1;
    if (endsAfter(p)) {
      return 0;
    }
    ++p;
  }

  const bool hasDigits = isDigitByte(at(p));
  double value = 0;
  while (isDigitByte(at(p))) {
    // Digits accumulate in a double; a value reaching DBL_MAX returns a signed infinity.
    value = value * 10 + (*p - '0');
    if (value >= DBL_MAX) {
      return overflow(sign);
    }
    if (endsAfter(p)) {
      return sign * value;
    }
    ++p;
  }

  if (*p == '.') {
    if (endsAfter(p)) {
      // A trailing point after digits keeps the number; a lone point yields 0.
      return hasDigits ? sign * value : 0;
    }
    ++p;
    if (!hasDigits && !isDigitByte(at(p))) {
      *error = 623;
      return 0;
    }
    double step = 1;
    for (int digit = 0; isDigitByte(at(p)); ++digit) {
      // The n-th fraction digit is weighted by the table up to 18 digits, then each further weight
      // is a tenth of the previous one; "12.5" adds 5 * 0.1 to 12.
      step = digit < 18 ? FRAC_TABLE[digit] : step * 0.1;
      value += (*p - '0') * step;
      if (endsAfter(p)) {
        return sign * value;
      }
      ++p;
    }
  }

  // 'd' and 'D' also mark an exponent. For "-12.5e2", the value 12.5 with sign -1 is multiplied by
  // pow(10, 2) = 100, giving -1250.
  if (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D') {
    // Text ending at the exponent letter, or at its sign, yields 0.
    if (endsAfter(p)) {
      return 0;
    }
    ++p;
    double exponentSign = 1;
    if (at(p) == '+' || *p == '-') {
      exponentSign = *p == '-' ? -1 : 1;
      if (endsAfter(p)) {
        return 0;
      }
      ++p;
    }
    if (!isDigitByte(at(p))) {
      *error = 648;
      return 0;
    }
    // Kept as a double so that an absurdly long exponent becomes an infinity, not a
    // wrapped integer.
    double exponent = 0;
    while (isDigitByte(at(p))) {
      exponent = exponent * 10 + (*p - '0');
      if (endsAfter(p)) {
        break;
      }
      ++p;
    }
    // A huge exponent makes pow return infinity, which becomes a signed infinity here; a huge
    // negative exponent gives 0.
    const double power = std::pow(10.0, exponentSign * exponent);
    if (power >= DBL_MAX) {
      return overflow(sign);
    }
    const double result = power * (sign * value);
    if (std::fabs(result) >= DBL_MAX) {
      return overflow(sign);
    }
    return result;
  }

  return hasDigits ? sign * value : 0;
}

int String::scanString(const char* text, char* destination, int size, const char** end) {
  const char* p = text;
  while (*p != 0 && isSpace(static_cast<unsigned char>(*p))) {
    ++p;
  }
  const char* run = p;
  while (*p != 0 && !isSpace(static_cast<unsigned char>(*p))) {
    ++p;
  }
  const int runLength = int(p - run);
  // A run that fits is copied whole; a longer one is cut to size - 1 bytes. Example: "  hello
  // world" with size 4 copies "hel", returns 3 and leaves end at the space after "hello".
  const int copied = runLength < size ? runLength : size - 1;
  if (copied > 0) {
    std::memcpy(destination, run, size_t(copied));
  }
  // Size 0 writes nothing; end still moves past the run.
  if (size > 0) {
    destination[copied > 0 ? copied : 0] = 0;
  }
  if (end) {
    *end = p;
  }
  return copied > 0 ? copied : 0;
}

int compare(const String& a, const String& b) {
  // Compares the common prefix byte by byte as memcmp does, then the shorter text sorts first:
  // "ab" against "abc" is negative.
  const int common = a.length() < b.length() ? a.length() : b.length();
  const int bytes = std::memcmp(a.c_str(), b.c_str(), size_t(common));
  if (bytes != 0) {
    return bytes;
  }
  return a.length() - b.length();
}

String operator+(const String& left, const char* right) {
  String result(left);
  // A null right operand gives a copy of left.
  if (right) {
    result.append(right, int(std::strlen(right)));
  }
  return result;
}

String operator+(const String& left, const String& right) {
  String result(left);
  result.append(right, 0, unsigned(-1));
  return result;
}

}  // namespace lang
