/*
 * Checks how the render batcher joins 2D drawings into batches and flushes them through the
 * recording context. render() receives each drawing's kind, shader, corner positions, UVs or
 * colours, image and line width. The drawing joins the pending batch when these and the 2D state's
 * alpha and clip rectangle match; otherwise the pending batch is flushed first. A flush sets the
 * clip rectangle and runs every pass of the batch's shader, recording one primitive per pass for
 * context.batches(). Context operations that must see finished drawing flush the batcher too.
 */
#include "gr/RenderBatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gr/Context.h"
#include "support/gr/RecordingContext.h"

namespace {

using gr::RenderBatcher;
using math::float2;
using math::float3;
using math::float4;
using vxtest::RecordingContext;

// One unit quad with corners in top-left, top-right, bottom-left, bottom-right order, with its UVs
// and opaque white colours in 0..255, shared by every helper.
const float3 QUAD[4] = {float3(0, 0, 0), float3(1, 0, 0), float3(0, 1, 0), float3(1, 1, 0)};
const float2 UV[4] = {float2(0, 0), float2(1, 0), float2(0, 1), float2(1, 1)};
const float4 WHITE[4] = {float4(255, 255, 255, 255), float4(255, 255, 255, 255),
                         float4(255, 255, 255, 255), float4(255, 255, 255, 255)};

class RenderBatcherTest : public ::testing::Test {
 protected:
  // sheet has an alpha format and other does not, so the two textures can be told apart; the
  // batcher and both shaders belong to the context.
  RenderBatcherTest()
      : context(800, 600),
        batcher(context.getBatcher()),
        sheet(context.createImage(64, 64, 0, gr::SurfaceFormat::A8R8G8B8, nullptr)),
        other(context.createImage(64, 64, 0, gr::SurfaceFormat::R5G6B5, nullptr)),
        sprite(context.getSpriteShader()),
        plain(context.getPlainShader()) {}

  // Images are passed with UVs and no colours; rectangles and lines are passed with colours and no
  // UVs or image.
  void image(gr::Image* img, gr::Shader* shader = nullptr) {
    batcher->render(RenderBatcher::TYPE_IMAGE, shader ? shader : sprite, QUAD, UV, nullptr, img, 1);
  }
  void rect(int lineWidth = 1) {
    batcher->render(RenderBatcher::TYPE_RECT, plain, QUAD, nullptr, WHITE, nullptr, lineWidth);
  }
  void line(int width) {
    batcher->render(RenderBatcher::TYPE_LINE, plain, QUAD, nullptr, WHITE, nullptr, width);
  }
  // present() flushes whatever is pending, and batches() then returns every batch recorded since
  // the last clearRecords(), not just those from this call.
  std::vector<vxtest::DrawnPrimitive> flushAll() {
    context.present();
    return context.batches();
  }

  RecordingContext context;
  RenderBatcher* batcher;
  lang::Ptr<gr::Image> sheet;
  lang::Ptr<gr::Image> other;
  gr::Shader* sprite;
  gr::Shader* plain;
};

// Each quad becomes six vertices, so two images of one sheet make one batch of 12 triangle-list
// vertices with UVs and no colours. The statistics count both draws but only one batch.
TEST_F(RenderBatcherTest, ImagesOfOneSheetMakeOneBatch) {
  image(sheet);
  image(sheet);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].positions.size(), 12u);
  EXPECT_EQ(batches[0].uv.size(), 12u);
  EXPECT_TRUE(batches[0].colours.empty());
  EXPECT_EQ(batches[0].type, gr::Primitive::PRIM_TRI);
  EXPECT_EQ(batches[0].texture, sheet->getTexture());
  EXPECT_EQ(batches[0].shader, "2d-sprite");
  EXPECT_EQ(context.statistics.imageDrawCount, 2);
  EXPECT_EQ(context.statistics.imageBatchCount, 1);
}

TEST_F(RenderBatcherTest, QuadCornersMakeTwoTriangles) {
  image(sheet);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 1u);
  // Each quad is split into corner triangles (0, 1, 2) and (2, 1, 3), which keeps both triangles
  // wound the same way.
  const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(batches[0].positions[i].x, QUAD[order[i]].x);
    EXPECT_EQ(batches[0].positions[i].y, QUAD[order[i]].y);
    EXPECT_EQ(batches[0].uv[i].x, UV[order[i]].x);
    EXPECT_EQ(batches[0].uv[i].y, UV[order[i]].y);
  }
}

