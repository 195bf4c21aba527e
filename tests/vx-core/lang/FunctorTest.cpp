/*
 * Checks that lang::Functor keeps calling its bound object's member function after copies,
 * assignments and destruction of the functor it came from. It also checks that virtual members
 * dispatch on the object's real type, and that Func1 clones and callFunc reach the same object.
 */
#include "lang/Functor.h"

#include <gtest/gtest.h>

#include "lang/Func1.h"
#include "lang/callFunc.h"

namespace {

struct Base {
  int calls = 0;
  virtual ~Base() = default;
  virtual void hit() { calls += 1; }
  int answer() { return 42; }
};

struct Derived : Base {
  void hit() override { calls += 10; }
};

TEST(FunctorTest, CopyOutlivesTheOriginal) {
  Base target;
  auto* original = new lang::Functor(&target, &Base::hit);
  lang::Functor copy(*original);
  // The copy must own its callable, so deleting the original before the call must not affect it.
  delete original;
  copy();
  EXPECT_EQ(target.calls, 1);
}

TEST(FunctorTest, AssignmentClonesTheOtherCallable) {
  Base first;
  Base second;
  lang::Functor f(&first, &Base::hit);
  {
    lang::Functor g(&second, &Base::hit);
    f = g;
  }
  // Assigning a functor to itself keeps its callable.
  lang::Functor& same = f;
  f = same;
  f();
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);
}

TEST(FunctorTest, VirtualFunctionsDispatchToTheObject) {
  Derived target;
  lang::Functor f(static_cast<Base*>(&target), &Base::hit);
  f();
  EXPECT_EQ(target.calls, 10);
}

TEST(FunctorTest, Func1CloneCallsTheSameObjectAndReturnsCallFuncResult) {
  Base target;
  lang::Func1<void, void (Base::*)(), Base*> bound(&Base::hit, &target);
  lang::FuncBase* clone = bound.clone();
  (*clone)();
  bound();
  delete clone;
  EXPECT_EQ(target.calls, 2);
  EXPECT_EQ(lang::callFunc(&Base::answer, &target), 42);
}

}  // namespace
