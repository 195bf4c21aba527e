/*
 * Tests the intrusive reference count that lang::Object keeps and lang::Ptr drives. A new object
 * starts at zero, each Ptr adds one, and the release that takes the count from one to zero deletes
 * through the virtual destructor. Assignment is checked where the old and new targets are linked:
 * self-assignment, a child of the old target, and a Ptr stored inside its own target. Copying an
 * Object never copies its count, the count holds up under concurrent copies, and moves hand a
 * reference over without changing the count. Tracked counts its destructions through a
 * caller-owned int, and its child member lets one object hold a reference to another.
 */
#include "lang/Object.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace {

// Counts destructions so tests can see when the last release deletes.
class Tracked : public lang::Object {
 public:
  explicit Tracked(int* destroyed) : destroyed(destroyed) {}
  // Copies go through lang::Object's copy operations, which CopyOfAnObjectStartsUncounted shows
  // leave the count alone.
  Tracked(const Tracked& other) : lang::Object(other), destroyed(other.destroyed) {}
  Tracked& operator=(const Tracked& other) {
    lang::Object::operator=(other);
    destroyed = other.destroyed;
    return *this;
  }
  ~Tracked() override { ++*destroyed; }

  lang::Ptr<Tracked> child;

 private:
  int* destroyed;
};

class Derived : public Tracked {
 public:
  Derived(int* destroyed, int* derivedDestroyed)
      : Tracked(destroyed), derivedDestroyed(derivedDestroyed) {}
  ~Derived() override { ++*derivedDestroyed; }

 private:
  int* derivedDestroyed;
};

TEST(ObjectTest, CountsPointersAndDeletesOnceAtTheLastRelease) {
  int destroyed = 0;
  Tracked* object = new Tracked(&destroyed);
  EXPECT_EQ(0, object->referenceCount());
  {
    lang::Ptr<Tracked> first(object);
    EXPECT_EQ(1, object->referenceCount());
    {
      lang::Ptr<Tracked> second(first);
      EXPECT_EQ(2, object->referenceCount());
    }
    EXPECT_EQ(1, object->referenceCount());
    EXPECT_EQ(0, destroyed);
  }
  EXPECT_EQ(1, destroyed);
}

// Releasing before adding would drop the count to zero and delete the object that is being
// assigned back.
TEST(ObjectTest, SelfAssignmentOfTheOnlyPointerKeepsTheObject) {
  int destroyed = 0;
  lang::Ptr<Tracked> p(new Tracked(&destroyed));
  lang::Ptr<Tracked>& alias = p;
  p = alias;
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(1, p->referenceCount());
}

TEST(ObjectTest, AssigningNullToTheOnlyPointerDestroysTheObject) {
  int destroyed = 0;
  lang::Ptr<Tracked> p(new Tracked(&destroyed));
  p = nullptr;
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(nullptr, p.ptr());
}

// The parent is the child's only other holder, so the child's count must be raised before the old
// target is released. Otherwise the child would die with its parent.
TEST(ObjectTest, AssigningAChildOfTheOldTargetKeepsTheChildAlive) {
  int destroyed = 0;
  lang::Ptr<Tracked> p(new Tracked(&destroyed));
  p->child = new Tracked(&destroyed);
  Tracked* child = p->child;
  p = p->child;  // the parent held the child's only other reference
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(child, p.ptr());
  EXPECT_EQ(1, child->referenceCount());
}

// The final release deletes the object that contains the Ptr being assigned. The assignment must
// not touch that Ptr afterwards, and the test expects exactly one destruction.
TEST(ObjectTest, ClearingAPointerInsideItsOwnTargetIsSafe) {
  int destroyed = 0;
  Tracked* object = new Tracked(&destroyed);
  object->child = object;   // the object holds its own last reference
  object->child = nullptr;  // deletes the object, and with it the pointer being assigned
  EXPECT_EQ(1, destroyed);
}

// a starts with three holders. Neither copy construction nor copy assignment changes the copy's
// zero count or the source's three.
TEST(ObjectTest, CopyOfAnObjectStartsUncounted) {
  int destroyed = 0;
  lang::Ptr<Tracked> a(new Tracked(&destroyed));
  lang::Ptr<Tracked> b(a);
  lang::Ptr<Tracked> c(a);
  Tracked copy(*a);
  EXPECT_EQ(0, copy.referenceCount());
  EXPECT_EQ(3, a->referenceCount());
  copy = *a;
  EXPECT_EQ(0, copy.referenceCount());
  EXPECT_EQ(3, a->referenceCount());
}

// All three Ptr types share one count. Only the final release, through Ptr<lang::Object>, deletes,
// and it runs Derived's destructor and then Tracked's.
TEST(ObjectTest, DerivedPointerAssignedToBasePointerSharesTheCount) {
  int destroyed = 0;
  int derivedDestroyed = 0;
  lang::Ptr<Derived> derived(new Derived(&destroyed, &derivedDestroyed));
  lang::Ptr<Tracked> base;
  base = derived;
  lang::Ptr<lang::Object> root(derived);
  EXPECT_EQ(3, derived->referenceCount());
  EXPECT_EQ(static_cast<Tracked*>(derived.ptr()), base.ptr());
  derived = nullptr;
  base = nullptr;
  EXPECT_EQ(0, destroyed);
  root = nullptr;  // the last release runs the most derived destructor
  EXPECT_EQ(1, derivedDestroyed);
  EXPECT_EQ(1, destroyed);
}

// A stack object at zero goes to -1 on release and is not deleted, so deletion happens only when
// the count reaches zero.
TEST(ObjectTest, ReleaseBelowZeroDeletesNothing) {
  int destroyed = 0;
  Tracked object(&destroyed);
  object.release();
  EXPECT_EQ(-1, object.referenceCount());
  EXPECT_EQ(0, destroyed);
}

// Four threads each make 20000 temporary copies. A final count of one shows that no increment or
// decrement was lost.
TEST(ObjectTest, CountStaysExactWhenThreadsShareAnObject) {
  int destroyed = 0;
  lang::Ptr<Tracked> shared(new Tracked(&destroyed));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        lang::Ptr<Tracked> copy(shared);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(1, shared->referenceCount());
  EXPECT_EQ(0, destroyed);
}

// A move hands the reference over: the count stays, the source is null, and a move
// assignment releases the target's old object.
TEST(ObjectTest, PtrMovesHandTheReferenceOver) {
  int destroyed = 0;
  lang::Ptr<Tracked> first(new Tracked(&destroyed));
  Tracked* object = first.ptr();
  lang::Ptr<Tracked> moved(std::move(first));
  EXPECT_EQ(nullptr, first.ptr());
  EXPECT_EQ(object, moved.ptr());
  EXPECT_EQ(1, object->referenceCount());

  int otherDestroyed = 0;
  lang::Ptr<Tracked> target(new Tracked(&otherDestroyed));
  target = std::move(moved);
  EXPECT_EQ(1, otherDestroyed);
  EXPECT_EQ(object, target.ptr());
  EXPECT_EQ(1, object->referenceCount());
  EXPECT_EQ(nullptr, moved.ptr());

  // A self-move must leave the single reference in place rather than nulling or releasing it.
  lang::Ptr<Tracked>& self = target;
  target = std::move(self);
  EXPECT_EQ(1, object->referenceCount());
  target = lang::Ptr<Tracked>();
  EXPECT_EQ(1, destroyed);
}

}  // namespace
