// Drawing the theme layers: the background pass before the world, the two foreground
// passes after it. Each layer repeats its sprite in a strip that scrolls with the camera
// by its parallax (or stretches one picture over the screen) and carries its theme
// sprites along.

#include "drawing/GameRenderer.h"

#include <cmath>

#include "drawing/ColorPacking.h"
#include "drawing/GameDrawing.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState2D.h"
#include "world/ScriptFields.h"

namespace {

// Most sprite columns (or rows) one layer draws in one pass. The strips reach six screen
// widths to each side, so a sprite narrower than a few pixels would otherwise make a frame
// draw tens of thousands of copies.
constexpr int kMaxTiles = 4096;

// fmod that leaves the value at 0 where the modulus is 0 (an unknown sprite has size 0),
// instead of turning every later position into NaN.
double wrap(double value, double modulus) {
  return modulus == 0 ? 0 : std::fmod(value, modulus);
}

// Keeps the sign of value, so frac(-3.25) is -0.25 and trunc(v) + frac(v) gives back v; the strips
// use this to split a tile position into a whole start and a sub-unit translation.
float frac(float value) {
  return value - std::trunc(value);
}

// Sign applied to a theme sprite's x offset (and, in drawForegroundNative, its x scale and angle)
// to flip it about the layer's origin.
float mirrorOf(const GameRenderer::ThemeSpriteData& sprite) {
  return sprite.mirrored ? -1.0f : 1.0f;
}

// A divisor that data can make 0 (or NaN): the draw that needs it is skipped.
bool usable(float divisor) {
  return divisor != 0 && std::isfinite(divisor);
}

}  // namespace

// Every theme-layer draw goes through here and is counted in m_themeSpriteDraws; the default
// anchor is used throughout.
void GameRenderer::drawThemeSprite(const lang::String& name, float x, float y) {
  ++m_themeSpriteDraws;
  m_resources->drawSprite(name, x, y, game::Anchor());
}

// Packs the sky colour into the background colour, then sets the translation to minus the camera's
// top-left corner and clears rotation before the layers are drawn.
void GameRenderer::drawBackground() {
  m_backgroundColor = int(packOpaqueRgb(m_skyColor[0], m_skyColor[1], m_skyColor[2]));
  gr::RenderState2D& state = m_context->getRenderState2D();
  state.translation = math::float2(-m_topLeftX, -m_topLeftY);
  setRotation2D(state, 0);
  for (ThemeLayerData& layer : m_backgroundLayers)
    drawThemeLayer(layer, true);
}

void GameRenderer::drawForeground() {
  for (ThemeLayerData& layer : m_foregroundLayers)
    drawThemeLayer(layer, false);
}

// Reads x and y from the scripts' "screen" table; without that table both are 0, which the
// full-screen layers then treat as an unmoved screen.
math::float2 GameRenderer::screenPosition() const {
  if (scriptfields::typeOf(m_scripts, "screen") != LUA_TTABLE)
    return math::float2(0, 0);
  lua::LuaTable screen = m_scripts.getTable("screen");
  return math::float2(screen.getNumber("x"), screen.getNumber("y"));
}

void GameRenderer::drawThemeLayer(ThemeLayerData& layer, bool background) {
  const float S = layer.scale;
  const float P = layer.parallax;
  const float ws = m_worldScale;
  // A background layer without a sprite still gets a 1024 by 1024 tile, so it takes the tiled path
  // and only its theme sprites are drawn; a foreground layer keeps its real size.
  const bool empty = background && layer.noSprite;
  const float W = empty ? 1024.0f : float(layer.spriteWidth);
  const float H = empty ? 1024.0f : float(layer.spriteHeight);
  const float sw = float(m_context->width());
  const float sh = float(m_context->height());
  const float camX = m_topLeftX;
  const float camY = m_topLeftY;
  // Checked before scrollOffset changes, so a layer with an unusable scale, parallax or world
  // scale neither draws nor advances its scroll.
  if (!usable(S) || !usable(P) || !usable(ws))
    return;

  // scrollOffset grows by scrollSpeed on each call and is wrapped to one tile period in camera
  // units, W*S/P. Adding that period to A adds exactly W*S to (camX + A)*P, which the wrap below
  // removes, so the picture is unchanged while the offset stays small: W=512, S=1, P=0.5 gives a
  // period of 1024, and 1030 becomes 6.
  layer.scrollOffset += layer.scrollSpeed;
  if (layer.scrollOffset != 0)
    layer.scrollOffset = float(wrap(layer.scrollOffset, W * S / P));
  const float A = layer.scrollOffset;
  // Scroll within one scaled tile. For camX=300, A=0, P=0.5, W=512, S=1 this is 150; fmod keeps
  // the sign, so it lies between -W*S and W*S.
  const float scrollX = float(wrap(double(camX + A) * P, double(W * S)));
  const float scrollY = float(wrap(double(camY + A) * P, double(H * S))) - camY;

  const math::float2 screen = screenPosition();
  // Right end of the strip in layer units: the screen width divided by both scales, pushed on by
  // the sprite's pivot.
  const float screenRight = float(layer.spritePivotX) + sw / S / ws;
  // Left edge of the first tile, one whole tile left of the scroll position: with the numbers
  // above, -(512 + 150) / 1 = -662.
  const float firstTileX = -(W * S + scrollX) / S;
  // The first background layer drawn records the screen position and world scale once; zoomChange
  // and the full-screen offsets are measured from these values on every later call.
  if (background && !m_startingCamera) {
    m_startingScreen = screen;
    m_startingWorldScale = ws;
    m_startingCamera = true;
  }
  const float zoomChange = ws - m_startingWorldScale;
  const ThemeFrame frame{S,    P,           W,          H,       sw,      sh,         camX,
                         camY, screenRight, firstTileX, scrollX, scrollY, zoomChange, screen};

  if (layer.bgLayer) {
    if (background)
      drawFullScreenBackground(layer, frame);
    else
      drawFullScreenForeground(layer, frame);
  } else {
    drawThemeStrip(layer, frame, background);
  }
}

