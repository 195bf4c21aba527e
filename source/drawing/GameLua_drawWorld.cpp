// Drawing the game world: every visible object by depth bucket with its sprite or
// composite sprite, compound parts and decorations, the shot trails in front of the first
// quib, then the aiming stream; and the view transforms the theme layers use.
//
// Everything draws through the context's one 2D render state: a position p lands at
// (p + translation) x scale, rotated about the pivot. Each draw below picks translation
// and scale so that a point given in world units lands at (world - camera) x world scale
// on the screen, whatever the object's own scale.

#include <cmath>

#include "drawing/AimStream.h"
#include "drawing/GameDrawing.h"
#include "drawing/MaskedImage.h"
#include "drawing/Particles.h"
#include "framework/App.h"
#include "framework/OSInterface.h"
#include "game/Anchor.h"
#include "game/CompoSprite.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "math/float2.h"
#include "scripting/GameLua.h"
#include "scripting/GameLuaRecords.h"

// Physics positions are multiplied by this before the per-object scale division. For example,
// physics x 3 becomes world x 60.
const float GameLua::WORLD_PER_PHYSICS = 20.0f;

namespace {

// Depth buckets drawn by the world pass, 0 .. DEPTH_COUNT - 1.
const int DEPTH_COUNT = 170;
const float TWO_PI = 6.28318530717958647692f;

// A scale an origin is divided by: zero would send infinities to the batcher, so the
// draw is skipped instead.
bool usableScale(float x, float y) {
  return x != 0 && y != 0;
}

}  // namespace

// The script's draw runs first, so the resizer lands on top of whatever the script drew.
void GameLua::draw() {
  callScript("draw");
  drawWindowResizer();
}

// Takes a depth but draws nothing.
void GameLua::drawLayer(float) {}

void GameLua::drawGame() {
  gr::RenderState2D& state = m_context->getRenderState2D();
  bool trailDrawn = false;
  // Depths without a bucket are skipped. Buckets at DEPTH_COUNT or above are never drawn.
  for (int depth = 0; depth < DEPTH_COUNT; ++depth) {
    if (!depthBuckets().containsKey(depth)) {
      continue;
    }
    const lang::Array<lang::String>& bucket = depthBuckets().get(depth);
    bool masked = false;
    for (int i = 0; i < bucket.size(); ++i) {
      // This is reset for each object, because the previous object leaves its own object-scaled
      // translation and scale in the shared state.
      state.translation = math::float2(-m_topLeftX, -m_topLeftY);
      state.scale = math::float2(m_worldScale, m_worldScale);
      RenderObjectData* object = findObject(bucket[i]);
      // Buckets and the object table change together; a stale name draws nothing.
      if (!object || object->killingVolume || !object->visible) {
        continue;
      }
      // The trails are drawn once per frame, immediately before the first quib or launched object,
      // with rotation zeroed. If no such object is visible, no trail is drawn. The object's own
      // rotation is set after this.
      if (!trailDrawn && (object->isQuib || object->launched)) {
        setRotation2D(state, 0);
        drawTrajectories();
        trailDrawn = true;
      }
      // Compound objects draw only their parts. The continue also skips their decorations.
      if (object->isCompound) {
        drawCompoundParts(*object);
        continue;
      }
      // A composite's pivot ignores the object's pivot offset. A missing sprite or composite gives
      // a pivot of (0, 0).
      if (object->useCompoSprite) {
        state.pivot = object->compoSprite ? math::float2(float(object->compoSprite->getPivotX()),
                                                         float(object->compoSprite->getPivotY()))
                                          : math::float2(0, 0);
      } else {
        const math::float2 spritePivot = object->sprite
                                             ? math::float2(float(object->sprite->getPivotX()),
                                                            float(object->sprite->getPivotY()))
                                             : math::float2(0, 0);
        // A plain sprite's pivot is shifted by the script-set pivot offset.
        state.pivot = spritePivot + math::float2(object->pivotOffsetX, object->pivotOffsetY);
      }
      // Rotation is the object's angle plus the script-set sprite rotation.
      // drawCompoOrNormalSprite may replace it for flipped or fixed-angle objects.
      setRotation2D(state, object->angle + object->spriteRotation);
      if (object->textureImage && !object->useCompoSprite) {
        // The sprite only masks the texture: the texture's batch draws the bucket's
        // textured objects after its sprites.
        if (usableScale(object->xScale, object->yScale)) {
          // Dividing both the camera and the position by the object's scale cancels that scale.
          // For example, with xScale 2, world scale 1, object at world x 100 and camera at 40:
          // (100/2 - 40/2) x 2 = 60, which is 100 - 40.
          state.scale = math::float2(object->xScale * m_worldScale, object->yScale * m_worldScale);
          state.translation =
              math::float2(-m_topLeftX / object->xScale, -m_topLeftY / object->yScale);
          maskedImageFor(object->textureName)
              ->add(object->x * WORLD_PER_PHYSICS / object->xScale,
                    object->y * WORLD_PER_PHYSICS / object->yScale, object->textureImage,
                    object->sprite, object->xScale, object->yScale);
          // Marks the bucket so that the batches are flushed once, after the bucket's last object,
          // rather than per object.
          masked = true;
        }
      } else {
        drawCompoOrNormalSprite(*object, false);
      }
      drawDecorations(*object);
    }
    // Restores the plain world scale before the batches render.
    state.scale = math::float2(m_worldScale, m_worldScale);
    if (masked) {
      // Each batch in the table is rendered, whichever textures this bucket actually used.
      for (auto it = m_maskedImages.getIterator(); it; ++it) {
        it.value()->render();
      }
    }
  }
  // The aiming stream, then the in-game particles, go over every depth bucket.
  drawSimulationTrajectory();
  if (m_inGameParticlesEnabled && m_particles) {
    m_particles->draw(m_context, true);
  }
}

