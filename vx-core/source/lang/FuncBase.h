#pragma once

namespace lang {

// A callable taking no arguments that can copy itself; the thread layer hands one to
// each new thread so that the thread owns what it runs.
class FuncBase {
 public:
  virtual void operator()() = 0;
  // A new heap copy, owned by the caller.
  virtual FuncBase* clone() const = 0;
  virtual ~FuncBase() = default;
};

}  // namespace lang
