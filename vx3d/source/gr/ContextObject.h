#pragma once

// Base of every resource a graphics context creates (primitives, shaders, textures,
// palettes, images), and the scope object that locks one for reading or writing.
// Resources are shared through lang::Ptr and die with their last reference; they hold
// no reference to their context, so the context must outlive them.

#include "lang/Object.h"
#include "lang/Ptr.h"

namespace gr {

class ContextObject : public lang::Object {
 public:
  // The abstract kind of a resource, as each abstract class names it when it constructs.
  enum ClassId {
    CLASSID_PRIMITIVE = 0,
    CLASSID_SHADER = 1,
    CLASSID_TEXTURE = 2,
    CLASSID_CUBETEXTURE = 3,
    CLASSID_PALETTE = 4,
    CLASSID_IMAGE = 5,
  };

  // Bits: what the caller will do with the resource's data while it holds the lock. Any
  // int is a valid value (a lock may carry further bits), hence the fixed type.
  enum LockType : int {
    LOCK_READ = 1,
    // Primitives of the OpenGL back ends send their data to the device when unlocked
    // after a lock with this bit.
    LOCK_WRITE = 2,
    LOCK_READWRITE = 3,
  };

  // Locks obj (never null) for the life of the scope. Locks are not counted: a
  // second lock of the same object simply replaces the recorded type.
  class Lock {
   public:
    // If lock throws, the reference is released and the exception passes on.
    Lock(ContextObject* obj, LockType type);
    ~Lock();

    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    lang::Ptr<ContextObject> m_obj;
  };

  ContextObject() = default;
  // Nothing reads the kind back, so it is not kept: the object is the one the default
  // constructor makes.
  explicit ContextObject(ClassId) : ContextObject() {}
  ~ContextObject() override;

  virtual void lock(LockType type);
  virtual void unlock();
  // LOCK_READWRITE unless a resource overrides it.
  virtual LockType locked() const;
};

}  // namespace gr