// The rectangle cannot join an image batch, so the images around it land in separate batches; the
// middle batch is an untextured vertex-colour triangle list with one colour per vertex.
TEST_F(RenderBatcherTest, ARectangleBetweenImagesSplitsThemIntoThreeBatches) {
  image(sheet);
  rect();
  image(sheet);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[1].type, gr::Primitive::PRIM_TRI);
  EXPECT_EQ(batches[1].shader, "2d-vertexcolor");
  EXPECT_EQ(batches[1].texture, nullptr);
  EXPECT_EQ(batches[1].colours.size(), 6u);
  EXPECT_EQ(context.statistics.imageBatchCount, 2);
}

TEST_F(RenderBatcherTest, AnotherImageFlushes) {
  image(sheet);
  image(other);
  EXPECT_EQ(batcher->getImage(), other.ptr());
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].texture, sheet->getTexture());
  EXPECT_EQ(batches[1].texture, other->getTexture());
}

// Translation, scale, rotation, pivot and angle change where vertices land but not how a batch is
// drawn, so the second image still joins (12 vertices). Alpha and the clip rectangle are applied
// per batch, so changing either one, even a single edge of the clip, starts a new batch.
TEST_F(RenderBatcherTest, PlacementFieldsDoNotFlushButAlphaAndClipDo) {
  gr::RenderState2D& state = context.getRenderState2D();
  image(sheet);
  state.translation = float2(5, 5);
  state.scale = float2(2, 2);
  state.rotation[1] = 0.5f;
  state.pivot = float2(1, 1);
  state.angle = 0.3f;
  image(sheet);
  EXPECT_EQ(batcher->vertexCount(), 12);
  state.alpha = 0.5f;
  image(sheet);
  state.clipRect = gr::Rect(0, 0, 10, 10);
  image(sheet);
  state.clipRect.setBottom(11);
  image(sheet);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 4u);
  EXPECT_EQ(batches[0].positions.size(), 12u);
  EXPECT_EQ(batches[0].alphaFactor, 1.0f);
  EXPECT_EQ(batches[1].alphaFactor, 0.5f);
  // Each batch applies the clip rectangle it was started with.
  EXPECT_EQ(batches[1].clipRect, gr::Rect(-32000, -32000, 32000, 32000));
  EXPECT_EQ(batches[2].clipRect, gr::Rect(0, 0, 10, 10));
  EXPECT_EQ(batches[3].clipRect, gr::Rect(0, 0, 10, 11));
}

// Line width splits lines only: widths 1 and 2 give two line batches of two vertices each, while
// rectangles with widths 1 and 5 share one batch, recorded with width 0.
TEST_F(RenderBatcherTest, LineWidthsSplitLinesOnly) {
  line(1);
  line(2);
  rect(1);
  rect(5);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].type, gr::Primitive::PRIM_LINE);
  EXPECT_EQ(batches[0].positions.size(), 2u);
  EXPECT_EQ(batches[0].lineWidth, 1);
  EXPECT_EQ(batches[1].lineWidth, 2);
  EXPECT_EQ(batches[2].positions.size(), 12u);
  EXPECT_EQ(batches[2].lineWidth, 0);
}

// A batch is drawn with one shader, so another shader starts a new batch; images of one
// sheet drawn alike stay one batch.
TEST_F(RenderBatcherTest, AnotherShaderStartsANewBatch) {
  // Returning to the first shader does not rejoin the first batch, because only the pending batch
  // is compared, so the count is three.
  gr::Shader* alpha = context.getSpriteAlphaShader();
  image(sheet, sprite);
  image(sheet, sprite);
  image(sheet, alpha);
  image(sheet, sprite);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].positions.size(), 12u);
  EXPECT_EQ(batches[0].shader, "2d-sprite");
  EXPECT_EQ(batches[1].positions.size(), 6u);
  EXPECT_EQ(batches[1].shader, "2d-sprite-alpha");
  EXPECT_EQ(batches[2].shader, "2d-sprite");
  EXPECT_EQ(context.statistics.imageBatchCount, 3);
}