void GameRenderer::drawThemeStrip(const ThemeLayerData& layer, const ThemeFrame& f,
                                  bool background) {
  gr::RenderState2D& state = m_context->getRenderState2D();
  setRotation2D(state, 0);
  // Extra zoom for strips: 1 while the world scale is unchanged or scaleSpeed is 0, growing by
  // scaleSpeed per unit of zoom change.
  const float Z = f.zoomChange * layer.scaleSpeed + 1;
  // Vertical offset used only by strips without vertical repetition: a fifth of the screen height
  // for the background, half a sprite height for the foreground.
  const float yOff = background ? 0.2f * f.sh : 0.5f * f.H;
  if (!usable(Z))
    return;
  if (layer.verticalRepetition) {
    // Vertically repeated strips follow the world scale and scrollY; the others scale by S*Z and
    // ignore the camera's y.
    state.scale = math::float2(m_worldScale * f.S, m_worldScale * f.S);
    // The loop below starts at trunc(firstTileX), so the fractional part is moved into the
    // translation: -662.4 starts the tiles at -662 with -0.4 here.
    state.translation = math::float2(frac(f.firstTileX) + layer.posX + layer.offsetX * f.sw,
                                     layer.offsetY * f.sh + f.scrollY / f.S + layer.posY);
  } else {
    state.scale = math::float2(f.S * Z, f.S * Z);
    state.translation = math::float2(frac(f.firstTileX) + layer.posX + layer.offsetX * f.sw,
                                     (layer.offsetY * f.sh + layer.posY + yOff) / Z);
  }

  const float p = m_world.physicsScale();
  // Taken when the sprite size is 0 or less; a background layer marked noSprite never arrives
  // here, as it was given 1024 above.
  if (f.W <= 0 || f.H <= 0) {
    // No layer sprite: only the theme sprites are swept across.
    const float step = background ? f.sw : 512.0f;
    // Background sweeps start six screen widths to the left and step one screen width; foreground
    // sweeps step 512 units.
    float x =
        background ? -(f.S * f.sw + f.scrollX) / f.S - 6 * f.sw : -(512 * f.S + f.scrollX) / f.S;
    const float end =
        background ? f.screenRight - layer.posX + 6 * f.sw : f.screenRight - layer.posX + 512;
    // usable(step) stops the sweep at once when the screen width is 0, which would leave x where
    // it is.
    for (int tiles = 0; x < end && tiles < kMaxTiles && usable(step); x += step, ++tiles) {
      for (const ThemeSpriteData& sprite : layer.sprites)
        drawThemeSprite(sprite.spriteName, sprite.x * mirrorOf(sprite) * p + x, sprite.y * p);
    }
    return;
  }

  // The tiled background starts six screen widths left of the first tile and ends six past the
  // screen's right end; foreground tiles run one tile past it.
  float x = background ? std::trunc(f.firstTileX) - 6 * f.sw : std::trunc(f.firstTileX);
  const float end =
      background ? 6 * f.sw + f.screenRight - layer.posX : f.screenRight - layer.posX + f.W;
  for (int tiles = 0; x < end && tiles < kMaxTiles; x += f.W, ++tiles) {
    if (layer.verticalRepetition) {
      // Vertically repeated background layers without a sprite draw nothing in their columns.
      if (!background || !layer.noSprite)
        drawLayerColumn(layer, f, x, background);
    } else if (background) {
      drawBackgroundColumn(layer, f, x, Z, yOff);
    } else {
      // Horizontal foreground tiles draw the layer sprite at y 0, then its theme sprites offset by
      // the physics scale.
      drawThemeSprite(layer.sprite, x, 0);
      for (const ThemeSpriteData& sprite : layer.sprites)
        drawThemeSprite(sprite.spriteName, sprite.x * mirrorOf(sprite) * p + x, sprite.y * p);
    }
  }
}

