#include "hgr/TransformAnimationSet.h"

namespace hgr {

TransformAnimationSet::TransformAnimationSet(int initialCapacity)
    : lang::Hashtable<lang::String, lang::Ptr<TransformAnimation> >(
          initialCapacity, 0.75f, lang::Ptr<TransformAnimation>()) {}

TransformAnimationSet::~TransformAnimationSet() {}

void TransformAnimationSet::setEndBehaviour(TransformAnimation::BehaviourType behaviour) {
  for (Iterator it = getIterator(); it; ++it) {
    if (it.value()) {
      it.value()->setEndBehaviour(behaviour);
    }
  }
}

void TransformAnimationSet::optimize() {
  for (Iterator it = getIterator(); it; ++it) {
    if (it.value()) {
      it.value()->optimize(0.05f);
    }
  }
}

float TransformAnimationSet::endTime() const {
  for (Iterator it = getIterator(); it; ++it) {
    const TransformAnimation* animation = it.value();
    if (animation && (animation->positionKeys() > 1 || animation->rotationKeys() >= 2)) {
      return animation->endTime();
    }
  }
  return 0.f;
}

}  // namespace hgr
