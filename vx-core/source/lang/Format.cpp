#include "lang/Format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lang/FormatException.h"
#include "lang/throwError.h"

namespace lang {

namespace {

// A rendered number never exceeds this many characters.
constexpr int kMaxNumberText = 31;

[[noreturn]] void fail(const char* message, const String& pattern, int position) {
  throwError(FormatException(Format(message, pattern, position)));
}

// Copies the first min(length, size) bytes of text and terminates them inside the space:
// after the text when it is shorter, else on the space's last byte.
void copyText(char* destination, int size, const char* text, int length) {
  if (size <= 0) {
    return;
  }
  const int copied = length < size ? length : size;
  std::memcpy(destination, text, size_t(copied));
  destination[length < size ? length : size - 1] = 0;
}

// Truncates toward zero to 32 bits; values outside the range clamp to its ends and NaN
// becomes 0, where a plain conversion would be undefined.
int toInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= 2147483647.0) {
    return 2147483647;
  }
  if (value <= -2147483648.0) {
    return -2147483647 - 1;
  }
  return int(value);
}

// Prints value with the options found from optionsStart up to the first '}'.
int printNumber(char (&out)[kMaxNumberText + 1], double value, const String& pattern,
                int optionsStart) {
  bool afterDot = false;
  bool fixed = false;
  int width = 0;
  int decimals = 0;
  const char* text = pattern.c_str();
  for (int i = optionsStart; i < pattern.length() && text[i] != '}'; ++i) {
    const char c = text[i];
    if (c == '.') {
      afterDot = true;
    } else if (c == '0' || c == '#') {
      if (afterDot) {
        ++decimals;
      } else {
        fixed = true;
        if (c == '0') {
          ++width;
        }
      }
    } else if (c == 'd' || c == 'i') {
      return std::snprintf(out, sizeof(out), "%d", toInt32(value));
    } else if (c == 'x' || c == 'X') {
      // A negative value shows as its 32-bit two's complement.
      return std::snprintf(out, sizeof(out), c == 'x' ? "%x" : "%X", unsigned(toInt32(value)));
    }
  }
  if (fixed || decimals > 0) {
    const int length = std::snprintf(out, sizeof(out), "%0*.*f", width, decimals, value);
    if (length <= kMaxNumberText) {
      return length;
    }
    // Too long for the scratch (a huge value, or a great many zeros in the options):
    // "%g" keeps the value right where a cut-off text would not.
  }
  return std::snprintf(out, sizeof(out), "%g", value);
}

}  // namespace

int Formattable::format(char* destination, int size, const String& pattern,
                        int optionsStart) const {
  switch (kind) {
    case STRING:
      copyText(destination, size, text.c_str(), text.length());
      return text.length();
    case NUMBER: {
      char out[kMaxNumberText + 1];
      const int length = printNumber(out, number, pattern, optionsStart);
      copyText(destination, size, out, length);
      return length;
    }
    default:
      return 0;
  }
}

void Format::setArray(int count, const Formattable* arguments) {
  const int n = count < kMaxArguments ? count : kMaxArguments;
  for (int i = 0; i < n; ++i) {
    args[i] = arguments[i];
  }
  argc = n > 0 ? n : 0;
}

int Format::format(char* destination, int size) const {
  const char* pattern = text.c_str();
  const int length = text.length();
  int n = 0;
  bool special = true;
  for (int i = 0; i < length;) {
    const char c = pattern[i];
    if (c == '{' && special && i + 1 < length) {
      const int open = i;
      const char* close =
          static_cast<const char*>(std::memchr(pattern + open + 1, '}', size_t(length - open - 1)));
      if (!close) {
        fail("Failed to format \"{0}\", '}' not found after {1}", text, open + 1);
      }
      const int closeAt = int(close - pattern);
      if (closeAt == open + 1) {
        fail("Failed to format \"{0}\", argument index not found at {1}", text, open + 1);
      }
      const char digit = pattern[open + 1];
      if (!Character::isDigit(digit)) {
        fail("Failed to format \"{0}\", digit expected at {1}", text, open + 1);
      }
      const int index = digit - '0';
      if (index >= argc) {
        fail("Failed to format \"{0}\", invalid argument index at {1}", text, open + 1);
      }
      const int optionsStart = pattern[open + 2] == ',' ? open + 3 : open + 2;
      const int space = size - n > 0 ? size - n : 0;
      n += args[index].format(destination + (space > 0 ? n : 0), space, text, optionsStart);
      i = closeAt + 1;
    } else if (c == '\\' && special) {
      special = false;
      ++i;
    } else {
      // A literal run: this byte and those up to the next brace or backslash.
      int end = i + 1;
      while (end < length && pattern[end] != '{' && pattern[end] != '\\') {
        ++end;
      }
      const int run = end - i;
      if (n < size) {
        std::memcpy(destination + n, pattern + i, size_t(run < size - n ? run : size - n));
      }
      n += run;
      special = true;
      i = end;
    }
  }
  const int terminator = n < size - 1 ? n : size - 1;
  if (terminator >= 0) {
    destination[terminator] = 0;
  }
  return n + 1;
}

String Format::format() const {
  char local[512];
  const int needed = format(local, int(sizeof(local)));
  if (needed < int(sizeof(local))) {
    return String(local);
  }
  Array<char> whole(needed + 2, 0);
  format(whole.data(), whole.size());
  return String(whole.data());
}

}  // namespace lang