// Stacks copies upward: y runs from -H, drawn at -y, until it reaches -camY - posY. For H=256,
// camY=-1000, posY=0 the end is 1000 and copies land at 256, 0, -256, -512 and -768; the
// background starts six screen heights lower.
void GameRenderer::drawLayerColumn(const ThemeLayerData& layer, const ThemeFrame& f, float x,
                                   bool background) {
  float y = background ? -f.H - 6 * f.sh : -f.H;
  const float end = -f.camY - layer.posY;
  for (int tiles = 0; y < end && tiles < kMaxTiles; y += f.H, ++tiles)
    drawThemeSprite(layer.sprite, x, -y);
}

void GameRenderer::drawBackgroundColumn(const ThemeLayerData& layer, const ThemeFrame& f, float x,
                                        float Z, float yOff) {
  gr::RenderState2D& state = m_context->getRenderState2D();
  // Screens narrower than 800 pixels shrink the layer in proportion: sw=400 with S=1 gives 0.5.
  const float k = f.sw >= 800 ? f.S : f.sw * f.S / 800;
  state.scale = math::float2(k * Z, k * Z);
  state.translation = math::float2(layer.offsetX * f.sw + layer.posX + frac(x),
                                   (layer.offsetY * f.sh + layer.posY + yOff) / Z);
  if (!layer.noSprite)
    drawThemeSprite(layer.sprite, x, 0);
  if (layer.sprites.size() == 0)
    return;

  // Theme sprites use their own factor, which below 800 pixels divides by 1024 instead: sw=512,
  // Z=1, S=1 gives 0.5 for them while the layer sprite gets 0.64.
  const float m = (f.sw >= 800 ? Z : f.sw * Z / 1024) * f.S;
  const float p = m_world.physicsScale();
  for (const ThemeSpriteData& sprite : layer.sprites) {
    const float scaleX = sprite.xScale * m;
    const float scaleY = sprite.yScale * m;
    if (!usable(scaleX) || !usable(scaleY))
      continue;
    state.scale = math::float2(scaleX, scaleY);
    // The translation and the sprite's offsets are divided by that sprite's own scale, so each
    // sprite is placed in its own scaled units.
    state.translation = math::float2(layer.offsetX * f.sw / scaleX + layer.posX + frac(x),
                                     (layer.offsetY * f.sh + layer.posY + yOff) / scaleY);
    drawThemeSprite(sprite.spriteName, (sprite.x * mirrorOf(sprite) * p + x) / scaleX,
                    sprite.y * p / scaleY);
  }
}

void GameRenderer::drawFullScreenBackground(const ThemeLayerData& layer, const ThemeFrame& f) {
  gr::RenderState2D& state = m_context->getRenderState2D();
  setRotation2D(state, 0);
  // Zoom change and scaleSpeed are added to the scale here rather than multiplied.
  const float q = f.zoomChange + layer.scaleSpeed;
  const float r = q + f.S;
  if (!usable(r) || !usable(f.W) || !usable(f.H))
    return;
  // Stretches the sprite so one copy fills the screen, scaled by S and widened by q on each axis.
  state.scale = math::float2(f.sw / f.W * f.S + q, f.sh / f.H * f.S + q);
  // Half of the sprite size less the parallax share of how far "screen" has moved since the first
  // background pass: W=1024, a move of 100 and P=0.5 give (1024 - 50) / 2 = 487.
  const float ox = (f.W - (f.screen.x - m_startingScreen.x) * f.P) * 0.5f;
  const float oy = (f.H - (f.screen.y - m_startingScreen.y) * f.P) * 0.5f;
  state.translation = math::float2(ox / r, oy / r);
  drawThemeSprite(layer.sprite, 0, 0);

  const float p = m_world.physicsScale();
  for (const ThemeSpriteData& sprite : layer.sprites) {
    const float scaleX = sprite.xScale + r;
    const float scaleY = sprite.yScale + r;
    if (!usable(scaleX) || !usable(scaleY))
      continue;
    // A theme sprite turns about its own pivot when it has a sprite reference, otherwise about the
    // origin; the rotation it sets stays until the next pass clears it.
    state.pivot = sprite.spriteRef ? math::float2(float(sprite.spriteRef->getPivotX()),
                                                  float(sprite.spriteRef->getPivotY()))
                                   : math::float2(0, 0);
    setRotation2D(state, sprite.angle);
    state.scale = math::float2(scaleX, scaleY);
    state.translation = math::float2(ox / scaleX, oy / scaleY);
    drawThemeSprite(sprite.spriteName, sprite.x * mirrorOf(sprite) * p, sprite.y * p);
  }
}

