#pragma once

// The engine's text type: an owned, mutable run of 8-bit bytes (UTF-8 by convention),
// always followed by a NUL. Up to 15 bytes live inside the object; longer text lives in
// a heap block that grows by half again and never shrinks while the string lives.
// Lengths and positions count bytes; character classes are ASCII only.

#include <cstdint>
#include <cstring>

#include "lang/Array.h"
#include "lang/Character.h"

namespace lang {

class Converter;

class String {
 public:
  String() : len_(0), capacity_(kInlineCapacity) { buffer_.bytes[0] = 0; }

  // A null pointer gives the empty string.
  String(const char* text);

  String(const String& other) : String() { assign(other, 0, unsigned(-1)); }

  // Takes over the other string's heap block (or copies its inline bytes); the other
  // string is left empty.
  String(String&& other) noexcept
      : buffer_(other.buffer_), len_(other.len_), capacity_(other.capacity_) {
    other.becomeEmpty();
  }

  // Decodes size bytes with the converter and stores them as UTF-8; bytes that do not
  // decode are dropped one at a time.
  String(const void* bytes, int size, const Converter& converter);

  ~String() {
    if (capacity_ > kInlineCapacity) {
      delete[] buffer_.heap;
    }
  }

  // Reusing a string whose block is large enough copies and allocates nothing else.
  String& operator=(const String& other) {
    if (this != &other && other.len_ <= capacity_) {
      std::memcpy(data(), other.data(), size_t(other.len_) + 1);
      len_ = other.len_;
      return *this;
    }
    return assign(other, 0, unsigned(-1));
  }
  String& operator=(const char* text);

  // Frees this string's block and takes over the other's; the other string is left
  // empty.
  String& operator=(String&& other) noexcept {
    if (this != &other) {
      if (!isInline()) {
        delete[] buffer_.heap;
      }
      buffer_ = other.buffer_;
      len_ = other.len_;
      capacity_ = other.capacity_;
      other.becomeEmpty();
    }
    return *this;
  }

  int length() const { return len_; }
  // Bytes that fit without reallocating (15 while the text is stored inline).
  int capacity() const { return capacity_; }
  const char* c_str() const { return data(); }
  char charAt(int index) const { return data()[index]; }

  // The source's bytes from position, at most count of them (all bits set: to the end).
  // The source may be this very string.
  String& assign(const String& source, int position = 0, unsigned count = unsigned(-1));
  // count bytes; a pointer into this string's own bytes is handled in place. The count
  // is an int so that a plain literal count is not ambiguous with the form above.
  String& assign(const char* bytes, int count);
  String& assign(int n, char byte);

  String& append(const String& source, int position = 0, unsigned count = unsigned(-1)) {
    const unsigned available = unsigned(source.len_ - position);
    const unsigned n = count < available ? count : available;
    if (int64_t(len_) + n <= capacity_) {
      // The source may be this string: its bytes lie before the ones written here.
      std::memcpy(data() + len_, source.data() + position, n);
      setLength(len_ + int(n));
      return *this;
    }
    return appendGrowing(source, position, n);
  }
  // Bytes inside this string's own buffer are handled like the form above.
  String& append(const char* bytes, int count);
  String& append(int n, char byte);

  String& operator+=(const String& other) { return append(other, 0, unsigned(-1)); }

  // Exchanges the contents of two strings without copying or allocating (containers use
  // it to move entries).
  void swap(String& other) noexcept {
    const Buffer bytes = buffer_;
    buffer_ = other.buffer_;
    other.buffer_ = bytes;
    const int length = len_;
    len_ = other.len_;
    other.len_ = length;
    const int room = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = room;
  }
  friend void swap(String& a, String& b) noexcept { a.swap(b); }

  // Removes min(length - position, count) bytes at position; the capacity stays.
  String& erase(int position, unsigned count = unsigned(-1));

  // Copies bytes begin .. end-1 (no NUL, no bounds checks).
  void getChars(int begin, int end, char* destination) const;
  // Copies at most size - 1 bytes and a NUL.
  void get(char* destination, int size) const;
  // Re-encodes the text with the converter into at most size bytes; returns the size the
  // whole conversion needs. No terminator is written.
  int getBytes(void* destination, int size, Converter& converter) const;
  // UTF-16 in machine order, 0-terminated within count units; returns the units written
  // before the terminator.
  int getUTF16(short* destination, int count) const;

  int indexOf(const String& needle, int from = 0) const;
  int lastIndexOf(const String& needle, int from) const;
  bool startsWith(const String& prefix) const;
  bool endsWith(const String& suffix) const;
  bool regionMatches(int index, const String& other, int otherIndex, int count) const;

  String toLowerCase() const;
  String toUpperCase() const;
  String trim() const;
  String replace(char from, char to) const;

  // Pieces between the separators; the text after the last one is always a piece.
  Array<String> split(const String& separator) const;

  static String fromUTF16(const short* units);

  // Parses a decimal number from the start of text. The end pointer is left at the last
  // character examined; the error code is 623 for a malformed fraction, 648 for a
  // malformed exponent, else 0. Both pointers may be null.
  static double scanDouble(const char* text, const char** end, int* error);

  // Skips whitespace and copies the following run of non-whitespace bytes (at most
  // size - 1) with a NUL; returns the bytes copied.
  static int scanString(const char* text, char* destination, int size, const char** end);

  friend bool operator==(const String& a, const String& b);

 private:
  static constexpr int kInlineCapacity = 15;

  bool isInline() const { return capacity_ <= kInlineCapacity; }
  // Forgets the bytes without freeing them: for a string whose block went elsewhere.
  void becomeEmpty() {
    len_ = 0;
    capacity_ = kInlineCapacity;
    buffer_.bytes[0] = 0;
  }
  char* data() { return isInline() ? buffer_.bytes : buffer_.heap; }
  const char* data() const { return isInline() ? buffer_.bytes : buffer_.heap; }

  // Makes room for need bytes (plus the NUL) by the growth rule, keeping the current
  // bytes when keep is set. Allocates before it changes anything.
  void reserve(int64_t need, bool keep);
  String& appendGrowing(const String& source, int position, unsigned n);
  void setLength(int n) {
    len_ = n;
    data()[n] = 0;
  }

  union Buffer {
    char bytes[kInlineCapacity + 1];
    char* heap;
  } buffer_;
  int len_;
  int capacity_;
};

int compare(const String& a, const String& b);

inline bool operator==(const String& a, const String& b) {
  return a.len_ == b.len_ && std::memcmp(a.c_str(), b.c_str(), size_t(a.len_)) == 0;
}
inline bool operator!=(const String& a, const String& b) {
  return !(a == b);
}
inline bool operator<(const String& a, const String& b) {
  return compare(a, b) < 0;
}
inline bool operator>(const String& a, const String& b) {
  return compare(a, b) > 0;
}
inline bool operator<=(const String& a, const String& b) {
  return compare(a, b) <= 0;
}
inline bool operator>=(const String& a, const String& b) {
  return compare(a, b) >= 0;
}

String operator+(const String& left, const char* right);
String operator+(const String& left, const String& right);

}  // namespace lang
