#pragma once

// The transform animations of a whole hierarchy, keyed by node name. A scene owns one
// and applies it to its nodes; the set can also change all of its animations at once and
// tell the end time of the first one that moves.

#include "hgr/TransformAnimation.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "math/float3x3.h"

namespace hgr {

class Node;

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

  // The animations of the root's direct children (not deeper), found by the children's
  // names, get rotate or scale. Nothing for a null root.
  void rotate(const Node* root, const math::float3x3& rotation);
  void scale(const Node* root, float factor);

  // Sets the node's transform to the weighted blend of count entries: entry i is the
  // node's animation in set i evaluated at time i, or the node's current transform
  // with unit scale when set i is null or does not animate the node. Positions and
  // scales are weighted sums (not divided by the total weight); the rotation is a
  // running weighted spherical average. A null node or no entries change nothing.
  static void blend(TransformAnimationSet* const* sets, const float* times, const float* weights,
                    int count, Node* node);
};

}  // namespace hgr