void GameRenderer::drawFullScreenForeground(const ThemeLayerData& layer, const ThemeFrame& f) {
  gr::RenderState2D& state = m_context->getRenderState2D();
  setRotation2D(state, 0);
  // Foreground pictures get a fixed 0.25 on top of S and the zoom change, with no stretch to the
  // screen size.
  const float r = f.S + f.zoomChange + 0.25f;
  if (!usable(r))
    return;
  state.scale = math::float2(r, r);
  state.translation = math::float2((f.W - (f.screen.x - m_startingScreen.x) * f.P) * 0.5f / r,
                                   (f.H - (f.screen.y - m_startingScreen.y) * f.P) * 0.5f / r);
  drawThemeSprite(layer.sprite, 0, 0);
  const float p = m_world.physicsScale();
  for (const ThemeSpriteData& sprite : layer.sprites)
    drawThemeSprite(sprite.spriteName, sprite.x * mirrorOf(sprite) * p, sprite.y * p);
}

void GameRenderer::drawForegroundNative() {
  const float ws = m_worldScale;
  const float camX = m_topLeftX;
  const float camY = m_topLeftY;
  const float sw = float(m_context->width());
  const float sh = float(m_context->height());
  float g = 0;
  if (m_foregroundLayers.size() > 0) {
    const ThemeLayerData& first = m_foregroundLayers[0];
    // Ground line: the part of the first foreground sprite below its pivot, scaled. Height 200,
    // pivot 50 and scale 2 give 300; with camY=100 and ws=1 the ground fill starts at y 200.
    g = float(first.spriteHeight - first.spritePivotY) * first.scale;
  }
  // Fills from the ground line to one pixel below the bottom of the screen across the full width.
  drawRect(m_groundColor[0] / 255, m_groundColor[1] / 255, m_groundColor[2] / 255, 1, 0,
           std::trunc((g - camY) * ws), sw, sh + 1, false);

  gr::RenderState2D& state = m_context->getRenderState2D();
  const float p = m_world.physicsScale();
  for (ThemeLayerData& layer : m_foregroundLayers) {
    const float S = layer.scale;
    const float P = layer.parallax;
    const float W = float(layer.spriteWidth);
    if (!usable(S) || !usable(P) || !usable(ws))
      continue;
    state.scale = math::float2(ws * S, ws * S);
    // Advances and wraps scrollOffset with the same period and rules as drawThemeLayer.
    layer.scrollOffset += layer.scrollSpeed;
    if (layer.scrollOffset != 0)
      layer.scrollOffset = float(wrap(double(layer.scrollOffset), double(S * W / P)));
    const float A = layer.scrollOffset;
    const float scrollX = float(wrap(double(camX + A) * P, double(S * W)));
    const float firstTileX = -(S * W + scrollX) / S;
    float x = std::trunc(firstTileX);
    // Tiles start at whole positions; the sub-unit remainder and the camera's y go into the
    // translation.
    state.translation = math::float2(firstTileX - x, -camY / S);
    const float screenRight = float(layer.spritePivotX) + sw / S / ws;
    // A sprite of width 0 would never move x on.
    for (int tiles = 0; W > 0 && x < screenRight && tiles < kMaxTiles; ++tiles) {
      drawThemeSprite(layer.sprite, x, 0);
      // Each next tile is truncated again, so every tile is drawn at a whole position.
      x = std::trunc(x + W);
    }

    for (const ThemeSpriteData& sprite : layer.sprites) {
      const float mir = mirrorOf(sprite);
      if (!usable(sprite.xScale) || !usable(sprite.yScale))
        continue;
      // A mirrored sprite gets a negative x scale; mir also multiplies the translation, so the
      // camera offset, reduced by parallax, still moves it the same way on screen.
      state.scale = math::float2(mir * ws * sprite.xScale, ws * sprite.yScale);
      state.translation = math::float2(-camX * mir * P / sprite.xScale, -camY / sprite.yScale);
      state.pivot = math::float2(float(m_resources->getSpritePivotX(sprite.spriteName)),
                                 float(m_resources->getSpritePivotY(sprite.spriteName)));
      setRotation2D(state, sprite.angle * mir);
      drawThemeSprite(sprite.spriteName, mir * sprite.x * p / sprite.xScale,
                      sprite.y * p / sprite.yScale);
    }
  }
}
