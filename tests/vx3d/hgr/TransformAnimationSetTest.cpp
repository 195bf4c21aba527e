// Animation sets: the animations of a hierarchy by node name, changed all at once.

#include "hgr/TransformAnimationSet.h"

#include <gtest/gtest.h>

namespace {

typedef hgr::TransformAnimation Anim;

TEST(TransformAnimationSet, EndTimeIsThatOfTheFirstAnimationThatMoves) {
  hgr::TransformAnimationSet still(4);
  still.put("a", new Anim(Anim::REPEAT, 1, 1, 0, 10, 10, 10));
  still.put("b", new Anim(Anim::REPEAT, 1, 1, 3, 10, 10, 10));
  still.put("empty", nullptr);
  EXPECT_EQ(0.f, still.endTime());
  EXPECT_EQ(0.f, hgr::TransformAnimationSet(1).endTime());

  hgr::TransformAnimationSet moving(4);
  moving.put("position", new Anim(Anim::REPEAT, 10, 1, 0, 5, 5, 5));
  EXPECT_EQ(2.f, moving.endTime());

  // Two rotation keys move too, whatever the position keys say.
  hgr::TransformAnimationSet turning(4);
  Anim* rotation = new Anim(Anim::REPEAT, 1, 2, 0, 4, 4, 4);
  turning.put("rotation", rotation);
  rotation->setEndTime(3.f);
  EXPECT_EQ(3.f, turning.endTime());
}

TEST(TransformAnimationSet, ChangesEveryAnimation) {
  hgr::TransformAnimationSet set(4);
  lang::Ptr<Anim> a = new Anim(Anim::REPEAT, 5, 1, 0, 10, 10, 10);
  lang::Ptr<Anim> b = new Anim(Anim::OSCILLATE, 3, 1, 2, 10, 10, 10);
  set.put("a", a);
  set.put("b", b);
  set.put("empty", nullptr);
  EXPECT_EQ(nullptr, set.get("missing").ptr());

  set.setEndBehaviour(Anim::STOP);
  EXPECT_EQ(Anim::STOP, a->endBehaviour());
  EXPECT_EQ(Anim::STOP, b->endBehaviour());

  set.optimize();
  EXPECT_EQ(nullptr, a->positionSequence());
  EXPECT_NE(nullptr, a->positionCurve());
  EXPECT_EQ(nullptr, b->scaleSequence());
  EXPECT_NE(nullptr, b->scaleCurve());
}

}  // namespace
