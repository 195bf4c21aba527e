#pragma once

namespace lang {

// ASCII character classes of the C locale; every code outside 0..127 gives false.
class Character {
 public:
  static bool isDigit(int code) { return code >= '0' && code <= '9'; }
  static bool isLetter(int code) { return isLowerCase(code) || isUpperCase(code); }
  static bool isLetterOrDigit(int code) { return isLetter(code) || isDigit(code); }
  static bool isLowerCase(int code) { return code >= 'a' && code <= 'z'; }
  static bool isUpperCase(int code) { return code >= 'A' && code <= 'Z'; }
  static bool isWhitespace(int code) { return code == ' ' || (code >= 9 && code <= 13); }
};

}  // namespace lang
