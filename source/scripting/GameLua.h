#pragma once

// The game object: the one object the game's scripts drive. It is the main script's global
// table (every engine function a script calls is registered on it, as a method of its own
// or of a part it owns), the owner of the parts that do the work (the physics world, the
// game's files, the level loader, the renderer that draws the game), and the holder of the
// tables through which engine and scripts exchange state each frame.
//
// Its own methods are spread over a few files (GameLua_<area>.cpp): construction, the
// registrations, the frame, the script services and the drawing functions that name an
// object.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>

#include "drawing/GameRenderer.h"
#include "drawing/ThemeRecords.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "levels/GameFiles.h"
#include "levels/LevelLoader.h"
#include "lua/LuaObject.h"
#include "lua/LuaTable.h"
#include "math/float2.h"
#include "pf/LocalNotifications.h"
#include "pf/LocalNotificationsListener.h"
#include "pf/VideoPlayer.h"
#include "pf/VideoPlayerObserver.h"
#include "scripting/AppRequests.h"
#include "scripting/FrameInput.h"
#include "world/JointData.h"
#include "world/PhysicsWorld.h"
#include "world/TrajectoryData.h"

namespace framework {
class App;
}
namespace game {
class Resources;
}
namespace gr {
class Context;
}
namespace lua {
class LuaState;
class WebViewLuaInterface;
}  // namespace lua

class AimStream;
class GameRenderer;
// Other platforms' services, which this platform does not have (see GameLua below).
class GameCenter;
class iAdDelegate;
class Ads;

