#pragma once

// The physics world of the game: the Box2D world with the named objects in it (their
// records, bodies and script tables), joints and removal links, gravity fields, compound
// bodies, shot trails and the aiming prediction, and the fixed-step update with the object
// reports. It is the listener Box2D calls back on contacts and destructions, and the
// contact filter.
//
// It is given the script table of the game (whose callbacks it calls, whose "objects",
// "deadBlocks", "scoreTable" and "worldAttributes" it reads and writes), the resources
// (sprites of new objects, rolling sounds), the block table the data files fill, and a
// question for whether the level editor is on (contacts do no damage then). The game
// object registers most of the script functions below directly on this object.
//
// The methods are spread over one source file per area (PhysicsWorld_<area>.cpp).

#include <box2d/box2d.h>

#include <exception>
#include <functional>

#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "lua/LuaTable.h"
#include "math/float2.h"
#include "world/JointData.h"
#include "world/ScriptFields.h"
#include "world/TrajectoryData.h"

namespace game {
class Resources;
}

struct RenderObjectData;

class PhysicsWorld : private b2ContactListener,
                     private b2ContactFilter,
                     private b2DestructionListener {
 public:
  using jointData = GameJointData;
  using TrajectoryData = GameTrajectoryData;
  using ObjectTable = lang::Hashtable<lang::String, RenderObjectData*, lang::Hash<lang::String> >;
  using DepthBuckets = lang::Hashtable<int, lang::Array<lang::String>, lang::Hash<int> >;
  // The loudest rolling object of each material (wood, rock, light) in one frame.
  struct FrameVolumes {
    float byMaterial[3] = {0, 0, 0};
  };
  // The level's limits in physics units: an object outside them is reported frozen.
  struct LevelLimits {
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
  };

  // Starts with an empty world without gravity, sleeping allowed.
  PhysicsWorld(lua::LuaObject& game, game::Resources* resources, const lua::LuaTable& blockTable,
               std::function<bool()> isEditing);
  // Frees the object records, the world and the unfinished compound shapes.
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---------------------------------------------------------------------------------
  // The script functions, grouped by the file that builds them.
  // ---------------------------------------------------------------------------------
  // --- Object records (PhysicsWorld_objects.cpp)
  // The material by its name ("wood", "rock", ...); an unknown name changes nothing.
  void setMaterial(const lang::String& name, const lang::String& materialName);
  // One numbered setting of the record (1 to 34; see the cases in the source).
  void setObjectParameter(const lang::String& name, float id, float value);
  // The object reports write its velocity to its table.
  void setRecordVelocity(const lang::String& name, bool on);
  // Gravity fields push it away, weakly, instead of pulling.
  void setRevertGravity(const lang::String& name, bool on);

  // --- Creating physics objects (PhysicsWorld_create.cpp)
  // Density 0 makes a static body (the box also at density 100). The polygon and the line
  // take their points from the vertex list; their width and height are only stored.
  void createBoxLua(const lang::String& name, const lang::String& sprite, float x, float y,
                    float width, float height, float density, float friction, float restitution,
                    bool collisionEnabled, bool isQuib, float zOrder);
  void createCircleLua(const lang::String& name, const lang::String& sprite, float x, float y,
                       float radius, float density, float friction, float restitution,
                       bool collisionEnabled, bool isQuib, float zOrder);
  void createPolygonLua(const lang::String& name, const lang::String& sprite, float x, float y,
                        float width, float height, float density, float friction, float restitution,
                        bool collisionEnabled, bool isQuib, float zOrder);
  void createLineShapeLua(const lang::String& name, const lang::String& sprite, float x, float y,
                          float width, float height, float density, float friction,
                          float restitution, bool collisionEnabled, bool isQuib, float zOrder);
  void clearVertices();
  // A point of the vertex list, relative to the body's origin.
  void addVertex(float x, float y);

  // --- Body control and removal (PhysicsWorld_bodies.cpp)
  // An impulse or a force at a world point.
  void applyImpulse(const lang::String& name, float ix, float iy, float px, float py);
  void applyForce(const lang::String& name, float fx, float fy, float px, float py);
  void setPosition(const lang::String& name, float x, float y);
  void setRotation(const lang::String& name, float angle);
  void setVelocity(const lang::String& name, float vx, float vy);
  void setAngularVelocity(const lang::String& name, float w);
  float getAngularVelocity(const lang::String& name);
  // The speed (length of the linear velocity).
  float getVelocity(const lang::String& name);
  // Two results: vx, vy.
  int getLinearVelocity(lua::LuaState* state);
  void setLinearDampingForBody(const lang::String& name, float damping);
  // The sensor flag of every fixture of the body.
  void setAsSensor(const lang::String& name, bool on);
  void multiplyVelocity(const lang::String& name, float factor);
  // World units per physics unit (see physicsScale).
  void setPhysicsSimulationScale(float scale);
  void setPhysicsEnabled(bool on);
  bool isPhysicsEnabled();
  void removeObject(const lang::String& name);
  void setSleeping(const lang::String& name, bool asleep);
  // In or out of the simulation, and colliding or not (which also makes it active).
  void setActive(const lang::String& name, bool active);
  void setCollisionEnabled(const lang::String& name, bool enabled);

  // --- Physics queries (PhysicsWorld_queries.cpp)
  // The drawn (interpolated) angle.
  float getAngle(const lang::String& name);
  // Each takes its arguments from the Lua stack and pushes its results.
  int getIntersectingObjects(lua::LuaState* state);
  int getRayCastedObjects(lua::LuaState* state);
  int getWorldPoint(lua::LuaState* state);
  int getLocalPoint(lua::LuaState* state);

  // --- Gravity fields and sensors (PhysicsWorld_gravity.cpp)
  void setGravityForceMultiplier(float multiplier);
  float getGravityForceMultiplier();
  // A field's strength at its edge and at its centre.
  void setSensorMinimumAndMaximumForces(const lang::String& name, float minimum, float maximum);
  // The categories a field pulls, and those an object belongs to (negative: all).
  void setSensorGravityMask(const lang::String& name, int mask);
  void setObjectGravityCategory(const lang::String& name, int category);
  // Does nothing.
  void LinkSensor(const lang::String& name);

  // --- Joints (PhysicsWorld_joints.cpp)
  // From description tables on the Lua stack.
  int createJointLua(lua::LuaState* state);
  int createJoints(lua::LuaState* state);
  // A live joint or a removal link, by the joint's name.
  void destroyJointLua(const lang::String& name);
  int setJointParameters(lua::LuaState* state);
  // Every joint and removal link with the object at one end.
  void removeJointsFromObject(const lang::String& name);
  // The motor speed of every hinge of that joint name.
  void setRevoluteJointSpeed(const lang::String& name, float speed);
  // Breaks the object's breakable joints whose break force the impact exceeds.
  void removeBreakableJointsFromObject(const lang::String& name, float impact);
  // Reverses the motor of each joint of that name that has reached its limit.
  void checkJointLimits(const lang::String& name);

  // --- Shot trails and aiming prediction (PhysicsWorld_trails.cpp)
  void ClearSimulationTrajectory();
  // Moves the simulation quib ahead through the gravity fields and appends the points it
  // passes to the simulated aim points; false when there was nothing to predict.
  bool updateQuibTrajectoryTable();
  void setSelectedQuibDuringSimulation(const lang::String& name);
  float getAimingTime();
  void startNewTrajectory();
  void addToTrajectory(float unused, float x, float y);
  void addPuffToTrajectory(float unused, float x, float y);
  void setNormalTrailSprite(const lang::String& name);
  void setSpecialTrailSprite(const lang::String& name);

  // --- Compound bodies (PhysicsWorld_compound.cpp)
  // The compound shape list, which nothing turns into a body (see createCompoundBody).
  void clearShapesArray();
  void addBoxToCompoundListLua(const lang::String& name, float x, float y, float angle, float width,
                               float height);
  // The vertex list offset by (x, y), as one polygon or as one edge per pair of points;
  // the last three numbers are not used.
  void addPolygonToCompoundListLua(const lang::String& name, float x, float y, float unused1,
                                   float unused2, float unused3);
  void addLineToCompoundListLua(const lang::String& name, float x, float y, float unused1,
                                float unused2, float unused3);
  void addCircleToCompoundListLua(const lang::String& name, float x, float y, float unusedAngle,
                                  float radius);
  // These three do nothing ("finalizeCompoundObject" is the last one).
  void setCompoundShapeLinearDamping(const lang::String& name, float damping);
  void setCompoundShapeParameter(const lang::String& name, float first, float second);
  void createCompoundObject(const lang::String& name, float x, float y, float angle, float density,
                            float friction, float restitution, bool unusedFlag1, bool unusedFlag2,
                            float unusedNumber);
  int createCompoundBodyFromTable(lua::LuaState* state);

  // ---------------------------------------------------------------------------------
  // Read by the drawing.
  // ---------------------------------------------------------------------------------
  // World units per physics unit, as the scripts set it.
  float physicsScale() const { return m_physicsScale; }
  // The names of the objects of each drawing depth (the truncated z order), in the order
  // they were made.
  const DepthBuckets& depthBuckets() const { return m_depthBuckets; }
  // The record of the named object, or null.
  RenderObjectData* findObject(const lang::String& name) const;
  // The scripts' "objects" table (objects.world, objects.joints, ...).
  const lua::LuaTable& objectsTable() const { return m_objectsTable; }
  // The shot trails, in world units.
  const lang::Array<TrajectoryData>& trails() const { return m_trails; }
  // The points of the last predictions, physics units.
  const lang::Array<math::float2>& simulatedAimPoints() const { return m_simulatedAimPoints; }
  b2Body* selectedSimulationBody() const { return m_selectedSimulationBody; }

  // ---------------------------------------------------------------------------------
  // The world's state and its operations for the game object and the levels.
  // ---------------------------------------------------------------------------------
  b2World* getPhysicsWorld() const { return m_world; }
  bool physicsEnabled() const { return m_physicsEnabled; }
  // The record of the named object; for an unknown name the script error
  // "<function>: no object named '<name>'".
  RenderObjectData* getObjectRecord(const lang::String& name, const char* function) const;
  // Every function that changes the physics world calls this first: while Box2D steps
  // (inside a contact callback) it raises the script error
  // "<function>: the physics world is locked during a physics step", and while Box2D
  // destroys, disables or retypes a body (inside the callbacks that causes)
  // "<function>: the physics world is locked while a body is removed or disabled".
  void checkWorldUnlocked(const char* function) const;
  // Raises "<function>: object '<name>': <what> is <value>, outside the range -<limit> to
  // <limit>" (the world's ranges: physics::kMaxCoordinate, physics::kMaxSize); the value
  // is written with the digits that tell it from the limit.
  static void checkInRange(const char* function, const lang::String& name, const char* what,
                           float value, float limit);
  // Raises "<function>: object '<name>': <what> is <value>, not a finite number".
  static void checkFinite(const char* function, const lang::String& name, const char* what,
                          float value);
  // The named object's body; for an unknown name a diagnostic line and null.
  b2Body* getBody(const lang::String& name) const;
  // The name of the first record whose body is the given one, or an empty string.
  lang::String getBodyName(const b2Body* body) const;
  // Replaces the physics world (and every body and joint in it) by an empty one.
  void resetPhysicsWorld(const b2Vec2& gravity, bool allowSleep);
  // Gives a zeroed record the defaults of a new object: sensor fields "none" (-1), timer
  // -1, radius -1, scales 1, visible.
  static void initObjectRecord(RenderObjectData* record);
  // Frees the record's decorations when it owns them, then the record.
  static void destroyObjectRecord(RenderObjectData* record);
  // The objects tables of the quibs, the launched objects and the tracked objects
  // (gravity fields the prediction walks; an object may be in it more than once).
  const ObjectTable& quibs() const { return m_quibs; }
  const ObjectTable& launchedObjects() const { return m_launchedObjects; }
  const lang::Array<RenderObjectData*>& trackedObjects() const { return m_trackedObjects; }
  // The live joints, the removal links and the joints broken in the current frame.
  const lang::Array<jointData>& joints() const { return m_joints; }
  const lang::Array<jointData>& removalLinks() const { return m_removalLinks; }
  const lang::Array<jointData>& brokenJoints() const { return m_brokenJoints; }
  // The shapes collected for a compound body and their names, side by side.
  const lang::Array<b2Shape*>& compoundShapes() const { return m_compoundShapes; }
  const lang::Array<lang::String>& compoundShapeNames() const { return m_compoundShapeNames; }

  // Levels. A level load counts as loading (contacts are ignored then) from its start to
  // its end; the world's share of it is clearWorld, then removeAllObjects, then
  // applyWorldAttributes.
  bool loading() const { return m_loading; }
  void setLoading(bool loading) { m_loading = loading; }
  // Forgets the rolling sounds and the unused step time and fetches the scripts'
  // "deadBlocks" table.
  void clearWorld();
  // Removes every object with its body, every joint and removal link, and the shot trails;
  // with deterministic physics the world is then made anew.
  void removeAllObjects();
  // Copies the simulation settings from the scripts' world attributes; the gravity
  // multiplier too unless the level set its own.
  void applyWorldAttributes(const lua::LuaTable& attributes, bool multiplierFromLevel);
  void setDeterministicPhysics(bool on) { m_deterministicPhysics = on; }
  // Every how many steps the aiming prediction keeps a point, as the last level set it.
  int storePointsSampler() const { return m_storePointsSampler; }
  // The seconds between two spawns of the aiming stream, and its speed, as the last level
  // set them.
  float aimSpawnTime() const { return m_aimSpawnTime; }
  float aimSpeed() const { return m_aimSpeed; }
  // The scripts' "deadBlocks": the level's table once a level load fetched it, else the
  // one in the game's table.
  lua::LuaTable deadBlocksTable();

  // Bounds on the work a level's numbers can ask of one frame or one prediction, far
  // above any real game (the game steps at 1/35 s and predicts 60 steps): the shortest
  // physics step, the most steps one frame runs (the time beyond them is dropped), the
  // most steps one prediction runs, and the most predicted points kept between clears.
  static constexpr float MIN_TIME_STEP = 1e-4f;
  static constexpr int MAX_STEPS_PER_FRAME = 1000;
  static constexpr int MAX_SIMULATION_ITERATIONS = 10000;
  static constexpr int MAX_SIMULATED_AIM_POINTS = 10000;

  // The frame: the fixed physics steps with the script hooks around them and the
  // interpolated poses; then the object reports into the scripts' tables (the loudest
  // rolling object of each material goes into volumes); then the rolling sounds; and
  // after the scripts' update the joints broken in the frame go.
  void stepPhysics(float dt);
  void reportObjects(float dt, const LevelLimits& limits, FrameVolumes& volumes);
  void updateRollingSounds(const FrameVolumes& volumes);
  void destroyBrokenJoints();
  // The blend of two step angles the short way round (a pose crossing +-pi never swings
  // through 0).
  static float interpolateAngle(float newer, float older, float alpha);
  // The rolling-sound volume of a spinning body, capped at 1.
  static float rollingVolume(float angularSpeed, float radius, float mass);

  // One physics step of the world (10 velocity and 10 position iterations). The contact
  // callbacks run inside it and call the scripts; a failure there is kept (Box2D cannot
  // be unwound mid-step) and raised here once the step has finished.
  void stepWorld(float step);
  // Raises a failure kept from a callback, if any. Box2D also calls back outside a step
  // (EndContact while a body is destroyed or disabled): callers of those raise it after.
  void raiseCallbackError();
  // Box2D calls back (EndContact, SayGoodbye) while it destroys or disables a body or
  // changes its type, not only while it steps. These make such a call with the world
  // counted as locked until it returns, so a callback cannot change what Box2D is walking;
  // the caller raises a kept failure (raiseCallbackError) once its own work is done.
  void destroyBodyLocked(b2Body* body);
  void setBodyActiveLocked(b2Body* body, bool active);
  void setBodyTypeLocked(b2Body* body, b2BodyType type);
  // Adds one gravity field's force on one object for the coming physics step.
  void applySensorForceToObject(RenderObjectData* sensor, RenderObjectData* object);
  // Whether any live joint has the named object at one of its ends.
  bool checkJointsForObject(const lang::String& name);

  // Exactly two empty shot trails, the first one current (every level load).
  void clearTrajectories();
  // The trail the scripts add to; null before the first level load.
  TrajectoryData* getCurrentTrajectory();
  // The index of that trail in trails().
  int currentTrailIndex() const { return m_currentTrail; }
  // What the prediction takes from the level's world attributes: the steps it makes, the
  // multiple of the time step each one is, and every how many steps it keeps a point.
  int simulationIterations() const { return m_simulationIterations; }
  float simulationTimeStepMultiplier() const { return m_simulationTimeStepMultiplier; }
  // A body with one fixture for each shape of the compound shape list but the last (the
  // game never calls it). The flags and the last number are not used; a shape Box2D would
  // refuse is a script error and no body is made.
  b2Body* createCompoundBody(float x, float y, float angle, float density, float friction,
                             float restitution, bool unusedFlag1, bool unusedFlag2,
                             float unusedNumber);
  // Breaks a compound body into its blocks: "spawnNewObject"(name_i, definition, x, y,
  // angle) for each part, then the object's removal (the game never calls it).
  void spawnBrokenCompoundBodies(RenderObjectData* record);

 private:
  // Calls the function name of the game's table; a name the scripts do not define raises
  // one script error naming it.
  template <class... Args>
  void callScript(const char* name, const Args&... args);

  // --- objects, creation, bodies
  struct CreationArgs;
  // The checks every creator makes before it touches the world; returns objects.world.
  lua::LuaTable checkCreation(const CreationArgs& args);
  // Every finite vertex of the polygon list within the size range of a body (B2Adapter.h).
  void checkVertexRange(const CreationArgs& args) const;
  // The body builders of the four shapes (their values are checked already).
  // A body as every object of the game starts, plain or compound: awake, angular damping
  // 1, no linear damping.
  b2Body* createBody(float x, float y, float angle, bool isStatic);
  // The fixture of every object's shape, plain or compound: solid, colliding with
  // everything (the contact filter decides), record as its user data (null: set later).
  static b2FixtureDef objectFixture(const b2Shape* shape, float density, float friction,
                                    float restitution, RenderObjectData* record);
  b2Body* createBox(const CreationArgs& args);
  b2Body* createCircle(const CreationArgs& args);
  b2Body* createPolygon(const CreationArgs& args);
  b2Body* createLineShape(const CreationArgs& args);
  // Makes the record and the script table of a new body and enters them everywhere.
  RenderObjectData* enterObject(const CreationArgs& args, b2Body* body, lua::LuaTable& world);
  // Takes the record out of every list that points at it: the tracked list, the quib and
  // launched tables, other records' gravity sensors, its depth bucket.
  void forgetObject(RenderObjectData* record);
  // Removes every live joint record (and objects.joints entry) that names the object.
  void removeJointRecordsOf(const lang::String& name);
  // The scripts' objects.joints, or an unbound table when they keep none.
  lua::LuaTable scriptJoints() const;
  // Takes every removal link that names the object out of the links and out of joints
  // (when it is bound), and starts the removal of the object at the link's other end, if
  // there is one: after the "destroyTimer" of the link's entry in joints, or at once when
  // there is no entry.
  void releaseRemovalLinksOf(const lang::String& name, lua::LuaTable joints);

  // --- the frame
  float currentTimeStep() const;
  // A level's iteration count truncated to a whole number, at most
  // MAX_SIMULATION_ITERATIONS.
  static int boundedIterations(float iterations);
  void applyStepForces(RenderObjectData* record, float step);
  void applyPendingVelocities();
  void recordStepStates();
  void interpolatePoses(float alpha, float dt);
  void advanceWobble(RenderObjectData* record, float dt, int quarterTurns);
  void reportJointAnchors();

  // --- contacts
  // Box2D's callbacks.
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
  void SayGoodbye(b2Fixture* fixture) override;
  void SayGoodbye(b2Joint* joint) override;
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

  // --- joints
  struct JointRequest;
  // Reads the description table at the index, checks it and dispatches on its kind to one
  // of the builders below, then records the joint or link and links its ends' entries.
  void createJoint(lua::LuaState* state, int descriptionIndex);
  // One builder per kind: the Box2D joint, and its settings written to stored (the
  // entry of objects.joints).
  b2Joint* createDistanceJoint(const JointRequest& request, lua::LuaTable& stored);
  b2Joint* createWeldJoint(const JointRequest& request, lua::LuaTable& stored);
  b2Joint* createRevoluteJoint(const JointRequest& request, lua::LuaTable& stored);
  b2Joint* createPrismaticJoint(const JointRequest& request, lua::LuaTable& stored);
  // A removal link has no Box2D joint: only its anchors and timer are stored.
  void describeRemovalLink(const JointRequest& request, lua::LuaTable& stored);
  void linkJointEnds(const lang::String& end1, const lang::String& end2);
  void linkLevelGoal(const lang::String& goal, const lang::String& other);

  // --- compound bodies
  // The fixtures and part arrays of a compound body, one child table after the other.
  void buildCompoundParts(lua::LuaState* state, const lua::LuaTable& children,
                          const lang::String& name, float density, float friction,
                          float restitution, RenderObjectData* record, b2Body* body);
  // A compound part's composite sprite, or else its plain sprite, from the registry.
  void resolvePartSprite(RenderObjectData* record, int part, const lang::String& sprite);
  // Why Box2D would refuse a shape of the compound list on a body of this density (it
  // aborts the process), or null.
  static const char* compoundShapeProblem(const b2Shape& shape, float density);

  // --- what the world is given
  lua::LuaObject& m_game;
  game::Resources* m_resources;
  const lua::LuaTable& m_blockTable;
  std::function<bool()> m_isEditing;

  // --- the world's state
  b2World* m_world = nullptr;
  ObjectTable m_objects;
  DepthBuckets m_depthBuckets;
  ObjectTable m_quibs;
  ObjectTable m_launchedObjects;
  lang::Array<RenderObjectData*> m_trackedObjects;
  lang::Array<jointData> m_joints;
  lang::Array<jointData> m_removalLinks;
  lang::Array<jointData> m_brokenJoints;
  lua::LuaTable m_objectsTable;
  // The field names the per-frame object reports write (made at the first report).
  lua::LuaTable m_reportKeys;
  lua::LuaTable m_deadBlocks;
  b2Body* m_selectedSimulationBody = nullptr;
  lang::Array<b2Shape*> m_compoundShapes;
  lang::Array<lang::String> m_compoundShapeNames;
  lang::Array<math::float2> m_polygonVertices;
  bool m_deterministicPhysics = false;
  int m_stepStateIndex = 0;
  int m_rollingRockClip = -1;
  int m_rollingWoodClip = -1;
  int m_rollingLightClip = -1;
  int m_simulationIterations = 0;
  float m_simulationTimeStepMultiplier = 0;
  int m_storePointsSampler = 0;
  float m_aimSpawnTime = 0;
  float m_aimSpeed = 0;
  float m_physicsScale = 1;
  bool m_physicsEnabled = false;
  bool m_loading = false;
  float m_stepAccumulator = 0;
  float m_impactNorm = 10;
  float m_gravityForceMultiplier = 4;
  lang::Array<TrajectoryData> m_trails;
  int m_currentTrail = 0;
  lang::Array<math::float2> m_simulatedAimPoints;
  std::exception_ptr m_callbackError;
  // How many Box2D calls that may call back are running (see destroyBodyLocked).
  int m_callsThatCallBack = 0;
};

template <class... Args>
void PhysicsWorld::callScript(const char* name, const Args&... args) {
  scriptfields::requireFunction(m_game, name);
  m_game.call(name, args...);
}
