// Composite sprites: bounds, placement by anchor, rotation about each part's pivot, the
// set file, and the sheets a set keeps alive.

#include "game/CompoSprite.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "gr/RenderState2D.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "tools/reswriter/ResWriter.h"
#include "vx3d/game/GameTestSupport.h"

namespace {

using reswriter::Bytes;
using reswriter::chunk;
using reswriter::chunkFile;

// Answers from the sheets it is given, as the resource manager's registry does.
class SheetProvider : public game::SpriteProvider {
 public:
  // Only raw pointers are stored, so the provider keeps no sheet alive.
  void add(game::SpriteSheet* sheet) { m_sheets.push_back(sheet); }
  // Sheets are searched in the order they were added, and the first that has the name answers; if
  // none has it, the result is null.
  game::Sprite* getSprite(const lang::String& name) override {
    for (game::SpriteSheet* sheet : m_sheets) {
      if (game::Sprite* sprite = sheet->getSprite(name)) {
        return sprite;
      }
    }
    return nullptr;
  }

 private:
  std::vector<game::SpriteSheet*> m_sheets;
};

class CompoSpriteTest : public ::testing::Test {
 protected:
  // The sheet is built in memory on an image created by the logging context, so draws can be
  // traced to its parts.
  CompoSpriteTest() {
    lang::Ptr<gr::Image> image = ctx->createImage(lang::String("parts.png"));
    sheet = new game::SpriteSheet(image);
    // The edge cases' parts: 20 x 10 with pivot (4, 9), and 10 x 10 with pivot (5, 5).
    big = sheet->createSprite("big", 0, 0, 20, 10, 4, 9);
    small = sheet->createSprite("small", 20, 0, 10, 10, 5, 5);
    provider.add(sheet);
  }

  // The two-part layout behind most of the bound and anchor numbers: big at (0, 0) and small at
  // (30, -20).
  lang::Ptr<game::CompoSprite> twoParts() {
    lang::Ptr<game::CompoSprite> c = new game::CompoSprite;
    c->addSprite(0, "big", 0, 0, big);
    c->addSprite(1, "small", 30, -20, small);
    return c;
  }

  std::vector<float> drawnAt(size_t i) const { return {ctx->log[i].x, ctx->log[i].y}; }

  lang::Ptr<gametest::LoggingContext> ctx = new gametest::LoggingContext;
  lang::Ptr<game::SpriteSheet> sheet;
  game::Sprite* big;
  game::Sprite* small;
  SheetProvider provider;
  vxtest::TempFolder folder;
};

// Returns the width, the height, and the pivot, which is the distance from the left and top bounds
// to the origin.
std::vector<int> bounds(const game::CompoSprite& c) {
  return {c.getWidth(), c.getHeight(), c.getPivotX(), c.getPivotY()};
}

TEST_F(CompoSpriteTest, BoundsCoverEveryPart) {
  game::CompoSprite c;
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), bounds(c));
  c.addSprite(0, "big", 0, 0, big);
  // A single part at (0, 0) takes its own size and pivot.
  EXPECT_EQ((std::vector<int>{20, 10, 4, 9}), bounds(c));
  c.addSprite(1, "small", 30, -20, small);
  // left -4, top -25, right 35, bottom 1.
  EXPECT_EQ((std::vector<int>{39, 26, 4, 25}), bounds(c));
  // Parts are removed by index, and the bounds shrink back to what remains.
  c.removeSprite(1);
  EXPECT_EQ((std::vector<int>{20, 10, 4, 9}), bounds(c));
  c.removeSprite(0);
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), bounds(c));
}

TEST_F(CompoSpriteTest, PartsAreInsertedAtTheirIndex) {
  game::CompoSprite c;
  c.addSprite(0, "small", 1, 2, small);
  // Adding at index 0 pushes small to index 1.
  c.addSprite(0, "big", 3, 4, big);
  ASSERT_EQ(2, c.getSpriteCount());
  EXPECT_EQ("big", std::string(c.getSpriteEntry(0).name.c_str()));
  EXPECT_EQ(big, c.getSpriteEntry(0).sprite);
  EXPECT_EQ(3, c.getSpriteEntry(0).x);
  EXPECT_EQ(small, c.getSpriteEntry(1).sprite);
  // Each entry keeps the sheet its sprite came from.
  EXPECT_EQ(sheet.ptr(), c.getSpriteEntry(1).sheet.ptr());
}