void GameLua::drawCompoundParts(const RenderObjectData& object) {
  gr::RenderState2D& state = m_context->getRenderState2D();
  // If either scale is zero, no part is drawn.
  if (!usableScale(object.xScale, object.yScale)) {
    return;
  }
  // The parts' offsets turn with the body as it is now, not with the drawn pose.
  const float bodyAngle = object.body ? object.body->GetAngle() : object.angle;
  const float c = std::cos(bodyAngle);
  const float s = std::sin(bodyAngle);
  const int parts = object.partOffsets.size();
  for (int i = 0; i < parts; ++i) {
    // A missing part angle counts as 0. A part with neither a sprite nor a composite is skipped
    // without drawing.
    const float partAngle = i < object.partAngles.size() ? object.partAngles[i] : 0.0f;
    setRotation2D(state, partAngle + object.angle);
    const b2Vec2& offset = object.partOffsets[i];
    // Rotates the offset by the body angle and adds the object's position. For example, offset (1,
    // 0) at angle pi/2 on an object at (5, 5) gives (5, 6).
    const float x = c * offset.x - s * offset.y + object.x;
    const float y = s * offset.x + c * offset.y + object.y;
    // Set inside the loop because drawCompoEntries and the sprite draw work in this same shared
    // state.
    state.scale = math::float2(m_worldScale * object.xScale, m_worldScale * object.yScale);
    state.translation = math::float2(-m_topLeftX / object.xScale, -m_topLeftY / object.yScale);
    const float drawX = x * WORLD_PER_PHYSICS / object.xScale;
    const float drawY = y * WORLD_PER_PHYSICS / object.yScale;
    game::Sprite* sprite = i < object.partSprites.size() ? object.partSprites[i] : nullptr;
    game::CompoSprite* compo =
        i < object.partCompoSprites.size() ? object.partCompoSprites[i] : nullptr;
    if (sprite) {
      state.pivot = math::float2(float(sprite->getPivotX()), float(sprite->getPivotY()));
      sprite->draw(m_context, drawX, drawY, game::Anchor());
    } else if (compo) {
      state.pivot = math::float2(float(compo->getPivotX()), float(compo->getPivotY()));
      drawCompoEntries(m_context, *compo, drawX, drawY);
    }
  }
}

void GameLua::drawDecorations(const RenderObjectData& object) {
  const GameDecorationData* decorations = object.decorations;
  // Only an object that owns its decorations draws them. An amount of zero or less draws nothing.
  if (!object.ownsDecorations || !decorations || decorations->amount <= 0) {
    return;
  }
  const float sx = decorations->scale * object.xScale;
  const float sy = decorations->scale * object.yScale;
  if (!usableScale(sx, sy)) {
    return;
  }
  gr::RenderState2D& state = m_context->getRenderState2D();
  const lang::String& name = decorations->spriteName;
  const math::float2 pivot(float(m_resources->getSpritePivotX(name)),
                           float(m_resources->getSpritePivotY(name)));
  // The increment is given in degrees. For example, 30 becomes about 0.5236 radians, so an amount
  // of 12 fans the copies through a full turn starting at the object's angle.
  const float increment = decorations->angleIncrement * TWO_PI / 360.0f;
  float a = object.angle;
  for (int i = 0; i < decorations->amount; ++i) {
    state.pivot = pivot;
    setRotation2D(state, a);
    state.translation = math::float2(-m_topLeftX / sx, -m_topLeftY / sy);
    state.scale = math::float2(m_worldScale * sx, m_worldScale * sy);
    m_resources->drawSprite(name, object.x * WORLD_PER_PHYSICS / sx,
                            object.y * WORLD_PER_PHYSICS / sy, game::Anchor());
    // Keeps a in [0, 2pi). fmod keeps the sign of its input, so a negative increment is wrapped
    // back up by the next lines.
    a = std::fmod(a + increment, TWO_PI);
    if (a < 0) {
      a += TWO_PI;
    }
  }
}

