#pragma once

// The game's drawing: the view the scripts set (camera, world scale, level limits, the
// background colour), the world pass over the depth buckets with the shot trails and the
// aiming stream, the theme's layers and sprites, interface text and framed boxes, masked
// and textured images, gravity-field visuals, the particle effects and the scripts' 2D
// primitives. It is given the context it draws into, the resources whose sprites and fonts
// it draws, the scripts' table (read for "screen" and "particleTable"), the block table
// (themes, decorations, gravity-field definitions) and the physics world, which it only
// reads. The game object owns one and registers the drawing's script functions on it.

#include <memory>

#include "drawing/GameView.h"
#include "drawing/ThemeRecords.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lua/LuaTable.h"
#include "math/float2.h"
#include "world/PhysicsWorld.h"

namespace game {
class Resources;
}
namespace gr {
class Context;
}
namespace lua {
class LuaState;
}

class AimStream;
class Compositor;
class MaskedImage;
class Particles;

class GameRenderer {
 public:
  using RenderObjectData = ::RenderObjectData;
  using ThemeLayerData = GameThemeLayerData;
  using ThemeSpriteData = GameThemeSpriteData;

  // World units per physics unit at which the world pass places objects.
  static const float WORLD_PER_PHYSICS;
  // The most decoration copies one object draws: one a degree round a full turn, far
  // above the handful a block fans out; a block's amount beyond it is cut to it.
  static constexpr int MAX_DECORATIONS = 360;

  // Publishes the particle system as the Lua global "particles". None of the arguments is
  // owned; all must outlive the renderer.
  GameRenderer(gr::Context* context, game::Resources* resources, const lua::LuaTable& scripts,
               const lua::LuaTable& blockTable, const PhysicsWorld& world);
  ~GameRenderer();
  GameRenderer(const GameRenderer&) = delete;
  GameRenderer& operator=(const GameRenderer&) = delete;

  // --- The view and render settings (GameRenderer_view.cpp)
  // The camera, world scale and physics scale as they are now.
  GameView view() const;
  // The context's size in pixels.
  math::float2 screenSize() const;
  void setTopLeft(float x, float y);
  math::float2 getTopLeft() const { return math::float2(m_topLeftX, m_topLeftY); }
  void setWorldScale(float scale) { m_worldScale = scale; }
  float getWorldScale() const { return m_worldScale; }
  math::float2 worldToScreenTransform(float x, float y) const;
  math::float2 physicsToWorldTransform(float x, float y) const;
  math::float2 physicsToScreenTransform(float x, float y) const;
  // Whether the box of half-size w x h about the physics position (x, y) overlaps the
  // screen enlarged by a tenth on each side; w or h 0 takes the screen's size.
  bool isObjectInsideScreen(float x, float y, float w, float h) const;
  void setBGColor(float r, float g, float b);
  // 0x00RRGGBB, the colour each frame is cleared to.
  int getBGColor() const { return m_backgroundColor; }
  void enableAimingAid(bool enabled);
  bool isAimingAidEnabled() const { return m_aimingAid; }
  // Editing also forgets the particle types, which the editor changes as it goes.
  void setEditing(bool editing);
  bool isEditing() const { return m_editing; }
  void setLevelLimits(float minX, float minY, float maxX, float maxY);
  // Minimum x, minimum y, maximum x, maximum y, in physics units.
  void getLevelLimits(int* limits) const;
  // False makes the next background pass capture the view again.
  void setStartingCameraValue(bool value);
  bool getStartingCameraValue() const { return m_startingCamera; }
  void setAlpha(float alpha);