TEST_F(CompoSpriteTest, FractionalPositionsCountTruncatedButDrawUnrounded) {
  game::CompoSprite c;
  c.addSprite(0, "small", 2.7f, -1.5f, small);
  // As (2, -1): left -3, top -6.
  EXPECT_EQ((std::vector<int>{10, 10, 3, 6}), bounds(c));
  c.draw(ctx, 100, 50, game::Anchor());
  ASSERT_EQ(1u, ctx->log.size());
  // The draw uses the exact offset, minus small's pivot (5, 5).
  EXPECT_EQ((std::vector<float>{100 + 2.7f - 5, 50 - 1.5f - 5}), drawnAt(0));
}

TEST_F(CompoSpriteTest, AnchorsPlaceTheOriginByTheBounds) {
  const lang::Ptr<game::CompoSprite> c = twoParts();
  // Width 39, height 26, pivot (4, 25); origin (X, Y) for a draw at (100, 50). The first
  // part's top-left is (X - 4, Y - 9).
  const struct {
    game::Anchor::Vertical v;
    game::Anchor::Horizontal h;
    float originX, originY;
  } cases[] = {
      {game::Anchor::TOP, game::Anchor::LEFT, 104, 75},
      {game::Anchor::VPIVOT, game::Anchor::HPIVOT, 100, 50},
      {game::Anchor::BASELINE, game::Anchor::HPIVOT, 100, 50},
      {game::Anchor::BOTTOM, game::Anchor::RIGHT, 100 + 4 - 39, 50 + 25 - 26},
      {game::Anchor::VCENTER, game::Anchor::HCENTER, 100 + 4 - 19, 50 + 25 - 13},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(std::to_string(cs.v) + " " + std::to_string(cs.h));
    ctx->log.clear();
    c->draw(ctx, 100, 50, game::Anchor(cs.v, cs.h));
    ASSERT_EQ(2u, ctx->log.size());
    // Each part is drawn at the origin plus its offset, minus its own pivot.
    EXPECT_EQ((std::vector<float>{cs.originX - 4, cs.originY - 9}), drawnAt(0));
    EXPECT_EQ((std::vector<float>{cs.originX + 30 - 5, cs.originY - 20 - 5}), drawnAt(1));
  }
  // The edge case in full: TOP and LEFT at (100, 50) put the parts at (100, 66) and
  // (129, 50).
  ctx->log.clear();
  c->draw(ctx, 100, 50, game::Anchor(game::Anchor::TOP, game::Anchor::LEFT));
  EXPECT_EQ((std::vector<float>{100, 66}), drawnAt(0));
  EXPECT_EQ((std::vector<float>{129, 50}), drawnAt(1));
}

TEST_F(CompoSpriteTest, RotationTurnsOffsetsAndEachPartAboutItsPivot) {
  lang::Ptr<game::CompoSprite> c = new game::CompoSprite;
  c->addSprite(0, "big", 10, 0, big);
  c->addSprite(1, "small", 0, 10, small);
  gr::RenderState2D& state = ctx->getRenderState2D();
  // The matrix, taking x' = r0 x + r2 y and y' = r1 x + r3 y, maps (10, 0) to (0, 10) and (0, 10)
  // to (-10, 0).
  state.angle = 1.5707964f;
  state.rotation[0] = 0;
  state.rotation[1] = 1;
  state.rotation[2] = -1;
  state.rotation[3] = 0;
  state.pivot = math::float2(7, 8);
  c->draw(ctx, 100, 50, game::Anchor());
  ASSERT_EQ(2u, ctx->log.size());
  // The part at (10, 0) lands at (X, Y + 10), the one at (0, 10) at (X - 10, Y); each is
  // placed by its own pivot and turns about it.
  EXPECT_EQ((std::vector<float>{100 - 4, 60 - 9}), drawnAt(0));
  // The logged pivot is the part's own pivot, not the caller's (7, 8).
  EXPECT_EQ(4, ctx->log[0].pivot.x);
  EXPECT_EQ(9, ctx->log[0].pivot.y);
  EXPECT_EQ((std::vector<float>{90 - 5, 50 - 5}), drawnAt(1));
  EXPECT_EQ(5, ctx->log[1].pivot.x);
  EXPECT_EQ(5, ctx->log[1].pivot.y);
  // The caller's pivot is back, and nothing else changed.
  EXPECT_EQ(7, state.pivot.x);
  EXPECT_EQ(8, state.pivot.y);
  EXPECT_EQ(1, state.rotation[1]);

  // Without an angle the rotation is not applied and the pivot is left alone.
  ctx->log.clear();
  state.angle = 0;
  c->draw(ctx, 100, 50, game::Anchor());
  // The matrix is still set, but with angle 0 the offset (10, 0) is used unturned and the logged
  // pivot stays (7, 8).
  EXPECT_EQ((std::vector<float>{110 - 4, 50 - 9}), drawnAt(0));
  EXPECT_EQ(7, ctx->log[0].pivot.x);
}

