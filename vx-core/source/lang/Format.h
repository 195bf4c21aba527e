#pragma once

// A message: a pattern with single-digit placeholders ("{0}" .. "{9}", with options such
// as "{0,x}" or "{1,#.##}") and up to ten arguments. It is rendered only when read.
// Text from outside (file names, script errors) belongs in an argument, never in the
// pattern, so that braces in it cannot change or break the message.

#include <type_traits>

#include "lang/Formattable.h"

namespace lang {

class Format {
 public:
  static constexpr int kMaxArguments = 10;

  Format() : argc(0) {}
  Format(const String& pattern) : text(pattern), argc(0) {}
  // Format(pattern, a0, a1, ...): up to ten numbers or texts, each turned into a
  // Formattable in place.
  template <class P, class... Args,
            class = std::enable_if_t<std::is_convertible_v<const P&, String> &&
                                     (sizeof...(Args) >= 1 && sizeof...(Args) <= kMaxArguments) &&
                                     (std::is_convertible_v<const Args&, Formattable> && ...)>>
  Format(const P& pattern, const Args&... arguments) : text(pattern), argc(0) {
    (add(arguments), ...);
  }

  // Copies the first min(count, 10) arguments of an array. Only a real Formattable
  // pointer selects this form: a literal 0 as a third argument stays a number.
  template <class P, class = std::enable_if_t<std::is_same_v<P, Formattable*> ||
                                              std::is_same_v<P, const Formattable*>>>
  Format(const String& pattern, int count, P arguments) : Format(pattern) {
    setArray(count, arguments);
  }

  void setPattern(const String& pattern) { text = pattern; }
  const String& pattern() const { return text; }
  int arguments() const { return argc; }
  const Formattable& getArgument(int index) const { return args[index]; }

  // Renders into at most size bytes and returns the length of the whole message plus
  // one, whatever the size, so that a caller can size a buffer and render again.
  // Throws lang::FormatException for a malformed placeholder.
  int format(char* destination, int size) const;

  // The whole rendered message.
  String format() const;

 private:
  template <class A>
  void add(const A& argument) {
    Formattable made(argument);
    args[argc++].swap(made);
  }
  void setArray(int count, const Formattable* arguments);

  String text;
  int argc;
  Formattable args[kMaxArguments];
};

}  // namespace lang
