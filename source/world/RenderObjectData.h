#pragma once

// The record of one named object of the game world: the user data of its body and
// fixtures. The physics world's object table owns it. It starts with every field zero (as
// declared below); the shape creators and the compound builder then give it the defaults
// of a live object (see PhysicsWorld::initObjectRecord).

#include <box2d/box2d.h>

#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

namespace game {
class Sprite;
class CompoSprite;
}  // namespace game
namespace gr {
class Image;
}

// Decoration copies drawn fanned around an object ("setDecorationObjects"); owned by the
// object record when its ownsDecorations is set.
struct GameDecorationData {
  lang::String spriteName;   // the sprite drawn for every copy
  float angleIncrement = 0;  // degrees between consecutive copies
  int amount = 0;            // number of copies
  float scale = 0;           // scale of the copies relative to the object's scale
};

struct RenderObjectData {
  // A body pose after one physics step.
  struct StepState {
    float x = 0;
    float y = 0;
    float angle = 0;
  };

  lang::String name;                         // key in the object table and in objects.world
  lua::LuaTable worldEntry;                  // objects.world[name]
  b2Body* body = nullptr;                    // not owned; null after removal
  lang::String spriteName;                   // sprite or composite-sprite name
  game::Sprite* sprite = nullptr;            // not owned
  game::CompoSprite* compoSprite = nullptr;  // not owned
  gr::Image* textureImage = nullptr;         // not owned; drawn masked by the sprite
  lang::String textureName;                  // sprite sheet of textureImage
  StepState stepStates[2];                   // pose after each of the last two steps
  float radius = 0;                          // circles: the radius; -1 otherwise
  float width = 0;
  float height = 0;
  float x = 0;  // drawn (interpolated) pose
  float y = 0;
  float angle = 0;
  float initialAngle = 0;  // first angle given by setRotation, or a compound's angle
  bool hasInitialAngle = false;
  bool visible = false;
  float spriteRotation = 0;
  float pivotOffsetX = 0;
  float pivotOffsetY = 0;
  float xScale = 0;  // drawn scale
  float yScale = 0;
  float baseXScale = 0;  // the scale a wobble oscillates around
  float baseYScale = 0;
  bool isCompound = false;
  bool useCompoSprite = false;    // draw compoSprite rather than sprite
  bool flipped = false;           // drawn mirrored
  bool facesMovement = false;     // flipped follows the horizontal velocity
  bool fixedSpriteAngle = false;  // drawn at initialAngle
  bool noWobble = false;          // a quib-on-quib impact starts no wobble here
  bool ignoredByMotionCheck = false;
  bool noImmovableCollision = false;
  bool collisionEnabled = false;
  bool isQuib = false;
  bool rolls = false;     // makes rolling sounds
  bool launched = false;  // kept in the launched-objects table
  bool removeOnKillingVolumeExit = false;
  bool animated = false;            // the script selects its animation every frame
  int material = 0;                 // 0 none, 1 wood, 2 rock, 3 light, 4 propeller, 5 immovable
  bool hasPendingVelocity = false;  // pendingVelocity is applied after the next step
  float pendingVelocityX = 0;
  float pendingVelocityY = 0;
  float zOrder = 0;  // drawing depth; truncated, it selects the depth bucket
  bool wasAwake = false;
  bool removalPending = false;  // removalTimer is counting down
  float removalTimer = 0;
  bool wobbling = false;
  float wobbleTime = 0;
  float wobbleAmplitude = 0;
  float wobbleStartAmplitude = 0;
  float wobbleFrequency = 0;
  float wobbleDamping = 0;
  lang::Array<RenderObjectData*> gravitySensors;  // not owned
  GameDecorationData* decorations = nullptr;      // owned when ownsDecorations is set
  bool ownsDecorations = false;
  int sensorType = 0;   // -1 none; 2, 3, 4 the sensor kinds
  int gravityMask = 0;  // gravity categories a sensor acts on; negative: all
  int sensorMode = 0;   // 1: the gravity multiplier is not applied to quibs
  float minForce = 0;
  float maxForce = 0;
  float sensorRadius = 0;                            // radial field radius; -1: directional field
  float sensorSize = 0;                              // directional field size
  float forceAngle = 0;                              // directional field angle, radians
  int gravityCategory = 0;                           // negative: affected by every field
  float timer = 0;                                   // quib timer; runs while not negative
  lang::Array<game::Sprite*> partSprites;            // compound parts, not owned
  lang::Array<game::CompoSprite*> partCompoSprites;  // compound parts, not owned
  lang::Array<b2Vec2> partOffsets;
  lang::Array<float> partAngles;
  lang::Array<lang::String> partDefinitions;
  bool killingVolume = false;   // not drawn; leaving it triggers the killing rules
  bool recordVelocity = false;  // velocity and angle go to the script table each update
  bool revertGravity = false;   // gravity fields push instead of pull

  // The copy copies every field; the pointers as they are. Destruction releases the
  // strings, the table reference and the arrays only: whoever destroys a record frees its
  // decorations first (see PhysicsWorld::destroyObjectRecord).
};
