/*
 * Keeps transform animations keyed by node name on top of lang::Hashtable. Bulk operations go to
 * every stored animation or to those named by a root's direct children. blend evaluates several
 * sets at their own times for one node and writes the weighted transform to it.
 */
#include "hgr/TransformAnimationSet.h"

#include "hgr/Node.h"
#include "math/float3.h"
#include "math/quaternion.h"
#include "math/std/float3x4.h"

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
      // A fraction of 0.05 bounds the refinement steps at int(keys x 0.05), for example 10 steps
      // for 200 keys.
      it.value()->optimize(0.05f);
    }
  }
}

float TransformAnimationSet::endTime() const {
  for (Iterator it = getIterator(); it; ++it) {
    const TransformAnimation* animation = it.value();
    // Returns the end time of the first animation in iteration order that has more than one key;
    // the others are not compared.
    if (animation && (animation->positionKeys() > 1 || animation->rotationKeys() >= 2)) {
      return animation->endTime();
    }
  }
  return 0.f;
}

void TransformAnimationSet::rotate(const Node* root, const math::float3x3& rotation) {
  // Only the root's direct children are visited, not deeper descendants.
  for (Node* child = root ? root->firstChild() : nullptr; child; child = child->nextSibling()) {
    if (TransformAnimation* animation = get(child->name())) {
      animation->rotate(rotation);
    }
  }
}

void TransformAnimationSet::scale(const Node* root, float factor) {
  for (Node* child = root ? root->firstChild() : nullptr; child; child = child->nextSibling()) {
    if (TransformAnimation* animation = get(child->name())) {
      animation->scale(factor);
    }
  }
}

void TransformAnimationSet::blend(TransformAnimationSet* const* sets, const float* times,
                                  const float* weights, int count, Node* node) {
  if (!node || count <= 0) {
    return;
  }
  math::float3 positionSum(0.f, 0.f, 0.f);
  math::float3 scaleSum(0.f, 0.f, 0.f);
  math::quaternion rotation(0.f, 0.f, 0.f, 1.f);
  float total = 0.f;
  for (int i = 0; i < count; ++i) {
    math::float3 p;
    math::quaternion r;
    math::float3 s;
    const TransformAnimation* animation = sets[i] ? sets[i]->get(node->name()).ptr() : nullptr;
    if (animation) {
      animation->eval(times[i], &p, &r, &s);
    } else {
      // A set without an animation for the node contributes the node's current translation and
      // rotation, with unit scale.
      p = node->transform().translation();
      r = math::quaternion(node->transform().rotation().orthonormalize());
      s = math::float3(1.f, 1.f, 1.f);
    }
    const float w = weights[i];
    positionSum += p * w;
    scaleSum += s * w;
    total += w;
    const float before = total - w;
    // While the earlier weights sum to almost nothing, the newest rotation simply replaces the
    // running one.
    if (before < 1e-6f) {
      rotation = r;
    } else if (total != 0.f) {
      // Weights that cancel to a total of 0 leave the rotation as it was.
      if (rotation.x * r.x + rotation.y * r.y + rotation.z * r.z + rotation.w * r.w < 0.f) {
        r = math::quaternion(-r.x, -r.y, -r.z, -r.w);
      }
      // A running slerp at w / total gives a weighted average step by step: with weights 1 and 1,
      // the second rotation is taken at 1/2, which is the midpoint.
      rotation = rotation.slerp(w / total, r);
    }
  }
  // Position and scale sums are not divided by the total: weights 0.5 and 0.5 average the values,
  // while 1 and 1 double them.
  node->setTransform(math::float3x4(rotation, positionSum, scaleSum));
}

}  // namespace hgr