// Asked without a shader, the batcher compares the rest as it does with one.
TEST_F(RenderBatcherTest, JoiningWithoutAShaderComparesTheOtherProperties) {
  // A copy, so later changes to the context's state cannot affect the cases.
  const gr::RenderState2D state = context.getRenderState2D();
  gr::RenderState2D clipped = state;
  clipped.clipRect = gr::Rect(0, 0, 10, 10);
  // With nothing pending, any drawing is batchable, whatever its width.
  EXPECT_TRUE(batcher->isBatchable(RenderBatcher::TYPE_LINE, nullptr, 7, state));
  line(2);
  const struct {
    const char* label;
    RenderBatcher::Type kind;
    gr::Image* image;
    int lineWidth;
    const gr::RenderState2D& state;
    bool joins;
  } cases[] = {
      {"the batch's own", RenderBatcher::TYPE_LINE, nullptr, 2, state, true},
      {"another line width", RenderBatcher::TYPE_LINE, nullptr, 3, state, false},
      {"another kind", RenderBatcher::TYPE_RECT, nullptr, 2, state, false},
      {"an image", RenderBatcher::TYPE_LINE, sheet, 2, state, false},
      {"another clip", RenderBatcher::TYPE_LINE, nullptr, 2, clipped, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Both overloads agree on every case. The overload taking a shader also needs that shader to
    // match, so the sprite shader against the pending plain-shader line fails.
    EXPECT_EQ(c.joins, batcher->isBatchable(c.kind, c.image, c.lineWidth, c.state));
    EXPECT_EQ(c.joins, batcher->isBatchable(c.kind, plain, c.image, c.lineWidth, c.state));
  }
  EXPECT_FALSE(batcher->isBatchable(RenderBatcher::TYPE_LINE, sprite, nullptr, 2, state));
}

// A translucent rectangle after an opaque one (same clip, alpha and kind) is drawn with
// the blending shader, and the opaque one without it.
TEST_F(RenderBatcherTest, ATranslucentRectangleAfterAnOpaqueOneIsABatchOfItsOwn) {
  // The two opaque rectangles join one 12-vertex batch; the translucent third picks the alpha
  // shader and becomes a 6-vertex batch of its own.
  context.fillRect2D(0xFFFFFFFF, 10, 10, 5, 5);
  context.fillRect2D(0xFFFFFFFF, 30, 10, 5, 5);
  context.fillRect2D(0x80FFFFFF, 20, 10, 5, 5);
  ASSERT_EQ(context.drawings().size(), 3u);
  EXPECT_EQ(context.drawings()[2].shader, "2d-vertexcolor-alpha");
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].shader, "2d-vertexcolor");
  EXPECT_EQ(batches[0].positions.size(), 12u);
  EXPECT_EQ(batches[1].shader, "2d-vertexcolor-alpha");
  EXPECT_EQ(batches[1].positions.size(), 6u);
}

// A flush with nothing pending records no primitive, and a second flush right after a real one
// adds nothing. Each flush also clears the pending image and vertex count.
TEST_F(RenderBatcherTest, FlushWithNothingPendingDrawsNothing) {
  batcher->flush();
  EXPECT_TRUE(context.primitives().empty());
  image(sheet);
  batcher->flush();
  batcher->flush();
  EXPECT_EQ(context.primitives().size(), 1u);
  EXPECT_EQ(batcher->getImage(), nullptr);
  EXPECT_EQ(batcher->vertexCount(), 0);
}

// If the begin call could flush again, the batch would be drawn twice; one batch with one begin
// shows that flushing is off during the flush.
TEST_F(RenderBatcherTest, ShaderBeginDuringAFlushFindsFlushingDisabled) {
  // The recording shader's begin flushes the batcher, as every shader does.
  image(sheet);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(context.callsStartingWith("begin(").size(), 1u);
  // Flushing works again afterwards.
  image(sheet);
  // batches() still holds the first batch, so the count reaches two.
  EXPECT_EQ(flushAll().size(), 2u);
}