TEST_F(CompoSpriteTest, AnEmptyCompositeDrawsNothing) {
  game::CompoSprite c;
  // With bounds of 0, an anchor has no part to place, and the log stays empty.
  c.draw(ctx, 1, 2, game::Anchor(game::Anchor::TOP, game::Anchor::LEFT));
  EXPECT_TRUE(ctx->log.empty());
}

reswriter::CompositeSet set(int version) {
  reswriter::CompositeSet s;
  s.version = version;
  // Each composite is a name, its parts as (sprite, x, y), and a second list of named points.
  // Version 2 reads one more count after the parts, as SetFailuresNameTheirCause shows.
  s.composites = {
      {"pair", {{"big", 0, 0}, {"small", 30, -20}}, {{"note", 1, 2}, {"more", -3, 4}}},
      {"none", {}, {}},
      {"single", {{"small", -7, 3}}, {}},
  };
  return s;
}

TEST_F(CompoSpriteTest, ReadsSetsOfVersionOneAndTwoAlike) {
  for (int version : {1, 2}) {
    SCOPED_TRACE(version);
    // The same c.comp is rewritten for each version.
    const std::string path = folder.write("c.comp", reswriter::compositeFile(set(version)).data);
    lang::Ptr<game::CompoSpriteSet> s = new game::CompoSpriteSet(path.c_str(), &provider);
    EXPECT_EQ(3, s->getCompoSprites().size());
    const game::CompoSprite* pair = s->getCompoSprite("pair");
    ASSERT_TRUE(pair);
    EXPECT_EQ((std::vector<int>{39, 26, 4, 25}), bounds(*pair));
    EXPECT_EQ(-20, pair->getSpriteEntry(1).y);
    // A composite without parts still loads, with zero bounds.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), bounds(*s->getCompoSprite("none")));
    EXPECT_EQ(1, s->getCompoSprite("single")->getSpriteCount());
    EXPECT_EQ(nullptr, s->getCompoSprite("missing"));
  }
}

TEST_F(CompoSpriteTest, LaterCompositesOfTheSameNameReplaceEarlierOnes) {
  reswriter::CompositeSet first, second;
  // Within a chunk and across chunks, the composite read last under a name replaces the earlier
  // ones, so only the two-part "c" from the second chunk remains.
  first.composites = {{"c", {{"big", 0, 0}}, {}}, {"c", {{"small", 0, 0}}, {}}};
  second.composites = {{"c", {{"big", 0, 0}, {"big", 5, 5}}, {}}};
  // Also across chunks of one file.
  const Bytes readable = chunkFile({
      chunk("COMP", Bytes().i16(1).raw(reswriter::compositePayload(first))),
      chunk("COMP", Bytes().i16(1).raw(reswriter::compositePayload(second))),
  });
  lang::Ptr<game::CompoSpriteSet> s =
      new game::CompoSpriteSet(folder.write("c.comp", readable.data).c_str(), &provider);
  EXPECT_EQ(1, s->getCompoSprites().size());
  EXPECT_EQ(2, s->getCompoSprite("c")->getSpriteCount());
}

