#pragma once

// Base of every shared engine object, and the intrusive smart pointer that counts
// references to it. Strings and exceptions are plain values and do not derive from it.

#include <atomic>

namespace lang {

template <class T>
class Ptr;

class Object {
 public:
  Object() : refs(0) {}

  // A copy is a new object: nobody holds it yet, whatever held the source.
  Object(const Object&) : refs(0) {}

  // Assignment copies the derived class's data only; the count stays with its object.
  Object& operator=(const Object&) { return *this; }

  virtual ~Object();

  // Drops one reference; the release that leaves exactly 0 deletes the object through
  // its virtual destructor. Any other result, negative included, deletes nothing.
  void release();

  // The current reference count, for diagnostics and tests.
  int referenceCount() const { return refs.load(std::memory_order_relaxed); }

 private:
  template <class T>
  friend class Ptr;

  void addReference() { refs.fetch_add(1, std::memory_order_relaxed); }

  // Atomic because the audio feeder thread shares clips with the game thread.
  std::atomic<int> refs;
};

// Holds one reference to an object created with new, or nothing (null).
template <class T>
class Ptr {
 public:
  Ptr() : object(nullptr) {}

  Ptr(T* target) : object(target) { take(target); }

  Ptr(const Ptr& other) : object(other.object) { take(object); }

  template <class U>
  Ptr(const Ptr<U>& other) : object(other.ptr()) {
    take(object);
  }

  // Takes over the other pointer's reference; no count changes and the other is null.
  Ptr(Ptr&& other) noexcept : object(other.object) { other.object = nullptr; }

  ~Ptr() {
    if (object) {
      static_cast<Object*>(object)->release();
    }
  }

  // The new target is counted before the old one is released, so assigning a pointer to
  // itself, or releasing a parent that owns the new target, cannot delete the new target.
  // The new value is stored before the release, so an old target whose destructor
  // destroys this very pointer does not leave a write into freed memory behind.
  Ptr& operator=(const Ptr& other) { return assign(other.object); }

  template <class U>
  Ptr& operator=(const Ptr<U>& other) {
    return assign(other.ptr());
  }

  // Takes over the other pointer's reference and releases the old target, after storing
  // the new one for the same reason as above.
  Ptr& operator=(Ptr&& other) noexcept {
    if (this != &other) {
      T* old = object;
      object = other.object;
      other.object = nullptr;
      if (old) {
        static_cast<Object*>(old)->release();
      }
    }
    return *this;
  }

  // Exchanges the targets; no count changes.
  friend void swap(Ptr& a, Ptr& b) noexcept {
    T* target = a.object;
    a.object = b.object;
    b.object = target;
  }

  T* ptr() const { return object; }
  operator T*() const { return object; }
  T* operator->() const { return object; }
  T& operator*() const { return *object; }

 private:
  static void take(T* target) {
    if (target) {
      static_cast<Object*>(target)->addReference();
    }
  }

  Ptr& assign(T* source) {
    take(source);
    T* old = object;
    object = source;
    if (old) {
      static_cast<Object*>(old)->release();
    }
    return *this;
  }

  T* object;
};

}  // namespace lang
