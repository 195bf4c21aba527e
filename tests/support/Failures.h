#pragma once

// Checking how calls fail: the rendered message of an engine exception, the kind and
// message a call throws, and a table runner for rows of failing calls:
//
//   const vxtest::FailureCase cases[] = {
//       {"negative size", [] { reader.read(-1); }, "IOException", "Bad size -1"},
//   };
//   vxtest::expectFailures(cases);
//
// The kind is the class name of the thrown object without its namespace, so a
// subclass is told apart from its base.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lang/Throwable.h"

namespace vxtest {

std::string messageOf(const lang::Throwable& e);

// What a call threw: kind "none" and no message when it returned.
struct Thrown {
  std::string kind;
  std::string message;
};

Thrown thrownBy(const std::function<void()>& call);

// One row of a table of failing calls: what runs, and the exception it must give.
struct FailureCase {
  const char* label;
  std::function<void()> run;
  const char* kind;
  std::string message;
};

void expectFailures(const FailureCase* cases, size_t count);

template <size_t N>
void expectFailures(const FailureCase (&cases)[N]) {
  expectFailures(cases, N);
}

inline void expectFailures(const std::vector<FailureCase>& cases) {
  expectFailures(cases.data(), cases.size());
}

}  // namespace vxtest