  // --- The scripts' 2D primitives (GameRenderer_view.cpp)
  void drawRect(float r, float g, float b, float a, float x0, float y0, float x1, float y1,
                bool keepState);
  void drawTexturedRect(const lang::String& spriteName, float x0, float y0, float x1, float y1,
                        bool flag);
  int setRenderState(lua::LuaState* state);
  void drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g, float b,
                  float a);
  void drawRectLines(float x0, float y0, float x1, float y1, float width, float r, float g, float b,
                     float a);
  void drawCompoSpriteLua(const lang::String& name, float x, float y);

  // --- One object's drawing settings, on the record the game object found by its name
  // (GameRenderer_view.cpp, GameRenderer_masked.cpp)
  void setSpriteRotation(RenderObjectData& object, float angle);
  void setDecorationObjects(RenderObjectData& object, const lang::String& name);
  void setPivotOffset(RenderObjectData& object, float x, float y);
  void setScale(RenderObjectData& object, float sx, float sy);
  void setSprite(RenderObjectData& object, const lang::String& spriteName);
  void setTexture(RenderObjectData& object, const lang::String& textureName);

  // --- The world pass (GameRenderer_world.cpp)
  void drawGame();
  void drawLayer(float depth);
  // The sprite "MAC_BTN_RESIZER" at the bottom-right corner, unless full screen.
  void drawWindowResizer(bool fullScreen);
  // One object's sprite or composite sprite under the rotation and pivot the world pass
  // set; unitScale takes the object's scale as 1.
  void drawCompoOrNormalSprite(const RenderObjectData& object, bool unitScale);
  // Both shot trails, in world units.
  void drawTrajectories();
  // The aiming stream, when it has a curve.
  void drawSimulationTrajectory();

  // --- Theme layers and theme sprites (GameRenderer_theme.cpp)
  void setTheme(const lang::String& name);
  void createThemeSprite(const lang::String&, const lang::String&, float, float, float, float,
                         float, float, float, bool, float, float);
  void removeThemeSprite(const lang::String&, float);
  void modifyThemeSprite(const lang::String&, float, float, float, float, float, float);
  void rotateThemeSprites(float);
  void setThemeSprite(const lang::String&, const lang::String&, float);
  // Moves the theme layers and their sprites by one frame.
  void moveLayerSprites(float dt);
  const lang::Array<ThemeLayerData>& backgroundLayers() const { return m_backgroundLayers; }
  const lang::Array<ThemeLayerData>& foregroundLayers() const { return m_foregroundLayers; }
  // Sprites the theme passes have asked to draw (visible or not), since construction.
  int themeSpriteDraws() const { return m_themeSpriteDraws; }

  // --- Drawing the theme layers (GameRenderer_drawTheme.cpp)
  void drawBackground();
  void drawForegroundNative();
  void drawForeground();

  // --- Interface text and framed boxes (GameRenderer_text.cpp)
  int drawUIText(lua::LuaState* state);
  void clipText(const lang::String& group, const lang::String& id, float width);
  int drawBox(lua::LuaState* state);
  // The table "clippedText" that clipText fills.
  const lua::LuaTable& clippedText() const { return m_clippedText; }

  // --- Particle effects, the aiming stream and the compositor (GameRenderer.cpp)
  void drawParticles();
  void drawMenuParticles();
  void updateMenuParticles(float dt);
  void setMenuParticlesScale(float scale);
  void clearParticles();
  void enableInGameParticles(bool enabled);
  bool areInGameParticlesEnabled() const { return m_inGameParticlesEnabled; }
  // One frame of the in-game particles.
  void updateInGameParticles(float dt);
  // One frame of the compositor's effects and the aiming stream.
  void updateEffects(float dt);
  Particles* getParticles() const { return m_particles.get(); }
  AimStream* getAimStream() const { return m_aimStream; }

  // --- Masked and textured images (GameRenderer_masked.cpp)
  void renderMaskedImage(const lang::String& sheetName, int x0, int y0, int x1, int y1, int x2,
                         int y2, int x3, int y3, float textureScale);
  void drawSelectedTexturizedObject(const lang::String& spriteName, const lang::String& textureName,
                                    float x, float y, float xScale, float yScale);
  // The masked-image batch of a texture (sprite sheet) name, made on first use.
  MaskedImage* maskedImageFor(const lang::String& textureName);
  // Forgets every batch (a level's objects are going).
  void clearMaskedImages();

  // --- Gravity-field visuals (GameRenderer_gravityVisuals.cpp)
  int renderGravityVisuals(lua::LuaState*);

 private:
  // Theme:
  ThemeLayerData readThemeLayer(const lua::LuaTable& table, bool background);
  // The layer a theme-sprite function names: background layers first, then foreground;
  // an index that names none raises a script error.
  ThemeLayerData& themeLayer(float index, const char* function);
  // The first sprite of the layer with this id, or null.
  static ThemeSpriteData* findThemeSprite(ThemeLayerData& layer, const lang::String& id);
  bool isLayerPointOnScreen(float x, float y, float w, float h) const;
  void moveBackgroundSprite(const ThemeLayerData& layer, ThemeSpriteData& sprite, float dt);
  void moveForegroundSprite(ThemeSpriteData& sprite, float dt);
  // What one theme layer's pass computes once and its steps share (see drawThemeLayer).
  struct ThemeFrame {
    float S, P, W, H;  // layer scale, parallax, sprite width and height
    float sw, sh;      // screen size
    float camX, camY;
    // The screen's right edge in layer units, counted from the sprite's pivot.
    float screenRight;
    // The x of the first tile: one scaled tile left of the scroll phase.
    float firstTileX;
    // The camera's position plus the layer's scroll, times the parallax, wrapped into one
    // scaled tile (y also less the camera's y): where the tiling starts.
    float scrollX, scrollY;
    // The world scale less the one at the level's start: how far the view zoomed.
    float zoomChange;
    math::float2 screen;  // the scripts' screen.x, screen.y
  };
  math::float2 screenPosition() const;
  void drawThemeSprite(const lang::String& name, float x, float y);
  void drawThemeLayer(ThemeLayerData& layer, bool background);
  void drawThemeStrip(const ThemeLayerData& layer, const ThemeFrame& frame, bool background);
  void drawLayerColumn(const ThemeLayerData& layer, const ThemeFrame& frame, float x,
                       bool background);
  void drawBackgroundColumn(const ThemeLayerData& layer, const ThemeFrame& frame, float x,
                            float zoom, float yOffset);
  void drawFullScreenBackground(const ThemeLayerData& layer, const ThemeFrame& frame);
  void drawFullScreenForeground(const ThemeLayerData& layer, const ThemeFrame& frame);
  void drawGravityRing(const lua::LuaTable& sensor, float screenX, float screenY, float zoom);
  void drawGravitySlices(const lua::LuaTable& sensor, float screenX, float screenY, float zoom);
  // World pass:
  void drawCompoundParts(const RenderObjectData& object);
  void drawDecorations(const RenderObjectData& object);

  gr::Context* m_context;
  game::Resources* m_resources;
  const lua::LuaTable& m_scripts;
  const lua::LuaTable& m_blockTable;
  const PhysicsWorld& m_world;

  float m_topLeftX = 0;
  float m_topLeftY = 0;
  float m_worldScale = 1;
  int m_backgroundColor = -1;
  bool m_aimingAid = false;
  bool m_editing = false;
  int m_levelMinX = 0;
  int m_levelMaxX = 0;
  int m_levelMinY = 0;
  int m_levelMaxY = 0;

  float m_skyColor[3] = {0, 0, 0};     // r, g, b in 0..255
  float m_groundColor[3] = {0, 0, 0};  // r, g, b in 0..255
  lang::Array<ThemeLayerData> m_backgroundLayers;
  lang::Array<ThemeLayerData> m_foregroundLayers;
  int m_themeSpriteDraws = 0;
  // The view captured by the first background pass after a level load.
  bool m_startingCamera = false;
  math::float2 m_startingScreen{0, 0};
  float m_startingWorldScale = 0;

  lua::LuaTable m_clippedText;
  lang::Hashtable<lang::String, lang::Ptr<MaskedImage>, lang::Hash<lang::String> > m_maskedImages;
  std::unique_ptr<Particles> m_particles;
  bool m_inGameParticlesEnabled = true;
  lang::Ptr<AimStream> m_aimStream;
  lang::Ptr<Compositor> m_compositor;
};
