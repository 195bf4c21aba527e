#pragma once

// Material textures cut out by block sprites. A MaskedImage batches the quads of one
// texture: each quad covers what its mask sprite would cover when drawn at a point with
// the pivot anchor under the current 2D render state, shows the texture laid in the
// coordinates of the points passed in (so neighbouring blocks show one continuous
// surface) and takes its alpha from the sprite. One render draws the whole batch as one
// primitive with a two-texture shader. TextureImage is its mask-less sibling for one
// screen-space textured quadrilateral.
//
// The shader depends on the back end: "sprite-straightalpha" on the fixed-function ones
// (which cannot apply the mask), "2d-sprite-alpha-masked" on the programmable ones;
// any other platform draws nothing.

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "math/float4.h"

namespace game {
class Sprite;
}
namespace gr {
class Context;
class Image;
class Shader;
}  // namespace gr

class MaskedImage : public lang::Object {
 public:
  explicit MaskedImage(gr::Context* context);
  ~MaskedImage() override;

  // Adds the quad of mask drawn at (x, y), textured by texture repeated every
  // (image size / scale) units. A quad wholly off the screen is dropped. A quad whose
  // texture or mask sheet differs from the batch's first draws the batch before it, as
  // one batch has one texture and one mask sheet.
  void add(float x, float y, gr::Image* texture, game::Sprite* mask, float xScale, float yScale);
  // Draws and empties the batch; an empty batch touches nothing.
  void render();

  int vertexCount() const { return m_positions.size(); }
  const lang::Array<math::float4>& positions() const { return m_positions; }
  const lang::Array<math::float4>& textureCoordinates() const { return m_textureCoordinates; }
  const lang::Array<math::float4>& maskCoordinates() const { return m_maskCoordinates; }
  gr::Shader* shader() const { return m_shader; }

 private:
  gr::Context* m_context;
  lang::Ptr<gr::Shader> m_shader;
  gr::Image* m_texture = nullptr;
  gr::Image* m_mask = nullptr;
  lang::Array<math::float4> m_positions;
  lang::Array<math::float4> m_textureCoordinates;
  lang::Array<math::float4> m_maskCoordinates;
};

class TextureImage : public lang::Object {
 public:
  explicit TextureImage(gr::Context* context);
  ~TextureImage() override;

  // The quadrilateral p0 p1 p3 p2 (p0 and p3 opposite) in screen pixels; the image is laid
  // over the whole screen, repeated textureScale times across it.
  void addWithCoordinates(gr::Image* image, float x0, float y0, float x1, float y1, float x2,
                          float y2, float x3, float y3, float textureScale);
  // Clears the render state's rotation, origin and scale (they stay so), then draws.
  void render();

  int vertexCount() const { return m_positions.size(); }
  const lang::Array<math::float4>& positions() const { return m_positions; }
  const lang::Array<math::float4>& textureCoordinates() const { return m_textureCoordinates; }

 private:
  gr::Context* m_context;
  lang::Ptr<gr::Shader> m_shader;
  gr::Image* m_image = nullptr;
  lang::Array<math::float4> m_positions;
  lang::Array<math::float4> m_textureCoordinates;
};
