#pragma once

// One argument of a message: a number or a text. Integers of every width arrive here as
// doubles, so they print through "%g" unless the placeholder asks for d, i, x or X.

#include <type_traits>

#include "lang/String.h"

namespace lang {

class Formattable {
 public:
  enum Type {
    NONE = 0,
    NUMBER = 1,
    STRING = 2,
  };

  Formattable() : number(0), kind(NONE) {}
  Formattable(double value) : number(value), kind(NUMBER) {}
  Formattable(const String& value) : number(0), text(value), kind(STRING) {}
  // A null pointer is taken as the empty text. A template, so that a literal 0 is taken
  // as a number rather than as a null text.
  template <class C, class = std::enable_if_t<std::is_same_v<C, char>>>
  Formattable(const C* value) : number(0), text(value), kind(STRING) {}

  // Exchanges two arguments without copying their texts.
  void swap(Formattable& other) noexcept {
    const double otherNumber = other.number;
    other.number = number;
    number = otherNumber;
    text.swap(other.text);
    const int otherKind = other.kind;
    other.kind = kind;
    kind = otherKind;
  }

  int type() const { return kind; }
  double doubleValue() const { return number; }
  String stringValue() const { return text; }

  // Renders the argument into at most size bytes of destination, with the options that
  // start at optionsStart in pattern (numbers only). Returns the full length of the text,
  // however much of it fitted.
  int format(char* destination, int size, const String& pattern, int optionsStart) const;

 private:
  double number;
  String text;
  int kind;
};

}  // namespace lang
