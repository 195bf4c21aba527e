#pragma once

// A two-member record, used as an array element (shader parameters by name) and as a
// hash-table value. The default constructor value-initialises both members.

namespace lang {

template <class A, class B>
class Tuple {
 public:
  Tuple() : first(), second() {}
  Tuple(const A& a, const B& b) : first(a), second(b) {}

  A first;
  B second;
};

}  // namespace lang
