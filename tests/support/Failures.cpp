#include "support/Failures.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vxtest {

std::string messageOf(const lang::Throwable& e) {
  return e.getMessage().format().c_str();
}

namespace {

// The class name of the exception being handled, without namespaces. The engine's
// exceptions are plain values without virtual functions, so typeid of a reference to
// the base names the base; the runtime's record of the thrown object names its class.
std::string currentKind() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) {
    return "unknown";
  }
  const char* mangled = type->name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const size_t colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

}  // namespace

Thrown thrownBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const lang::Throwable& e) {
    return {currentKind(), messageOf(e)};
  }
  return {"none", ""};
}

void expectFailures(const FailureCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FailureCase& c = cases[i];
    SCOPED_TRACE(c.label);
    const Thrown thrown = thrownBy(c.run);
    EXPECT_EQ(c.kind, thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

}  // namespace vxtest
