#include "gr/ContextObject.h"

#include "gr/Image.h"
#include "gr/Primitive.h"

namespace gr {

ContextObject::Lock::Lock(ContextObject* obj, LockType type) : m_obj(obj) {
  // m_obj is a member, so a throwing lock still releases the reference.
  m_obj->lock(type);
}

ContextObject::Lock::~Lock() {
  m_obj->unlock();
}

ContextObject::~ContextObject() = default;

void ContextObject::lock(LockType) {}

void ContextObject::unlock() {}

ContextObject::LockType ContextObject::locked() const {
  return LOCK_READWRITE;
}

Texture* Image::getTexture() const {
  return nullptr;
}

void Primitive::setPerspectiveCorrection(int) {}

void Primitive::setOpacity(int) {}

void Primitive::setWireframeColor(int) {}

}  // namespace gr
