/*
 * The release that takes the count to zero deletes.
 */
#include "lang/Object.h"

namespace lang {

Object::~Object() {}

void Object::release() {
  if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
  }
}

}  // namespace lang
