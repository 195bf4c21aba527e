#pragma once

// The transform animations of a whole hierarchy, keyed by node name. A scene owns one
// and applies it to its nodes; the set can also change all of its animations at once and
// tell the end time of the first one that moves.

#include "hgr/TransformAnimation.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace hgr {

class TransformAnimationSet : public lang::Hashtable<lang::String, lang::Ptr<TransformAnimation> > {
 public:
  // An empty set of that capacity; get of a missing name gives null.
  explicit TransformAnimationSet(int initialCapacity);
  ~TransformAnimationSet() override;

  void setEndBehaviour(TransformAnimation::BehaviourType behaviour);

  // optimize(0.05) on every animation.
  void optimize();

  // The end time of the first animation, in the table's order, with more than one
  // position key or at least two rotation keys; 0 when none has.
  float endTime() const;
};

}  // namespace hgr