class GameLua : public lua::LuaObject,
                private pf::VideoPlayerObserver,
                private pf::LocalNotificationsListener {
 public:
  // Records of the world. An object record is defined in RenderObjectData.h; the others
  // are plain values kept in arrays of the physics world.
  using RenderObjectData = ::RenderObjectData;
  using jointData = GameJointData;
  using TrajectoryData = GameTrajectoryData;
  // The theme's records, kept by the drawing.
  using ThemeLayerData = GameThemeLayerData;
  using ThemeSpriteData = GameThemeSpriteData;

  GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state,
          gr::Context* context);
  // Saves as saveAtExit does, unless that was called; a failure can only be reported on
  // standard error here.
  ~GameLua() override;

  // The saves at exit: settings, then high scores, each tried on its own, so that a failed
  // settings save does not cost the high scores. A field that holds no table is not
  // saved (its old file stays). Entries left out of a save are reported on standard
  // error; a save that failed (the old file stays) throws lang::Exception, once both were
  // tried, with one line "Saving <file> failed: <reason>" per failure. The game
  // application calls it in its exit step, so that its shell can report the failure; the
  // destructor then saves nothing.
  void saveAtExit();

  // Frame operations the game application calls.
  void update(const FrameInput& input);
  // A frame with nothing from an application but its time step (tools, tests).
  void update(float dt) {
    FrameInput input;
    input.dt = dt;
    update(input);
  }
  void draw();
  // After the frame's draw: ends what lasts one update and draw, "wheelTriggered" false
  // after a wheel event of the frame input, and the position of a mouse captured now,
  // after the frame's scripts (its input comes as movements within a frame), 0 again.
  void finishFrame(const FrameInput& input, bool mouseCaptured);
  // Writes the keys' states into the key tables (update does it first).
  void publishKeys(const lang::Array<FrameInput::Key>& keys);
  // What the scripts asked of the application since the last take; the kept requests are
  // cleared.
  AppRequests takeAppRequests();

  // ---------------------------------------------------------------------------------
  // The script functions, grouped by the file that builds them.
  // ---------------------------------------------------------------------------------
  // --- Scripts, messages and platform services (GameLua_scripts.cpp)
  void requestExit();
  void print(const lang::String&);
  void requestLatestVersionNumber();
  void checkForUpdates();
  void callVersionUpdater();
  void captureMouse(bool);
  bool isMouseCaptured();
  void setFullScreenMode(bool);
  void setResolution(float, float);
  bool isInFullScreenMode();
  lang::String getClipboardText();
  void setIsMultitouchMouseWheelSimulationEnabled(bool);
  bool doesMouseClickSetsTouchCount();
  void enableSmoothZooming(bool);
  lang::String getDeviceID();
  int getDate();
  void resetTimer();
  void logFlurryTimerEvent(const lang::String&);
  void startPollOrmoURLThread(const lang::String&);
  bool addNotificationAfter(const lang::String&, float, const lang::String&);
  bool removeNotification(const lang::String&);
  void removeAllNotifications();
  void setNotificationCallback(const lang::String&);
  void createDirectory(const lang::String&);
  bool checkDirectory(const lang::String&);
  void throwException(const lang::String&);
  void goToTaskSwitcherLua();
  void setGameOn(bool);
  void initGameCenter();
  void getLeaderboardScoresForPlayers();
  void getLeaderboardScoresForRange(const lang::String&, float, float);
  void showLeaderboards();
  void showAchievements();
  void postHighscore(const lang::String&, float);
  void unlockAchievement(const lang::String&, const lang::String&);
  void setStat(const lang::String&, int);
  void setStatFloat(const lang::String&, float);
  void showBannerAd();
  void hideBannerAd();
  void requestBannerAd();
  void showInterstitialAd();
  void requestInterstitialAd();
  void requestAndShowInterstitialAd();
  void stopAds();
  void showExpandableAd();
  void requestExpandableAd();
  void logFlurryEvent(const lang::String&);
  void logFlurryEventWithParam(const lang::String&, const lang::String&, const lang::String&);
  void logFlurryEventWithParams(const lang::String&, const lang::String&);
  void enableiAds();
  void disableiAds();
  void requestInterstitial();
  void showInterstitial();
  void playVideo(const lang::String&);
  void printGlobals();
  float performBitwiseAnd(float, float);
  float performBitwiseOr(float, float);
  void setChannelCountLimit(int, int);

  // --- The aiming stream after the world's prediction (GameLua.cpp)
  void updateQuibTrajectoryTable();
  void populateAimingAid();
  void clearAimingAid(float fraction);
  void setAimingAidSprite(const lang::String& name);

  // --- Drawing functions that name an object or reach the application
  // (GameLua_drawing.cpp); the drawing's other script functions are the renderer's.
  void setSpriteRotation(const lang::String& name, float angle);
  void setDecorationObjects(const lang::String& name);
  void setPivotOffset(const lang::String& name, float x, float y);
  void setScale(const lang::String& name, float sx, float sy);
  void setSprite(const lang::String& name, const lang::String& spriteName);
  void setVisible(const lang::String& name, bool visible);
  void setTexture(const lang::String& name, const lang::String& textureName);
  void setMaxWorldScale(float scale);
  void setWorldScale(float scale);
  void resetMouseWheelScale(float scale);

  // The drawing of the game: view, world pass, theme, text, images and effects.
  GameRenderer& renderer() const { return *m_renderer; }
  // The context the game draws into and the resources it draws with (not owned).
  gr::Context* context() const { return m_context; }
  game::Resources* resources() const { return m_resources; }

  // The sprite "MAC_BTN_RESIZER" at the bottom-right corner, unless full screen.
  void drawWindowResizer();
  // 0x00RRGGBB, the colour each frame is cleared to (the application clears with it).
  int getBGColor() const;
  // The block table the data files fill: blocks, themes, damage factors...
  const lua::LuaTable& blockTable() const { return m_files.blockTable(); }

  // The physics world with its objects; most of its script functions are registered on it.
  PhysicsWorld& world() { return *m_physics; }
  const PhysicsWorld& world() const { return *m_physics; }
  // Loading and saving levels; the level script functions are registered on it.
  LevelLoader& levels() { return *m_levels; }
  // The record of the named object, or null.
  RenderObjectData* findObject(const lang::String& name) const;
  // The record of the named object; for an unknown name the script error
  // "<function>: no object named '<name>'".
  RenderObjectData* getObjectRecord(const lang::String& name, const char* function) const;

  // ---------------------------------------------------------------------------------
  // The parts' script functions and their helpers under the game object's own names.
  // The scripts reach the parts directly (registerApi); code that holds the game object
  // reaches the same methods through these.
  // ---------------------------------------------------------------------------------
  // --- The physics world (PhysicsWorld.h)
  void setMaterial(const lang::String& name, const lang::String& materialName) {
    m_physics->setMaterial(name, materialName);
  }
  void setObjectParameter(const lang::String& name, float id, float value) {
    m_physics->setObjectParameter(name, id, value);
  }
  void setRecordVelocity(const lang::String& name, bool on) {
    m_physics->setRecordVelocity(name, on);
  }
  void setRevertGravity(const lang::String& name, bool on) {
    m_physics->setRevertGravity(name, on);
  }
  void createBoxLua(const lang::String& name, const lang::String& sprite, float x, float y,
                    float width, float height, float density, float friction, float restitution,
                    bool collisionEnabled, bool isQuib, float zOrder) {
    m_physics->createBoxLua(name, sprite, x, y, width, height, density, friction, restitution,
                            collisionEnabled, isQuib, zOrder);
  }
  void createCircleLua(const lang::String& name, const lang::String& sprite, float x, float y,
                       float radius, float density, float friction, float restitution,
                       bool collisionEnabled, bool isQuib, float zOrder) {
    m_physics->createCircleLua(name, sprite, x, y, radius, density, friction, restitution,
                               collisionEnabled, isQuib, zOrder);
  }
  void createPolygonLua(const lang::String& name, const lang::String& sprite, float x, float y,
                        float width, float height, float density, float friction, float restitution,
                        bool collisionEnabled, bool isQuib, float zOrder) {
    m_physics->createPolygonLua(name, sprite, x, y, width, height, density, friction, restitution,
                                collisionEnabled, isQuib, zOrder);
  }
  void createLineShapeLua(const lang::String& name, const lang::String& sprite, float x, float y,
                          float width, float height, float density, float friction,
                          float restitution, bool collisionEnabled, bool isQuib, float zOrder) {
    m_physics->createLineShapeLua(name, sprite, x, y, width, height, density, friction, restitution,
                                  collisionEnabled, isQuib, zOrder);
  }
  void clearVertices() { m_physics->clearVertices(); }
  void addVertex(float x, float y) { m_physics->addVertex(x, y); }
  void applyImpulse(const lang::String& name, float ix, float iy, float px, float py) {
    m_physics->applyImpulse(name, ix, iy, px, py);
  }
  void applyForce(const lang::String& name, float fx, float fy, float px, float py) {
    m_physics->applyForce(name, fx, fy, px, py);
  }
  void setPosition(const lang::String& name, float x, float y) {
    m_physics->setPosition(name, x, y);
  }
  void setRotation(const lang::String& name, float angle) { m_physics->setRotation(name, angle); }
  void setVelocity(const lang::String& name, float vx, float vy) {
    m_physics->setVelocity(name, vx, vy);
  }
  void setAngularVelocity(const lang::String& name, float w) {
    m_physics->setAngularVelocity(name, w);
  }
  float getAngularVelocity(const lang::String& name) { return m_physics->getAngularVelocity(name); }
  float getVelocity(const lang::String& name) { return m_physics->getVelocity(name); }
  int getLinearVelocity(lua::LuaState* state) { return m_physics->getLinearVelocity(state); }
  void setLinearDampingForBody(const lang::String& name, float damping) {
    m_physics->setLinearDampingForBody(name, damping);
  }
  void setAsSensor(const lang::String& name, bool on) { m_physics->setAsSensor(name, on); }
  void multiplyVelocity(const lang::String& name, float factor) {
    m_physics->multiplyVelocity(name, factor);
  }
  void setPhysicsSimulationScale(float scale) { m_physics->setPhysicsSimulationScale(scale); }
  void setPhysicsEnabled(bool on) { m_physics->setPhysicsEnabled(on); }
  bool isPhysicsEnabled() { return m_physics->isPhysicsEnabled(); }
  void removeObject(const lang::String& name) { m_physics->removeObject(name); }
  void setSleeping(const lang::String& name, bool asleep) { m_physics->setSleeping(name, asleep); }
  void setActive(const lang::String& name, bool active) { m_physics->setActive(name, active); }
  void setCollisionEnabled(const lang::String& name, bool enabled) {
    m_physics->setCollisionEnabled(name, enabled);
  }
  float getAngle(const lang::String& name) { return m_physics->getAngle(name); }
  int getIntersectingObjects(lua::LuaState* state) {
    return m_physics->getIntersectingObjects(state);
  }
  int getRayCastedObjects(lua::LuaState* state) { return m_physics->getRayCastedObjects(state); }
  int getWorldPoint(lua::LuaState* state) { return m_physics->getWorldPoint(state); }
  int getLocalPoint(lua::LuaState* state) { return m_physics->getLocalPoint(state); }
  void setGravityForceMultiplier(float multiplier) {
    m_physics->setGravityForceMultiplier(multiplier);
  }
  float getGravityForceMultiplier() { return m_physics->getGravityForceMultiplier(); }
  void setSensorMinimumAndMaximumForces(const lang::String& name, float minimum, float maximum) {
    m_physics->setSensorMinimumAndMaximumForces(name, minimum, maximum);
  }
  void setSensorGravityMask(const lang::String& name, int mask) {
    m_physics->setSensorGravityMask(name, mask);
  }
  void setObjectGravityCategory(const lang::String& name, int category) {
    m_physics->setObjectGravityCategory(name, category);
  }
  void LinkSensor(const lang::String& name) { m_physics->LinkSensor(name); }
  int createJointLua(lua::LuaState* state) { return m_physics->createJointLua(state); }
  int createJoints(lua::LuaState* state) { return m_physics->createJoints(state); }
  void destroyJointLua(const lang::String& name) { m_physics->destroyJointLua(name); }
  int setJointParameters(lua::LuaState* state) { return m_physics->setJointParameters(state); }
  void removeJointsFromObject(const lang::String& name) { m_physics->removeJointsFromObject(name); }
  void setRevoluteJointSpeed(const lang::String& name, float speed) {
    m_physics->setRevoluteJointSpeed(name, speed);
  }
  void removeBreakableJointsFromObject(const lang::String& name, float impact) {
    m_physics->removeBreakableJointsFromObject(name, impact);
  }
  void checkJointLimits(const lang::String& name) { m_physics->checkJointLimits(name); }
  void ClearSimulationTrajectory() { m_physics->ClearSimulationTrajectory(); }
  void setSelectedQuibDuringSimulation(const lang::String& name) {
    m_physics->setSelectedQuibDuringSimulation(name);
  }
  float getAimingTime() { return m_physics->getAimingTime(); }
  void startNewTrajectory() { m_physics->startNewTrajectory(); }
  void addToTrajectory(float unused, float x, float y) { m_physics->addToTrajectory(unused, x, y); }
  void addPuffToTrajectory(float unused, float x, float y) {
    m_physics->addPuffToTrajectory(unused, x, y);
  }
  void setNormalTrailSprite(const lang::String& name) { m_physics->setNormalTrailSprite(name); }
  void setSpecialTrailSprite(const lang::String& name) { m_physics->setSpecialTrailSprite(name); }
  void clearShapesArray() { m_physics->clearShapesArray(); }
  void addBoxToCompoundListLua(const lang::String& name, float x, float y, float angle, float width,
                               float height) {
    m_physics->addBoxToCompoundListLua(name, x, y, angle, width, height);
  }
  void addPolygonToCompoundListLua(const lang::String& name, float x, float y, float unused1,
                                   float unused2, float unused3) {
    m_physics->addPolygonToCompoundListLua(name, x, y, unused1, unused2, unused3);
  }
  void addLineToCompoundListLua(const lang::String& name, float x, float y, float unused1,
                                float unused2, float unused3) {
    m_physics->addLineToCompoundListLua(name, x, y, unused1, unused2, unused3);
  }
  void addCircleToCompoundListLua(const lang::String& name, float x, float y, float unusedAngle,
                                  float radius) {
    m_physics->addCircleToCompoundListLua(name, x, y, unusedAngle, radius);
  }
  void setCompoundShapeLinearDamping(const lang::String& name, float damping) {
    m_physics->setCompoundShapeLinearDamping(name, damping);
  }
  void setCompoundShapeParameter(const lang::String& name, float first, float second) {
    m_physics->setCompoundShapeParameter(name, first, second);
  }
  void createCompoundObject(const lang::String& name, float x, float y, float angle, float density,
                            float friction, float restitution, bool unusedFlag1, bool unusedFlag2,
                            float unusedNumber) {
    m_physics->createCompoundObject(name, x, y, angle, density, friction, restitution, unusedFlag1,
                                    unusedFlag2, unusedNumber);
  }
  int createCompoundBodyFromTable(lua::LuaState* state) {
    return m_physics->createCompoundBodyFromTable(state);
  }
  b2Body* getBody(const lang::String& name) const { return m_physics->getBody(name); }
  lang::String getBodyName(const b2Body* body) const { return m_physics->getBodyName(body); }
  void resetPhysicsWorld(const b2Vec2& gravity, bool allowSleep) {
    m_physics->resetPhysicsWorld(gravity, allowSleep);
  }
  void applySensorForceToObject(RenderObjectData* sensor, RenderObjectData* object) {
    m_physics->applySensorForceToObject(sensor, object);
  }
  bool checkJointsForObject(const lang::String& name) {
    return m_physics->checkJointsForObject(name);
  }
  void clearTrajectories() { m_physics->clearTrajectories(); }
  TrajectoryData* getCurrentTrajectory() { return m_physics->getCurrentTrajectory(); }
  b2Body* createCompoundBody(float x, float y, float angle, float density, float friction,
                             float restitution, bool unusedFlag1, bool unusedFlag2,
                             float unusedNumber) {
    return m_physics->createCompoundBody(x, y, angle, density, friction, restitution, unusedFlag1,
                                         unusedFlag2, unusedNumber);
  }
  void spawnBrokenCompoundBodies(RenderObjectData* record) {
    m_physics->spawnBrokenCompoundBodies(record);
  }
  // --- The drawing (GameRenderer.h)
  void drawGame() { m_renderer->drawGame(); }
  void drawLayer(float depth) { m_renderer->drawLayer(depth); }
  void drawCompoOrNormalSprite(const RenderObjectData& object, bool unitScale) {
    m_renderer->drawCompoOrNormalSprite(object, unitScale);
  }
  void drawTrajectories() { m_renderer->drawTrajectories(); }
  void drawSimulationTrajectory() { m_renderer->drawSimulationTrajectory(); }
  math::float2 worldToScreenTransform(float x, float y) const {
    return m_renderer->worldToScreenTransform(x, y);
  }
  math::float2 physicsToWorldTransform(float x, float y) const {
    return m_renderer->physicsToWorldTransform(x, y);
  }
  math::float2 physicsToScreenTransform(float x, float y) const {
    return m_renderer->physicsToScreenTransform(x, y);
  }
  bool isObjectInsideScreen(float x, float y, float w, float h) const {
    return m_renderer->isObjectInsideScreen(x, y, w, h);
  }
  void setAlpha(float alpha) { m_renderer->setAlpha(alpha); }
  void setTheme(const lang::String& name) { m_renderer->setTheme(name); }
  void moveLayerSprites(float dt) { m_renderer->moveLayerSprites(dt); }
  void drawBackground() { m_renderer->drawBackground(); }
  void drawForeground() { m_renderer->drawForeground(); }
  void drawForegroundNative() { m_renderer->drawForegroundNative(); }
  int drawUIText(lua::LuaState* state) { return m_renderer->drawUIText(state); }
  void clipText(const lang::String& group, const lang::String& id, float width) {
    m_renderer->clipText(group, id, width);
  }
  int drawBox(lua::LuaState* state) { return m_renderer->drawBox(state); }
  int renderGravityVisuals(lua::LuaState* state) { return m_renderer->renderGravityVisuals(state); }
  void setTopLeft(float x, float y) { m_renderer->setTopLeft(x, y); }
  void setBGColor(float r, float g, float b) { m_renderer->setBGColor(r, g, b); }
  void enableAimingAid(bool enabled) { m_renderer->enableAimingAid(enabled); }
  void setEditing(bool editing) { m_renderer->setEditing(editing); }
  void setLevelLimits(float minX, float minY, float maxX, float maxY) {
    m_renderer->setLevelLimits(minX, minY, maxX, maxY);
  }
  void setStartingCameraValue(bool value) { m_renderer->setStartingCameraValue(value); }
  void drawRect(float r, float g, float b, float a, float x0, float y0, float x1, float y1,
                bool keepState) {
    m_renderer->drawRect(r, g, b, a, x0, y0, x1, y1, keepState);
  }
  void drawTexturedRect(const lang::String& spriteName, float x0, float y0, float x1, float y1,
                        bool flag) {
    m_renderer->drawTexturedRect(spriteName, x0, y0, x1, y1, flag);
  }
  int setRenderState(lua::LuaState* state) { return m_renderer->setRenderState(state); }
  void drawLine2D(float x0, float y0, float x1, float y1, float width, float r, float g, float b,
                  float a) {
    m_renderer->drawLine2D(x0, y0, x1, y1, width, r, g, b, a);
  }
  void drawRectLines(float x0, float y0, float x1, float y1, float width, float r, float g, float b,
                     float a) {
    m_renderer->drawRectLines(x0, y0, x1, y1, width, r, g, b, a);
  }
  void drawCompoSpriteLua(const lang::String& name, float x, float y) {
    m_renderer->drawCompoSpriteLua(name, x, y);
  }
  void createThemeSprite(const lang::String& id, const lang::String& spriteName, float x, float y,
                         float xScale, float yScale, float angle, float layer, float scaleSpeed,
                         bool mirrored, float velX, float velY) {
    m_renderer->createThemeSprite(id, spriteName, x, y, xScale, yScale, angle, layer, scaleSpeed,
                                  mirrored, velX, velY);
  }
  void removeThemeSprite(const lang::String& id, float layer) {
    m_renderer->removeThemeSprite(id, layer);
  }
  void modifyThemeSprite(const lang::String& id, float x, float y, float xScale, float yScale,
                         float angle, float layer) {
    m_renderer->modifyThemeSprite(id, x, y, xScale, yScale, angle, layer);
  }
  void rotateThemeSprites(float t) { m_renderer->rotateThemeSprites(t); }
  void setThemeSprite(const lang::String& id, const lang::String& spriteName, float layer) {
    m_renderer->setThemeSprite(id, spriteName, layer);
  }
  void drawParticles() { m_renderer->drawParticles(); }
  void drawMenuParticles() { m_renderer->drawMenuParticles(); }
  void updateMenuParticles(float dt) { m_renderer->updateMenuParticles(dt); }
  void setMenuParticlesScale(float scale) { m_renderer->setMenuParticlesScale(scale); }
  void clearParticles() { m_renderer->clearParticles(); }
  void enableInGameParticles(bool enabled) { m_renderer->enableInGameParticles(enabled); }
  void renderMaskedImage(const lang::String& sheetName, int x0, int y0, int x1, int y1, int x2,
                         int y2, int x3, int y3, float textureScale) {
    m_renderer->renderMaskedImage(sheetName, x0, y0, x1, y1, x2, y2, x3, y3, textureScale);
  }
  void drawSelectedTexturizedObject(const lang::String& spriteName, const lang::String& textureName,
                                    float x, float y, float xScale, float yScale) {
    m_renderer->drawSelectedTexturizedObject(spriteName, textureName, x, y, xScale, yScale);
  }
  // --- Levels (LevelLoader.h)
  void loadBlocksForEditing() { m_levels->loadBlocksForEditing(); }
  bool loadLevel(const lang::String& name, bool reloadBlocks) {
    return m_levels->loadLevel(name, reloadBlocks);
  }
  void loadPreviousLevel(const lang::String& name) { m_levels->loadPreviousLevel(name); }
  void saveLevel(const lang::String& name) { m_levels->saveLevel(name); }
  void saveLevelForReload(const lang::String& name) { m_levels->saveLevelForReload(name); }
  int setGameParameters(lua::LuaState* state) { return m_levels->setGameParameters(state); }
  void loadLuaFileToObjectEditor(const lang::String& fileName, const lang::String& tableName) {
    m_levels->loadLuaFileToObjectEditor(fileName, tableName);
  }
  // --- Data files, saves and the message queue (GameFiles.h)
  void loadBlockData() { m_files.loadBlockData(); }
  bool checkForLuaFile(const lang::String& name) { return m_files.checkForLuaFile(name); }
  void onLoadLuaFileFail(const lang::String& message) { m_files.onLoadLuaFileFail(message); }
  int loadLuaFileToObject(lua::LuaState* state) { return m_files.loadLuaFileToObject(state); }
  void loadLuaFile(const lang::String& name, const lang::String& tableName, bool intoBlockTable,
                   bool mergeBlocks) {
    m_files.loadLuaFile(name, tableName, intoBlockTable, mergeBlocks);
  }
  void addToBlocksTable(const lua::LuaTable& fileTable) { m_files.addToBlocksTable(fileTable); }
  lua::LuaTable loadPersistentFile(const lang::String& name) {
    return m_files.loadPersistentFile(name);
  }
  lua::LuaTable saveLuaFile(const lang::String& fileName, const lang::String& tableName,
                            bool persistent) {
    return m_files.saveLuaFile(fileName, tableName, persistent);
  }
  lua::LuaTable savePersistentLuaFile(const lang::String& fileName, const lang::String& tableName) {
    return m_files.savePersistentLuaFile(fileName, tableName);
  }
  void storePersistentData() { m_files.storePersistentData(); }
  void queueErrorMessage(const lang::String& text) { m_files.queueErrorMessage(text); }

 private:
  // A script function whose arguments the typed dispatcher converts: a method of this
  // object or of one of its parts.
  template <class Method>
  void registerTyped(const char* name, Method method) {
    registerTyped(name, this, method);
  }
  template <class Part, class Method>
  void registerTyped(const char* name, Part* object, Method method);
  // A function that reads its arguments from the Lua stack itself.
  void registerRaw(const char* name, int (GameLua::*method)(lua::LuaState*)) {
    registerRaw(name, this, method);
  }
  template <class Part>
  void registerRaw(const char* name, Part* object, int (Part::*method)(lua::LuaState*));
  void registerApi();

  // --- Members, in declared order ---
  // The URL poll's state (0 until a poll answered, then 1 or 2) and address.
  int m_urlPollState = 0;
  lang::String m_urlPollAddress;
  gr::Context* m_context;
  framework::App* m_app;
  game::Resources* m_resources;
  // Data files, data tables, saves and the messages about them; the data and save script
  // functions are registered on it.
  GameFiles m_files;
  lua::LuaTable m_keyPressed;
  lua::LuaTable m_keyReleased;
  lua::LuaTable m_keyHold;
  lua::LuaTable m_cursor;
  lua::LuaTable m_multitouchSweep;
  lua::LuaTable m_multitouchZoom;
  int64_t m_timerStart = 0;
  int64_t m_pauseStart = 0;
  int64_t m_pausedTotal = 0;
  bool m_scriptCompiled = false;
  lang::Ptr<pf::LocalNotifications> m_localNotifications;
  lang::String m_notificationCallback;
  lang::Ptr<pf::VideoPlayer> m_videoPlayer;
  lang::Ptr<lua::WebViewLuaInterface> m_webViewInterface;
  AppRequests m_appRequests;
  std::unique_ptr<GameRenderer> m_renderer;

  // --- Members and helpers of each area ---
  // core (construction, files):
 public:
  // The game's data files, data tables and saves: with an application data files are
  // found through framework::App::path, without one below the data root.
  GameFiles& files() { return m_files; }
  // The script functions in the order they were registered; raw ones read their
  // arguments from the Lua stack themselves, the others through the typed dispatcher.
  struct ApiEntry {
    const char* name;
    bool raw;
  };
  const lang::Array<ApiEntry>& apiEntries() const { return m_apiEntries; }

 private:
  // Frees the physics world and leaves the notification service; the destructor's work
  // after the saves.
  void releaseWorld();
  lang::Array<ApiEntry> m_apiEntries;
  bool m_savedAtExit = false;
  // scripts:
 public:
  // Compiles the main game script with this object's table as its environment, then calls
  // its "updateValues"; a failure is printed and leaves the script-compiled flag unset.
  void compile(const lang::String& path);
  bool scriptCompiled() const { return m_scriptCompiled; }
  // "createStartUpAssets", then the audio tracks' clip limits.
  void createAssets();
  // "gameResumed" or "gamePaused", once the main script compiled.
  void activate(bool active);
  void startTimerPause();
  void stopTimerPause();
  void notificationReceived(const lang::String& text) override;
  void videoPlayEnded() override;
  // The URL poll, written as the body of a worker thread that nothing starts here
  // ("startPollOrmoURLThread" does nothing): fetches the poll address and sets the poll
  // state to 1 when the reply is "1", to 2 for any other reply; a failed fetch keeps the
  // state (net::pollUrl).
  void checkForOrmoURLProc();
  int urlPollState() const { return m_urlPollState; }
  // Nothing in the game sets the address; tools and tests do.
  void setUrlPollAddress(const lang::String& address) { m_urlPollAddress = address; }

  // ---------------------------------------------------------------------------------
  // The engine's interface towards other platforms' services (friends, leaderboards,
  // achievements, advertising, version checks), which nothing in this program calls:
  // empty on this platform. The service objects they take are only declared; the records
  // they take hold nothing here.
  // ---------------------------------------------------------------------------------
  struct ScoreData {};
  struct AchievementData {};
  using StringTable = lang::Hashtable<lang::String, lang::String, lang::Hash<lang::String> >;
  void prepareSteam() {}
  void prepareGameCenter(GameCenter* /*gameCenter*/, lang::String /*first*/,
                         lang::String /*second*/) {}
  void removeGameCenter() {}
  void removeSupport() {}
  void getFriends() {}
  void setFriends(StringTable& /*friends*/) {}
  void getLeaderboardCategories() {}
  void setLeaderboardCategories(StringTable& /*categories*/) {}
  void getLeaderboardScoresForFriends(lang::String /*board*/) {}
  void setLeaderboardScores(lang::Array<ScoreData> /*scores*/, lang::String /*board*/,
                            int /*first*/, int /*second*/, int /*third*/) {}
  void getAchievements() {}
  void setAchievements(lang::Array<AchievementData> /*achievements*/) {}
  void setAchievementLoadingFalse() {}
  void setAchievementMetaData(lang::Array<AchievementData> /*achievements*/) {}
  void getLeaderboardScoreForLocalPlayer(lang::String /*board*/) {}
  void achievementRegistered(lang::String /*id*/) {}
  void highScoresPosted(lang::String /*board*/) {}
  void stopMainMenuAnimation(lang::String /*name*/) {}
  void hideLoadingInitGameCenter() {}
  void setAchievementsLoading(bool /*loading*/) {}
  void prepareiAd(iAdDelegate* /*delegate*/) {}
  void setInterstitialReady(bool /*ready*/) {}
  void interstitialDismissed() {}
  void prepareAdMob(Ads* /*ads*/) {}
  void onInterstitialAdRequestCompleted(bool /*success*/) {}
  void onBannerAdWasHidden() {}
  void setUseTestAds(bool /*useTestAds*/) {}
  void damageOverTime(float /*damage*/) {}
  void latestVersionProc(lang::String /*version*/) {}
  void updateCheckProc() {}
  // Of the same families, with small effects: a debug line, a script field, a script
  // callback.
  void setAndroidAdScalingDensity(float density);
  void onBannerAdRequestCompleted(bool success);
  void onExpandableAdReady();
  void onExpandableAdRequestFailed();
  void onExpandableAdWillExpand();
  void onExpandableAdWasHidden();
  void onInterstitialAdIsDisplayed();
  void onInterstitialAdWasHidden();

  // Calls the function name of this object's table. A name the scripts do not define
  // raises one script error naming it, not Lua's anonymous "attempt to call a nil value".
  template <class... Args>
  void callScript(const char* name, const Args&... args) {
    requireScriptFunction(name);
    call(name, args...);
  }
  void requireScriptFunction(const char* name) const;

  // "GetDate" of a wall-clock time; the timer's whole seconds of an elapsed time.
  static int hoursSinceEpoch(int64_t millis);
  static int64_t roundedSeconds(int64_t millis);
  // Milliseconds since "resetTimer", less the paused time.
  int64_t timerElapsedMillis() const;

 private:
  // The frame.
  void restartAudioIfWanted(bool audioActive);
  void deliverNotifications();
  void publishWheelZoom(float change);
  void publishTouches(const lang::Array<framework::TouchEvent>& touches);
  void publishCursor(const FrameInput::Cursor& cursor);
  void publishGestures(const FrameInput::Gestures& gestures);
  // Made before the script functions are registered, freed with the rest of the world.
  std::unique_ptr<PhysicsWorld> m_physics;
  // Loading and saving levels on the world, the drawing and the files; the level script
  // functions are registered on it.
  std::unique_ptr<LevelLoader> m_levels;
};
