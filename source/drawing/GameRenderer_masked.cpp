// Masked and textured images: blocks drawn as a material texture cut out by their sprite,
// the editor's preview of one, and screen-space textured quadrilaterals.

#include "drawing/GameRenderer.h"

#include "drawing/MaskedImage.h"
#include "game/Resources.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "world/RenderObjectData.h"

namespace {

// The image of the sprite sheet a texture name names; any other name is a script error.
gr::Image* sheetImage(game::Resources* resources, const lang::String& name, const char* function) {
  game::SpriteSheet* sheet = resources->getSpriteSheet(name);
  if (!sheet || !sheet->getImage()) {
    throw lua::LuaException(
        lang::Format("{0}: no sprite sheet named '{1}'", lang::String(function), name));
  }
  return sheet->getImage();
}

}  // namespace

MaskedImage* GameRenderer::maskedImageFor(const lang::String& textureName) {
  lang::Ptr<MaskedImage>& slot = m_maskedImages[textureName];
  if (!slot) {
    slot = new MaskedImage(m_context);
  }
  return slot;
}

void GameRenderer::clearMaskedImages() {
  m_maskedImages.clear();
}

void GameRenderer::setTexture(RenderObjectData& object, const lang::String& textureName) {
  gr::Image* image = sheetImage(m_resources, textureName, "setTexture");
  object.textureName = textureName;
  object.textureImage = image;
  maskedImageFor(textureName);
}

void GameRenderer::drawSelectedTexturizedObject(const lang::String& spriteName,
                                                const lang::String& textureName, float x, float y,
                                                float xScale, float yScale) {
  gr::Image* image = sheetImage(m_resources, textureName, "drawSelectedTexturizedObject");
  MaskedImage* masked = maskedImageFor(textureName);
  gr::RenderState2D& state = m_context->getRenderState2D();
  state.translation = math::float2(-m_topLeftX / xScale, -m_topLeftY / yScale);
  state.scale = math::float2(m_worldScale * xScale, m_worldScale * yScale);
  if (game::Sprite* sprite = m_resources->getSprite(spriteName)) {
    masked->add(x * WORLD_PER_PHYSICS / xScale, y * WORLD_PER_PHYSICS / yScale, image, sprite,
                xScale, yScale);
  }
  for (auto it = m_maskedImages.getIterator(); it; ++it) {
    it.value()->render();
  }
}

void GameRenderer::renderMaskedImage(const lang::String& sheetName, int x0, int y0, int x1, int y1,
                                     int x2, int y2, int x3, int y3, float textureScale) {
  gr::Image* image = sheetImage(m_resources, sheetName, "renderMaskedImageNative");
  lang::Ptr<TextureImage> quad = new TextureImage(m_context);
  // The quad's render sets the render state it draws with.
  quad->addWithCoordinates(image, float(x0), float(y0), float(x1), float(y1), float(x2), float(y2),
                           float(x3), float(y3), textureScale);
  quad->render();
}