// clearRecords() drops the calls made while the fixture was built, leaving only the flush's calls:
// clip, then begin, render and end. The shader receives the projection matrix, the state alpha as
// ALPHA_FACTOR and the image's texture as BASEMAP.
TEST_F(RenderBatcherTest, FlushSetsStateInOrder) {
  context.clearRecords();
  image(sheet);
  batcher->flush();
  const std::vector<std::string> expected = {"setClipRect(-32000,-32000,32000,32000)",
                                             "begin(2d-sprite)", "render(2d-sprite,6 vertices)",
                                             "end(2d-sprite)"};
  EXPECT_EQ(context.calls(), expected);
  auto* shader = static_cast<vxtest::RecordingShader*>(sprite);
  EXPECT_TRUE(shader->hasMatrix(gr::Shader::PROJTM));
  EXPECT_EQ(shader->getFloat("ALPHA_FACTOR"), 1.0f);
  EXPECT_EQ(shader->getTexture("BASEMAP"), sheet->getTexture());
}

// A disabled shader renders nothing, yet the flush still empties the batch and releases its image.
TEST_F(RenderBatcherTest, DisabledShaderDrawsNothingButEmptiesTheBatch) {
  auto* shader = static_cast<vxtest::RecordingShader*>(sprite);
  shader->setEnabled(false);
  image(sheet);
  batcher->flush();
  EXPECT_TRUE(context.primitives().empty());
  EXPECT_EQ(batcher->vertexCount(), 0);
  EXPECT_EQ(batcher->getImage(), nullptr);
}

// With two passes the batch is rendered once per pass, recorded as pass 0 and pass 1.
TEST_F(RenderBatcherTest, EveryPassDrawsTheBatch) {
  static_cast<vxtest::RecordingShader*>(sprite)->setPasses(2);
  image(sheet);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].pass, 0);
  EXPECT_EQ(batches[1].pass, 1);
}

// reset() discards the pending batch without drawing it: the draw was counted when render() took
// it, but no batch is counted.
TEST_F(RenderBatcherTest, ResetDropsThePendingBatch) {
  image(sheet);
  batcher->reset();
  EXPECT_EQ(batcher->getImage(), nullptr);
  EXPECT_TRUE(flushAll().empty());
  EXPECT_EQ(context.statistics.imageDrawCount, 1);
  EXPECT_EQ(context.statistics.imageBatchCount, 0);
}

// The batch holds its image: releasing every other reference while the batch is pending
// neither frees it nor loses the drawing.
TEST_F(RenderBatcherTest, PendingBatchKeepsItsImageAlive) {
  // The texture is read before the last outside reference is dropped, so the flushed batch can be
  // matched to it.
  gr::Texture* texture = other->getTexture();
  image(other);
  other = nullptr;
  ASSERT_NE(batcher->getImage(), nullptr);
  const auto batches = flushAll();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].texture, texture);
}

// With flushing off, an image on another sheet joins the pending batch; once flushing is back on,
// present() flushes that single batch.
TEST_F(RenderBatcherTest, DisabledFlushingLetsEveryDrawingJoin) {
  batcher->enableFlushing(false);
  image(sheet);
  image(other);
  // With flushing off the second image joins the first batch.
  EXPECT_EQ(batcher->vertexCount(), 12);
  batcher->enableFlushing(true);
  EXPECT_EQ(flushAll().size(), 1u);
}

// Each of these operations flushes the pending image, so exactly one batch is recorded, and
// clearRecords() resets the record between cases. setClipRect on the context does not flush, so
// the pending image stays unrecorded.
TEST_F(RenderBatcherTest, ContextOperationsThatMustSeeTheDrawingFlush) {
  struct Case {
    const char* name;
    void (*run)(RecordingContext&);
  } cases[] = {
      {"present", [](RecordingContext& c) { c.present(); }},
      {"clear", [](RecordingContext& c) { c.clear(0, true, true, true); }},
      {"setViewport", [](RecordingContext& c) { c.setViewport(gr::Rect(10, 10)); }},
      {"setRenderTarget", [](RecordingContext& c) { c.setRenderTarget(nullptr); }},
      {"flipWindingOrder", [](RecordingContext& c) { c.flipWindingOrder(); }},
  };
  for (const Case& c : cases) {
    context.clearRecords();
    image(sheet);
    c.run(context);
    EXPECT_EQ(context.batches().size(), 1u) << c.name;
  }
  context.clearRecords();
  image(sheet);
  context.setClipRect(gr::Rect(1, 1));
  EXPECT_TRUE(context.batches().empty());
}

}  // namespace