void GameLua::drawCompoOrNormalSprite(RenderObjectData& object, bool unitScale) {
  gr::RenderState2D& state = m_context->getRenderState2D();
  const float sx = unitScale ? 1.0f : object.xScale;
  const float sy = unitScale ? 1.0f : object.yScale;
  float f = 1;
  // Flipping mirrors the angle and makes f -1, which negates the x scale below. The rotation set
  // here replaces the one the world pass set.
  if (object.flipped) {
    setRotation2D(state, -object.angle);
    f = -1;
  }
  // A fixed sprite angle overrides both the flip rotation and the world pass's rotation.
  if (object.fixedSpriteAngle) {
    setRotation2D(state, object.initialAngle);
  }
  // A zero scale returns here, but the rotation changes above have already reached the shared
  // state.
  if (!usableScale(sx, sy)) {
    return;
  }
  state.scale = math::float2(f * m_worldScale * sx, m_worldScale * sy);
  // f appears in both the position and the scale, so f x f = 1 cancels. The point lands at (world
  // + pivotOffset - camera) x world scale either way, and only the sprite image is mirrored.
  state.translation = math::float2((object.pivotOffsetX - m_topLeftX) * f / sx,
                                   (object.pivotOffsetY - m_topLeftY) / sy);
  if (object.useCompoSprite) {
    if (object.compoSprite) {
      drawCompoEntries(m_context, *object.compoSprite, object.x * f * WORLD_PER_PHYSICS / sx,
                       object.y * WORLD_PER_PHYSICS / sy);
    }
  } else if (object.sprite) {
    object.sprite->draw(m_context, f * object.x * WORLD_PER_PHYSICS / sx,
                        object.y * WORLD_PER_PHYSICS / sy, game::Anchor());
  }
}

// Drawn in the camera translation, world scale and zero rotation that drawGame sets just before
// the call. The pivot is left as the previous object set it.
void GameLua::drawTrajectories() {
  for (const TrajectoryData& trail : trails()) {
    for (const math::float2& point : trail.points) {
      m_resources->drawSprite(trail.normalSprite, point.x, point.y, game::Anchor());
    }
    // The puff uses the special sprite, while the points use the normal one.
    if (trail.hasPuff) {
      m_resources->drawSprite(trail.specialSprite, trail.puff.x, trail.puff.y, game::Anchor());
    }
  }
}

void GameLua::drawSimulationTrajectory() {
  // The aiming-aid setting reaches the stream only on frames when it is ready.
  if (m_aimStream && m_aimStream->isStreamReady()) {
    m_aimStream->draw();
    m_aimStream->setSpawningEnabled(m_aimingAid);
  }
}

void GameLua::drawWindowResizer() {
  framework::OSInterface* os = m_app ? m_app->getOSInterface() : nullptr;
  // Full screen hides the resizer. With no app or OS interface, it is drawn.
  if (os && os->isFullscreen()) {
    return;
  }
  // Anchored at the context's width and height, its bottom-right corner, with a default anchor.
  m_resources->drawSprite("MAC_BTN_RESIZER", float(m_context->width()), float(m_context->height()),
                          game::Anchor());
}

math::float2 GameLua::worldToScreenTransform(float x, float y) const {
  // Computes (x - camera) x world scale. For example, x 150, camera 100 and scale 2 give 100.
  return math::float2((x - m_topLeftX) * m_worldScale, (y - m_topLeftY) * m_worldScale);
}

math::float2 GameLua::physicsToWorldTransform(float x, float y) const {
  return math::float2(x * physicsScale(), y * physicsScale());
}

// Converts physics to world units, then world to screen.
math::float2 GameLua::physicsToScreenTransform(float x, float y) const {
  const math::float2 world = physicsToWorldTransform(x, y);
  return worldToScreenTransform(world.x, world.y);
}

bool GameLua::isObjectInsideScreen(float x, float y, float w, float h) const {
  const math::float2 screen = physicsToScreenTransform(x, y);
  // w and h go to the screen test as given, without the world scale applied.
  return isScreenBoxOnScreen(screen.x, screen.y, w, h);
}