TEST_F(CompoSpriteTest, AVersionThreeChunkIsNotRead) {
  // Version 3 is not accepted, so the chunk is skipped without an exception, and the set stays
  // empty.
  const Bytes file = chunkFile({chunk("COMP", Bytes().i16(3))});
  lang::Ptr<game::CompoSpriteSet> s =
      new game::CompoSpriteSet(folder.write("c.comp", file.data).c_str(), &provider);
  EXPECT_EQ(0, s->getCompoSprites().size());
}

TEST_F(CompoSpriteTest, SetsMadeInCode) {
  lang::Ptr<game::CompoSpriteSet> s = new game::CompoSpriteSet;
  lang::Ptr<game::CompoSprite> c = twoParts();
  s->add("a", c);
  // The set holds a reference next to the test's own.
  EXPECT_EQ(2, c->referenceCount());
  EXPECT_EQ(c.ptr(), s->getCompoSprite("a"));
  s->add("a", new game::CompoSprite);
  // Adding under the same name releases the replaced composite.
  EXPECT_EQ(1, c->referenceCount());
  s->removeSprite("a");
  // Removing a name that is no longer there does nothing.
  s->removeSprite("a");
  EXPECT_EQ(nullptr, s->getCompoSprite("a"));
}

TEST_F(CompoSpriteTest, ASetKeepsTheSheetsOfItsPartsAlive) {
  // A sheet read from its file and known only to the provider, as in the resource cache.
  const std::string sheetPath =
      folder.write("s.sheet", reswriter::sheetFile({"s.png", {{"big", 0, 0, 20, 10, 4, 9}}}).data);
  lang::Ptr<game::SpriteSheet> own = new game::SpriteSheet(ctx, sheetPath.c_str());
  SheetProvider only;
  only.add(own);
  reswriter::CompositeSet file;
  file.composites = {{"c", {{"big", 0, 0}, {"big", 1, 1}}, {}}};
  lang::Ptr<game::CompoSpriteSet> s = new game::CompoSpriteSet(
      folder.write("c.comp", reswriter::compositeFile(file).data).c_str(), &only);
  // Beyond the test's pointer, loading took two references, as many as the parts drawn from the
  // sheet, while the provider, holding raw pointers, adds none.
  EXPECT_EQ(3, own->referenceCount());
  // The cache drops the sheet: the parts still draw from it.
  game::SpriteSheet* sheetSeen = own;
  own = nullptr;
  s->getCompoSprite("c")->draw(ctx, 0, 0, game::Anchor());
  ASSERT_EQ(2u, ctx->log.size());
  // The logged image is that of the sheet the test no longer holds.
  EXPECT_EQ(sheetSeen->getImage(), ctx->log[0].image);
  // The last reference goes with the set.
  s = nullptr;
}

TEST_F(CompoSpriteTest, SetFailuresNameTheirCause) {
  const std::string path = folder / "c.comp";
  const auto reading = [&](const Bytes& bytes) {
    // The set is built on the stack, so only its constructor can throw.
    return [this, path, bytes] {
      vxtest::writeFile(path, bytes.str());
      game::CompoSpriteSet s(path.c_str(), &provider);
    };
  };
  reswriter::CompositeSet unknown;
  unknown.composites = {{"c", {{"big", 0, 0}, {"ghost", 1, 1}}, {}}};
  const vxtest::FailureCase cases[] = {
      {"a part not loaded", reading(reswriter::compositeFile(unknown)), "Exception",
       "Sprite \"ghost\" not loaded while loading " + path},
      {"no signature", reading(reswriter::compositePayload(set(1))), "IOException",
       "Malformed VX3D file: " + path},
      {"version 2 without its extra count",
       reading(chunkFile({chunk("COMP", Bytes().i16(2).i16(1).str("c").i16(0))})), "IOException",
       "Unexpected end of file in ByteArrayInputStream."},
      {"part cut short",
       reading(chunkFile({chunk("COMP", Bytes().i16(1).i16(1).str("c").i16(1).str("big").i16(0))})),
       "IOException", "Unexpected end of file in ByteArrayInputStream."},
  };
  vxtest::expectFailures(cases);
}

}  // namespace
