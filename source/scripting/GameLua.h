#pragma once

// The game object: the one object the game's scripts drive. It is the main script's global
// table (every engine function a script calls is registered on it, as a method of its own
// or of a part it owns), the owner of the physics world with its named objects, joints,
// gravity fields and shot trails and of the renderer that draws the game, the listener
// Box2D calls back on contacts and destructions, and the holder of the tables through
// which engine and scripts exchange state each frame.
//
// The methods are spread over one source file per area (GameLua_<area>.cpp); each area
// keeps its own helpers and members in its section below.

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>

#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "levels/GameFiles.h"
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

class GameLua : public lua::LuaObject,
                private b2ContactListener,
                private b2ContactFilter,
                private b2DestructionListener,
                private pf::VideoPlayerObserver,
                private pf::LocalNotificationsListener {
 public:
  // Records of the world. An object record is defined in RenderObjectData.h; the others
  // are plain values kept in arrays of the game object.
  struct RenderObjectData;
  using jointData = GameJointData;
  using TrajectoryData = GameTrajectoryData;

  GameLua(framework::App* app, game::Resources* resources, lua::LuaState* state,
          gr::Context* context);
  ~GameLua() override;

  // Frame operations the game application calls.
  void update(const FrameInput& input);
  // A frame with nothing from an application but its time step (tools, tests).
  void update(float dt) {
    FrameInput input;
    input.dt = dt;
    update(input);
  }
  void draw();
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

  // --- Levels (GameLua_levels.cpp)
  void loadBlocksForEditing();
  // Returns false (and logs why) when the level file could not be loaded.
  bool loadLevel(const lang::String& name, bool reloadBlocks);
  void loadPreviousLevel(const lang::String& name);
  void saveLevel(const lang::String& name);
  void saveLevelForReload(const lang::String& name);
  int setGameParameters(lua::LuaState*);

  // --- Object records (GameLua_objects.cpp)
  void setMaterial(const lang::String&, const lang::String&);
  void setObjectParameter(const lang::String&, float, float);
  void setRecordVelocity(const lang::String&, bool);
  void setRevertGravity(const lang::String&, bool);

  // --- Creating physics objects (GameLua_create.cpp)
  void createBoxLua(const lang::String&, const lang::String&, float, float, float, float, float,
                    float, float, bool, bool, float);
  void createCircleLua(const lang::String&, const lang::String&, float, float, float, float, float,
                       float, bool, bool, float);
  void createPolygonLua(const lang::String&, const lang::String&, float, float, float, float, float,
                        float, float, bool, bool, float);
  void createLineShapeLua(const lang::String&, const lang::String&, float, float, float, float,
                          float, float, float, bool, bool, float);
  void clearVertices();
  void addVertex(float, float);

  // --- Body control and removal (GameLua_bodies.cpp)
  void applyImpulse(const lang::String&, float, float, float, float);
  void applyForce(const lang::String&, float, float, float, float);
  void setPosition(const lang::String&, float, float);
  void setRotation(const lang::String&, float);
  void setVelocity(const lang::String&, float, float);
  void setAngularVelocity(const lang::String&, float);
  float getAngularVelocity(const lang::String&);
  float getVelocity(const lang::String&);
  int getLinearVelocity(lua::LuaState*);
  void setLinearDampingForBody(const lang::String&, float);
  void setAsSensor(const lang::String&, bool);
  void multiplyVelocity(const lang::String&, float);
  void setPhysicsSimulationScale(float);
  void setPhysicsEnabled(bool);
  bool isPhysicsEnabled();
  void removeObject(const lang::String&);
  void setSleeping(const lang::String&, bool);
  void setActive(const lang::String&, bool);
  void setCollisionEnabled(const lang::String&, bool);

  // --- Physics queries (GameLua_queries.cpp)
  float getAngle(const lang::String&);
  int getIntersectingObjects(lua::LuaState*);
  int getRayCastedObjects(lua::LuaState*);
  int getWorldPoint(lua::LuaState*);
  int getLocalPoint(lua::LuaState*);

  // --- Gravity fields and sensors (GameLua_gravity.cpp)
  void setGravityForceMultiplier(float);
  float getGravityForceMultiplier();
  void setSensorMinimumAndMaximumForces(const lang::String&, float, float);
  void setSensorGravityMask(const lang::String&, int);
  void setObjectGravityCategory(const lang::String&, int);
  void LinkSensor(const lang::String&);

  // --- Joints (GameLua_joints.cpp)
  int createJointLua(lua::LuaState*);
  int createJoints(lua::LuaState*);
  void destroyJointLua(const lang::String&);
  int setJointParameters(lua::LuaState*);
  void removeJointsFromObject(const lang::String&);
  void setRevoluteJointSpeed(const lang::String&, float);
  void removeBreakableJointsFromObject(const lang::String&, float);
  void checkJointLimits(const lang::String&);

  // --- Shot trails and aiming prediction (GameLua_trails.cpp)
  void ClearSimulationTrajectory();
  void updateQuibTrajectoryTable();
  void populateAimingAid();
  void setSelectedQuibDuringSimulation(const lang::String& name);
  float getAimingTime();
  void clearAimingAid(float fraction);
  void startNewTrajectory();
  void addToTrajectory(float unused, float x, float y);
  void addPuffToTrajectory(float unused, float x, float y);
  void setNormalTrailSprite(const lang::String& name);
  void setSpecialTrailSprite(const lang::String& name);
  void setAimingAidSprite(const lang::String& name);

  // --- Compound bodies (GameLua_compound.cpp)
  void clearShapesArray();
  void addBoxToCompoundListLua(const lang::String& name, float x, float y, float angle, float width,
                               float height);
  void addPolygonToCompoundListLua(const lang::String& name, float x, float y, float, float, float);
  void addLineToCompoundListLua(const lang::String& name, float x, float y, float, float, float);
  void addCircleToCompoundListLua(const lang::String& name, float x, float y, float, float radius);
  void setCompoundShapeLinearDamping(const lang::String&, float);
  void setCompoundShapeParameter(const lang::String&, float, float);
  void createCompoundObject(const lang::String&, float, float, float, float, float, float, bool,
                            bool, float);
  int createCompoundBodyFromTable(lua::LuaState* state);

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
  // The sprite "MAC_BTN_RESIZER" at the bottom-right corner, unless full screen.
  void drawWindowResizer();
  // 0x00RRGGBB, the colour each frame is cleared to.
  int getBGColor() const;
  AimStream* getAimStream() const;
  // Whether the level editor is on (impacts then do no damage).
  bool isEditing() const;
  // The block table the data files fill: blocks, themes, damage factors...
  const lua::LuaTable& blockTable() const { return m_files.blockTable(); }

  // Read by the drawing (findObject, below, too).
  float physicsScale() const { return m_physicsScale; }
  const lang::Hashtable<int, lang::Array<lang::String>, lang::Hash<int> >& depthBuckets() const {
    return m_depthBuckets;
  }
  const lua::LuaTable& objectsTable() const { return m_objectsTable; }
  const lang::Array<TrajectoryData>& trails() const { return m_trails; }
  // The points of the last predictions, physics units.
  const lang::Array<math::float2>& simulatedAimPoints() const { return m_simulatedAimPoints; }
  b2Body* selectedSimulationBody() const { return m_selectedSimulationBody; }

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

  // Box2D callbacks (GameLua_contacts.cpp).
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
  void SayGoodbye(b2Fixture* fixture) override;
  void SayGoodbye(b2Joint* joint) override;

  // --- Members, in declared order ---
  b2Body* m_selectedSimulationBody = nullptr;
  lang::Array<b2Shape*> m_compoundShapes;
  lang::Array<lang::String> m_compoundShapeNames;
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
  bool m_deterministicPhysics = false;
  lua::LuaTable m_multitouchSweep;
  lua::LuaTable m_multitouchZoom;
  int64_t m_timerStart = 0;
  int64_t m_pauseStart = 0;
  int64_t m_pausedTotal = 0;
  int m_stepStateIndex = 0;
  lang::Array<math::float2> m_polygonVertices;
  int m_rollingRockClip = -1;
  int m_rollingWoodClip = -1;
  int m_rollingLightClip = -1;
  b2World* m_world = nullptr;
  lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String> > m_objects;
  lang::Hashtable<int, lang::Array<lang::String>, lang::Hash<int> > m_depthBuckets;
  lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String> > m_quibs;
  lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String> > m_launchedObjects;
  lang::Array<RenderObjectData*> m_trackedObjects;
  lang::Array<jointData> m_joints;
  lang::Array<jointData> m_removalLinks;
  lang::Array<jointData> m_brokenJoints;
  lua::LuaTable m_objectsTable;
  // The field names the per-frame object reports write (made at the first report).
  lua::LuaTable m_reportKeys;
  lua::LuaTable m_deadBlocks;
  int m_simulationIterations = 0;
  float m_simulationTimeStepMultiplier = 0;
  int m_storePointsSampler = 0;
  float m_aimSpawnTime = 0;
  float m_aimSpeed = 0;
  float m_physicsScale = 1;
  bool m_physicsEnabled = false;
  bool m_loading = false;
  bool m_scriptCompiled = false;
  float m_stepAccumulator = 0;
  float m_impactNorm = 10;
  float m_gravityForceMultiplier = 4;
  lang::Array<TrajectoryData> m_trails;
  int m_currentTrail = 0;
  lang::Array<math::float2> m_simulatedAimPoints;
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
  // Frees the object records, the world and the unfinished compound shapes, and leaves the
  // notification service; the destructor's work after the saves.
  void releaseWorld();
  lang::Array<ApiEntry> m_apiEntries;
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
  // objects/create/bodies/queries:
 public:
  // The record of the named object, or null.
  RenderObjectData* findObject(const lang::String& name) const;
  // The record of the named object; for an unknown name the script error
  // "<function>: no object named '<name>'".
  RenderObjectData* getObjectRecord(const lang::String& name, const char* function) const;
  // Every function that changes the physics world calls this first: while Box2D steps
  // (inside a contact callback) it raises the script error
  // "<function>: the physics world is locked during a physics step", and while Box2D
  // destroys or disables a body (inside the callbacks that causes)
  // "<function>: the physics world is locked while a body is removed or disabled".
  void checkWorldUnlocked(const char* function) const;
  // Raises "<function>: object '<name>': <what> is <value>, outside the range -<limit> to
  // <limit>" (the world's ranges: physics::kMaxCoordinate, physics::kMaxSize); the value
  // is written with the digits that tell it from the limit.
  static void checkInRange(const char* function, const lang::String& name, const char* what,
                           float value, float limit);
  // The named object's body; for an unknown name a diagnostic line and null.
  b2Body* getBody(const lang::String& name) const;
  // The name of the first record whose body is the given one, or an empty string.
  lang::String getBodyName(const b2Body* body) const;
  // Replaces the physics world (and every body and joint in it) by an empty one.
  void resetPhysicsWorld(const b2Vec2& gravity, bool allowSleep);
  b2World* getPhysicsWorld() const { return m_world; }
  // Gives a zeroed record the defaults of a new object: sensor fields "none" (-1), timer
  // -1, radius -1, scales 1, visible.
  static void initObjectRecord(RenderObjectData* record);
  // Frees the record's decorations when it owns them, then the record.
  static void destroyObjectRecord(RenderObjectData* record);

 private:
  friend struct ObjectsTestAccess;  // the objects tests read the tables below
  struct CreationArgs;
  // Raises "<function>: object '<name>': <what> is <value>, not a finite number".
  static void checkFinite(const char* function, const lang::String& name, const char* what,
                          float value);
  // The checks every creator makes before it touches the world; returns objects.world.
  lua::LuaTable checkCreation(const CreationArgs& args);
  // Every finite vertex of the polygon list within the size range of a body (B2Adapter.h).
  void checkVertexRange(const CreationArgs& args) const;
  // The body builders of the four shapes (their values are checked already).
  // A body as every object of the game starts: awake, angular damping 1, no linear damping.
  b2Body* createBody(float x, float y, float angle, bool isStatic);
  b2Body* createBox(const CreationArgs& args);
  b2Body* createCircle(const CreationArgs& args);
  b2Body* createPolygon(const CreationArgs& args);
  b2Body* createLineShape(const CreationArgs& args);
  // Makes the record and the script table of a new body and enters them everywhere.
  RenderObjectData* enterObject(const CreationArgs& args, b2Body* body, lua::LuaTable& world);
  // Takes the record out of every list of the game object that points at it: the
  // tracked list, the quib and launched tables, other records' gravity sensors, its depth
  // bucket.
  void forgetObject(RenderObjectData* record);
  // Removes every live joint record (and objects.joints entry) that names the object.
  void removeJointRecordsOf(const lang::String& name);
  // levels/update:
 public:
  // True while a level loads (contacts are ignored then).
  bool loading() const { return m_loading; }
  // Every how many steps the aiming prediction keeps a point, as the last level set it.
  int storePointsSampler() const { return m_storePointsSampler; }
  // The blend of two step angles the short way round (a pose crossing +-pi never swings
  // through 0).
  static float interpolateAngle(float newer, float older, float alpha);
  // The rolling-sound volume of a spinning body, capped at 1.
  static float rollingVolume(float angularSpeed, float radius, float mass);

 private:
  using ObjectTable = lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String> >;
  // The loudest rolling object of each material (wood, rock, light) this frame.
  struct FrameVolumes {
    float byMaterial[3] = {0, 0, 0};
  };
  void restartAudioIfWanted(bool audioActive);
  void deliverNotifications();
  void publishWheelZoom(float change);
  void publishTouches(const lang::Array<framework::TouchEvent>& touches);
  void stepPhysics(float dt);
  float currentTimeStep() const;
  void applyStepForces(RenderObjectData* record, float step);
  void applyPendingVelocities();
  void recordStepStates();
  void interpolatePoses(float alpha, float dt);
  void reportObjects(float dt, FrameVolumes& volumes);
  void advanceWobble(RenderObjectData* record, float dt, int quarterTurns);
  void reportJointAnchors();
  void updateRollingSounds(const FrameVolumes& volumes);
  void destroyBrokenJoints();
  // Levels: the first part of every level load, then the removal of every object.
  void clearWorld();
  void removeAllObjects();
  void applyWorldAttributes(bool multiplierFromLevel);
  lua::LuaTable buildLevelTable();
  lua::LuaTable savedObject(const lua::LuaTable& entry);
  void loadLuaFileToObjectEditor(const lang::String& fileName, const lang::String& tableName);
  // contacts/gravity/joints:
 public:
  // One physics step of the world (10 velocity and 10 position iterations). The contact
  // callbacks run inside it and call the scripts; a failure there is kept (Box2D cannot
  // be unwound mid-step) and raised here once the step has finished.
  void stepWorld(float step);
  // Raises a failure kept from a callback, if any. Box2D also calls back outside a step
  // (EndContact while a body is destroyed or disabled): callers of those raise it after.
  void raiseCallbackError();
  // Box2D calls back (EndContact, SayGoodbye) while it destroys or disables a body, not
  // only while it steps. These make such a call with the world counted as locked until it
  // returns, so a callback cannot change what Box2D is walking; the caller raises a kept
  // failure (raiseCallbackError) once its own work is done.
  void destroyBodyLocked(b2Body* body);
  void setBodyActiveLocked(b2Body* body, bool active);
  // Adds one gravity field's force on one object for the coming physics step.
  void applySensorForceToObject(RenderObjectData* sensor, RenderObjectData* object);
  // Whether any live joint has the named object at one of its ends.
  bool checkJointsForObject(const lang::String& name);

 private:
  // Runs one callback body; a failure is kept for stepWorld instead of unwinding Box2D.
  template <class Body>
  void guardCallback(Body&& body);
  // Calls a script callback from inside a physics step; skipped once a failure is kept,
  // so the first failure is the one raised.
  template <class... Args>
  void callFromStep(const char* name, const Args&... args);
  void beginSensorContact(b2Contact* contact, RenderObjectData* a, RenderObjectData* b);
  void enterSensor(RenderObjectData* sensor, RenderObjectData* other, bool otherIsSensor);
  void quibQuibImpact(RenderObjectData* a, RenderObjectData* b);
  void quibBlockImpact(b2Contact* contact, RenderObjectData* quib, RenderObjectData* target,
                       const lua::LuaTable& world);
  void blockBlockImpact(RenderObjectData* a, RenderObjectData* b, const lua::LuaTable& world);
  float damageBlock(const lua::LuaTable& world, RenderObjectData* block, float factor, float impact,
                    bool* shielded);
  void startWobble(RenderObjectData* record, float impact, bool onlyWhenDamped);
  void leaveSensor(RenderObjectData* sensor, RenderObjectData* other);
  lua::LuaTable deadBlocksTable();

  void createJoint(lua::LuaState* state, int descriptionIndex);
  void linkJointEnds(const lang::String& end1, const lang::String& end2);
  void linkLevelGoal(const lang::String& goal, const lang::String& other);

  std::exception_ptr m_callbackError;
  // How many Box2D calls that may call back are running (see destroyBodyLocked).
  int m_callsThatCallBack = 0;
  // The contact tests set the tables and flags that level loading sets in the game.
  friend struct ContactsTestAccess;
  // trails/compound:
 public:
  // Exactly two empty shot trails, the first one current (every level load).
  void clearTrajectories();
  // The trail the scripts add to; null before the first level load.
  TrajectoryData* getCurrentTrajectory();
  // A body with one fixture for each shape of the compound shape list but the last (the
  // game never calls it). The flags and the last number are not used; a shape Box2D would
  // refuse is a script error and no body is made.
  b2Body* createCompoundBody(float x, float y, float angle, float density, float friction,
                             float restitution, bool, bool, float);
  // Breaks a compound body into its blocks: "spawnNewObject"(name_i, definition, x, y,
  // angle) for each part, then the object's removal (the game never calls it).
  void spawnBrokenCompoundBodies(RenderObjectData* record);

 private:
  // The trails tests set the simulation settings that level loading copies.
  friend struct TrailsTestAccess;
  friend struct CompoundTestAccess;
  // The fixtures and part arrays of a compound body, one child table after the other.
  void buildCompoundParts(lua::LuaState* state, const lua::LuaTable& children,
                          const lang::String& name, float density, float friction,
                          float restitution, RenderObjectData* record, b2Body* body);
  // A compound part's composite sprite, or else its plain sprite, from the registry.
  void resolvePartSprite(RenderObjectData* record, int part, const lang::String& sprite);
  // Why Box2D would refuse a shape of the compound list on a body of this density (it
  // aborts the process), or null.
  static const char* compoundShapeProblem(const b2Shape& shape, float density);
};
