// Joints: springs, welds, hinges, sliders and removal links made from the scripts'
// description tables, their motors and limits, and breaking by impact. Box2D aborts the
// process on a joint between a body and itself, a lower limit above the upper one or a
// value that is not a number, so every such value from a script or a level is refused
// with a script error before it reaches Box2D.

#include <cfloat>
#include <cmath>

#include "lang/Format.h"
#include "lang/Math.h"
#include "lang/Saturate.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "physics/B2Adapter.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"
#include "world/ScriptFields.h"

namespace {

enum JointType { kDistance = 1, kWeld = 2, kRevolute = 3, kPrismatic = 4, kRemovalLink = 5 };

const float kDefaultFrequency = 4;
const float kDefaultDampingRatio = 0.5f;
const float kDefaultMaxTorque = 10000;
const float kRevoluteUpperLimit = lang::Math::PI;
const float kPrismaticUpperLimit = 5;
const float kDefaultDestroyTimer = 1;
const char* const kCreateJoint = "createJoint";
// coordType 1 reads its world anchors from these arguments of the script call.
const int kFirstWorldAnchorArgument = 6;

// Throws a script error carrying the message. Every refusal in this file goes through here, so
// nothing after the call runs.
[[noreturn]] void refuse(const lang::Format& message) {
  throw lua::LuaException(message);
}

// Returns the value unchanged so reads can be wrapped inline. A NaN or infinite value is refused
// with the function, key and joint name in the message.
float finite(float value, const char* function, const lang::String& joint, const char* key) {
  if (!physics::isFinite(value)) {
    refuse(lang::Format("{0}: '{1}' of joint '{2}' is not a finite number", function, key, joint));
  }
  return value;
}

// Equal limits pass. Only a lower limit strictly above the upper one is refused, for example 4
// against π.
void checkLimits(float lower, float upper, const char* function, const lang::String& joint) {
  if (lower > upper) {
    refuse(lang::Format("{0}: joint '{1}' has its lower limit {2} above its upper limit {3}",
                        function, joint, lower, upper));
  }
}

// The reads of one description table: numbers that are not finite are refused.
class Description {
 public:
  // Keeps references, so the table and the joint name must outlive the Description. Each one lives
  // only within the call that built it.
  Description(const lua::LuaTable& table, const char* function, const lang::String& joint)
      : m_table(table), m_function(function), m_joint(joint) {}

  // The fallback goes through the same finite check as a stored value. A non-finite fallback taken
  // from a stored table is refused as well.
  float number(const char* key, float fallback) const {
    return finite(scriptfields::numberOr(m_table, key, fallback), m_function, m_joint, key);
  }
  // Booleans need no check. A missing or non-boolean key yields the fallback.
  bool flag(const char* key, bool fallback) const {
    return scriptfields::booleanOr(m_table, key, fallback);
  }
  // These tell an absent key from one that is present. Callers use them to change or store only
  // what the script actually gave, rather than a fallback.
  bool hasNumber(const char* key) const { return scriptfields::isNumber(m_table, key); }
  bool hasBoolean(const char* key) const { return scriptfields::isBoolean(m_table, key); }

 private:
  const lua::LuaTable& m_table;
  const char* m_function;
  const lang::String& m_joint;
};

// A frequency above 0 makes a spring with Box2D's own conversion of frequency and damping
// ratio; 0 or less holds the two anchors at the joint's length.
void setSpring(b2DistanceJoint* joint, float frequency, float dampingRatio) {
  // Both stay 0 on the rigid branch, so setting them below turns any earlier spring off.
  float stiffness = 0;
  float damping = 0;
  float length = joint->GetLength();
  // Opening the length range lets the spring stretch and compress freely. On the rigid branch,
  // pinning min and max to the current length makes the joint hold its length.
  if (frequency > 0) {
    b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(),
                      joint->GetBodyB());
    joint->SetMaxLength(FLT_MAX);
    joint->SetMinLength(0);
  } else {
    joint->SetMaxLength(length);
    joint->SetMinLength(length);
  }
  joint->SetStiffness(stiffness);
  joint->SetDamping(damping);
}

// The motor and limit operations that hinges and sliders share.
class MotorJoint {
 public:
  // Must only be built from a revolute or prismatic joint. For those, exactly one of the two
  // pointers is set and every method dispatches on it.
  explicit MotorJoint(b2Joint* joint)
      : m_hinge(joint->GetType() == e_revoluteJoint ? static_cast<b2RevoluteJoint*>(joint)
                                                    : nullptr),
        m_slider(joint->GetType() == e_prismaticJoint ? static_cast<b2PrismaticJoint*>(joint)
                                                      : nullptr) {}

  float lowerLimit() const {
    return m_hinge ? m_hinge->GetLowerLimit() : m_slider->GetLowerLimit();
  }
  float upperLimit() const {
    return m_hinge ? m_hinge->GetUpperLimit() : m_slider->GetUpperLimit();
  }
  void enableMotor(bool on) { m_hinge ? m_hinge->EnableMotor(on) : m_slider->EnableMotor(on); }
  void setMotorSpeed(float speed) {
    m_hinge ? m_hinge->SetMotorSpeed(speed) : m_slider->SetMotorSpeed(speed);
  }
  void setMaxMotorTorque(float torque) {
    // The slider has no torque, so the same "maxTorque" value becomes its maximum motor force.
    m_hinge ? m_hinge->SetMaxMotorTorque(torque) : m_slider->SetMaxMotorForce(torque);
  }
  void enableLimit(bool on) { m_hinge ? m_hinge->EnableLimit(on) : m_slider->EnableLimit(on); }
  void setLimits(float lower, float upper) {
    m_hinge ? m_hinge->SetLimits(lower, upper) : m_slider->SetLimits(lower, upper);
  }

 private:
  b2RevoluteJoint* m_hinge;
  b2PrismaticJoint* m_slider;
};

// Writes the four anchor keys that every joint kind stores. What they hold depends on the kind and
// the coordType.
void setAnchors(lua::LuaTable& stored, float x1, float y1, float x2, float y2) {
  stored.setNumber("x1", x1);
  stored.setNumber("y1", y1);
  stored.setNumber("x2", x2);
  stored.setNumber("y2", y2);
}

}  // namespace

// The description table is the topmost argument. The call pushes no results.
int PhysicsWorld::createJointLua(lua::LuaState* state) {
  createJoint(state, state->top());
  return 0;
}

// Argument 1 must be a table of descriptions, and each value is built as one joint. Popping only
// the value leaves the key for next(). The restore returns the stack to its height at entry, even
// on a thrown error.
int PhysicsWorld::createJoints(lua::LuaState* state) {
  lua::LuaStackRestore restore(state);
  const int descriptions = 1;
  state->checkType(descriptions, lua::LuaState::TYPE_TABLE);
  state->pushNil();
  while (state->next(descriptions)) {
    createJoint(state, state->top());
    state->pop(1);
  }
  return 0;
}

// What every joint kind's builder reads: the description, the two bodies, how the anchors
// are given, the local anchors and their world points.
struct PhysicsWorld::JointRequest {
  // All references: a request is only valid during the createJoint call that fills it.
  const Description& read;
  lua::LuaState* state;  // coordType 1 reads its world anchors from the call's arguments
  const lang::String& name;
  b2Body* bodyA;
  b2Body* bodyB;
  int coordType;
  // The raw local anchors from the description. pointA and pointB are the same points turned into
  // world coordinates.
  float x1, y1, x2, y2;
  b2Vec2 pointA, pointB;
};

void PhysicsWorld::createJoint(lua::LuaState* state, int descriptionIndex) {
  static const char* const function = kCreateJoint;
  lua::LuaStackRestore restore(state);
  lua::LuaTable d = state->toTable(descriptionIndex);
  const lang::String name = d.getString("name");
  const Description read(d, function, name);
  // A missing type reads as 0 and matches no case below. Such a description is still stored and
  // recorded as a joint, but no Box2D joint is built.
  const int type = lang::saturatedInt(read.number("type", 0));
  // Rounds to the nearest integer: 1.6 gives floor(2.1) = 2 and 1.4 gives floor(1.9) = 1.
  const int coordType = lang::saturatedInt(std::floor(read.number("coordType", 0) + 0.5f));
  const lang::String end1 = d.getString("end1");
  const lang::String end2 = d.getString("end2");

  RenderObjectData* recordA = findObject(end1);
  RenderObjectData* recordB = findObject(end2);
  // If either end is unknown or has no body, nothing is stored or recorded and no error is raised.
  if (!recordA || !recordA->body || !recordB || !recordB->body) {
    return;
  }
  b2Body* bodyA = recordA->body;
  b2Body* bodyB = recordB->body;
  // Only these types create a Box2D joint. So only they need an unlocked world and two distinct
  // bodies, and removal links may be made during a step.
  const bool physical = type != kRemovalLink && type >= kDistance && type <= kPrismatic;
  if (physical) {
    checkWorldUnlocked(function);
    if (bodyA == bodyB) {
      refuse(lang::Format("{0}: joint '{1}' joins object '{2}' to itself", function, name, end1));
    }
  }
  // Every table the joint needs is fetched before anything changes.
  lua::LuaTable joints = m_objectsTable.getTable("joints");
  // The fetched world entries are not used here. Fetching them makes a missing entry fail now
  // rather than in linkJointEnds, after the joint exists.
  lua::LuaTable world = m_objectsTable.getTable("world");
  world.getTable(end1);
  world.getTable(end2);

  lua::LuaTable stored(state);
  stored.setString("name", name);
  stored.setString("end1", end1);
  stored.setString("end2", end2);
  stored.setNumber("type", float(type));
  stored.setNumber("coordType", float(coordType));
  // breakable and breakForce are copied only when given. removeBreakableJointsFromObject needs
  // both before a joint can break.
  if (read.hasBoolean("breakable")) {
    stored.setBoolean("breakable", d.getBoolean("breakable"));
  }
  if (read.hasNumber("breakForce")) {
    stored.setNumber("breakForce", read.number("breakForce", 0));
  }

  const float x1 = read.number("x1", 0);
  const float y1 = read.number("y1", 0);
  const float x2 = read.number("x2", 0);
  const float y2 = read.number("y2", 0);
  // Turns the local anchors into world points. The weld, hinge and slider builders anchor on
  // these, and the distance builder's coordType 2 uses them to measure its length.
  const b2Vec2 pointA = bodyA->GetWorldPoint(b2Vec2(x1, y1));
  const b2Vec2 pointB = bodyB->GetWorldPoint(b2Vec2(x2, y2));

  jointData record;
  record.name = name;
  record.end1 = end1;
  record.end2 = end2;
  record.coordType = coordType;

  const JointRequest request{read, state, name, bodyA, bodyB,  coordType,
                             x1,   y1,    x2,   y2,    pointA, pointB};
  // Each builder writes its own keys into stored and returns the Box2D joint. A removal link only
  // describes itself and leaves record.joint untouched.
  switch (type) {
    case kDistance:
      record.joint = createDistanceJoint(request, stored);
      break;
    case kWeld:
      record.joint = createWeldJoint(request, stored);
      break;
    case kRevolute:
      record.joint = createRevoluteJoint(request, stored);
      break;
    case kPrismatic:
      record.joint = createPrismaticJoint(request, stored);
      break;
    case kRemovalLink:
      describeRemovalLink(request, stored);
      break;
    default:
      break;
  }

  // Removal links and physical joints are kept in separate lists. destroyJointLua searches both,
  // while the limit, break and speed functions look only at m_joints.
  if (type == kRemovalLink) {
    m_removalLinks.add(record);
  } else {
    m_joints.add(record);
    // Jointed blocks keep moving a little; that must not hold up the end of a shot.
    if (!recordA->isQuib && !recordB->isQuib) {
      recordA->ignoredByMotionCheck = true;
      recordB->ignoredByMotionCheck = true;
    }
  }
  // Stored under the joint's name. A second joint with the same name replaces the first one's
  // table entry, while both records stay in m_joints.
  joints.setTable(name, stored);
  // Runs for every type, including removal links.
  linkJointEnds(end1, end2);
}

b2Joint* PhysicsWorld::createDistanceJoint(const JointRequest& r, lua::LuaTable& stored) {
  const float frequency = r.read.number("frequency", kDefaultFrequency);
  const float dampingRatio = r.read.number("dampingRatio", kDefaultDampingRatio);
  b2DistanceJointDef def;
  def.bodyA = r.bodyA;
  def.bodyB = r.bodyB;
  def.collideConnected = r.read.flag("collideConnected", false);
  // The body origins in world coordinates.
  const b2Vec2 originA = r.bodyA->GetPosition();
  const b2Vec2 originB = r.bodyB->GetPosition();
  switch (r.coordType) {
    case 0:
      // Local anchors keep their zero default, so the joint ties the two origins at their current
      // distance. The stored anchors are those world origins.
      def.length = (originB - originA).Length();
      setAnchors(stored, originA.x, originA.y, originB.x, originB.y);
      break;
    case 1: {
      // World anchors given as offsets from the body origins, not turned into the
      // bodies' frames.
      float anchors[4];
      for (int i = 0; i < 4; ++i) {
        anchors[i] = finite(r.state->toNumber(kFirstWorldAnchorArgument + i), kCreateJoint, r.name,
                            "world anchor");
      }
      const b2Vec2 worldA(anchors[0], anchors[1]);
      const b2Vec2 worldB(anchors[2], anchors[3]);
      // Subtracting without rotation gives true local anchors only while a body is unrotated.
      def.localAnchorA = worldA - originA;
      def.localAnchorB = worldB - originB;
      def.length = (worldB - worldA).Length();
      setAnchors(stored, worldA.x, worldA.y, worldB.x, worldB.y);
      break;
    }
    // coordType 2 takes x1..y2 as local anchors. The length is the current distance between their
    // world points.
    case 2:
      def.localAnchorA.Set(r.x1, r.y1);
      def.localAnchorB.Set(r.x2, r.y2);
      def.length = (r.pointB - r.pointA).Length();
      setAnchors(stored, r.x1, r.y1, r.x2, r.y2);
      break;
    default:
      // Any other coordType joins the origins with length 1, whatever their actual distance.
      def.length = 1;
      setAnchors(stored, 0, 0, 0, 0);
      break;
  }
  b2DistanceJoint* joint = static_cast<b2DistanceJoint*>(m_world->CreateJoint(&def));
  // The spring is set after creation because setSpring reads the joint's length and bodies.
  setSpring(joint, frequency, dampingRatio);
  stored.setNumber("frequency", frequency);
  stored.setNumber("dampingRatio", dampingRatio);
  stored.setBoolean("collideConnected", def.collideConnected);
  return joint;
}

b2Joint* PhysicsWorld::createWeldJoint(const JointRequest& r, lua::LuaTable& stored) {
  b2WeldJointDef def;
  // The weld sits halfway between the two world anchors: (0,0) and (2,4) give (1,2).
  def.Initialize(r.bodyA, r.bodyB, 0.5f * (r.pointA + r.pointB));
  def.collideConnected = r.read.flag("collideConnected", false);
  b2Joint* joint = m_world->CreateJoint(&def);
  setAnchors(stored, r.x1, r.y1, r.x2, r.y2);
  stored.setBoolean("collideConnected", def.collideConnected);
  return joint;
}

b2Joint* PhysicsWorld::createRevoluteJoint(const JointRequest& r, lua::LuaTable& stored) {
  b2RevoluteJointDef def;
  // The hinge turns about end1's anchor point. end2's anchor is not used.
  def.Initialize(r.bodyA, r.bodyB, r.pointA);
  def.enableMotor = r.read.flag("motor", false);
  def.motorSpeed = r.read.number("motorSpeed", 0);
  def.maxMotorTorque = r.read.number("maxTorque", kDefaultMaxTorque);
  def.enableLimit = r.read.flag("limit", false);
  def.lowerAngle = r.read.number("lowerLimit", 0);
  def.upperAngle = r.read.number("upperLimit", kRevoluteUpperLimit);
  def.collideConnected = r.read.flag("collideConnected", false);
  // Checked before CreateJoint so Box2D never sees inverted limits. The defaults 0 and π always
  // pass.
  checkLimits(def.lowerAngle, def.upperAngle, kCreateJoint, r.name);
  const bool isMenuJoint = r.read.flag("isMenuJoint", false);
  b2Joint* joint = m_world->CreateJoint(&def);
  stored.setBoolean("motor", def.enableMotor);
  stored.setNumber("motorSpeed", def.motorSpeed);
  stored.setNumber("maxTorque", def.maxMotorTorque);
  stored.setBoolean("limit", def.enableLimit);
  stored.setNumber("lowerLimit", def.lowerAngle);
  stored.setNumber("upperLimit", def.upperAngle);
  stored.setBoolean("backAndForth", r.read.flag("backAndForth", false));
  setAnchors(stored, r.x1, r.y1, r.x2, r.y2);
  stored.setBoolean("collideConnected", def.collideConnected);
  if (isMenuJoint) {
    stored.setBoolean("isMenuJoint", true);
    // Records this hinge's name in the objects table. A later menu joint overwrites it.
    m_objectsTable.setString("rotatingMenuJoint", r.name);
  }
  return joint;
}

b2Joint* PhysicsWorld::createPrismaticJoint(const JointRequest& r, lua::LuaTable& stored) {
  // The slide axis is given in world coordinates and defaults to (0,0).
  const float axisX = r.read.number("worldAxisX", 0);
  const float axisY = r.read.number("worldAxisY", 0);
  b2PrismaticJointDef def;
  def.Initialize(r.bodyA, r.bodyB, r.pointA, b2Vec2(axisX, axisY));
  // Unlike the hinge, the slider's limit, motor and back-and-forth default to on.
  def.enableLimit = r.read.flag("limit", true);
  def.lowerTranslation = r.read.number("lowerLimit", 0);
  def.upperTranslation = r.read.number("upperLimit", kPrismaticUpperLimit);
  def.enableMotor = r.read.flag("motor", true);
  def.motorSpeed = r.read.number("motorSpeed", 0);
  def.maxMotorForce = r.read.number("maxTorque", kDefaultMaxTorque);
  def.collideConnected = r.read.flag("collideConnected", false);
  checkLimits(def.lowerTranslation, def.upperTranslation, kCreateJoint, r.name);
  b2Joint* joint = m_world->CreateJoint(&def);
  stored.setBoolean("limit", def.enableLimit);
  stored.setNumber("lowerLimit", def.lowerTranslation);
  stored.setNumber("upperLimit", def.upperTranslation);
  stored.setBoolean("motor", def.enableMotor);
  stored.setNumber("motorSpeed", def.motorSpeed);
  stored.setNumber("maxTorque", def.maxMotorForce);
  setAnchors(stored, r.x1, r.y1, r.x2, r.y2);
  stored.setNumber("worldAxisX", axisX);
  stored.setNumber("worldAxisY", axisY);
  stored.setBoolean("collideConnected", def.collideConnected);
  stored.setBoolean("backAndForth", r.read.flag("backAndForth", true));
  return joint;
}

void PhysicsWorld::describeRemovalLink(const JointRequest& r, lua::LuaTable& stored) {
  setAnchors(stored, r.x1, r.y1, r.x2, r.y2);
  // A removal link has no Box2D joint. Its table keeps only the anchors and the destroy timer, 1
  // by default.
  stored.setNumber("destroyTimer", r.read.number("destroyTimer", kDefaultDestroyTimer));
}

void PhysicsWorld::linkJointEnds(const lang::String& end1, const lang::String& end2) {
  lua::LuaTable world = m_objectsTable.getTable("world");
  lua::LuaTable first = world.getTable(end1);
  lua::LuaTable second = world.getTable(end2);
  // When either end has a sensorType entry, each end names the other as its linkedObject.
  if (!first.isNil("sensorType") || !second.isNil("sensorType")) {
    first.setString("linkedObject", end2);
    second.setString("linkedObject", end1);
  }
  // Called both ways because either end may be the level goal.
  linkLevelGoal(end1, end2);
  linkLevelGoal(end2, end1);
}

// A level goal jointed to a bubble sits in it: the bubble lists the goals it holds.
void PhysicsWorld::linkLevelGoal(const lang::String& goal, const lang::String& other) {
  lua::LuaTable world = m_objectsTable.getTable("world");
  lua::LuaTable goalEntry = world.getTable(goal);
  if (goalEntry.isNil("levelGoal")) {
    return;
  }
  lua::LuaTable otherEntry = world.getTable(other);
  // Looks up the other object's block definition by the name in its "definition" field, to read
  // its material.
  lua::LuaTable definition =
      m_blockTable.getTable("blocks").getTable(otherEntry.getString("definition"));
  if (definition.getString("material") != "bubble") {
    // A goal jointed to anything but a bubble just names it as its linkedObject.
    goalEntry.setString("linkedObject", other);
    return;
  }
  goalEntry.setString("linkedBubble", other);
  if (otherEntry.isTable("linkedGrunks")) {
    lua::LuaTable grunks = otherEntry.getTable("linkedGrunks");
    // Appends at the next index of the 1-based list: a bubble that already holds 2 goals stores
    // the new one at 3.
    grunks.setString(grunks.size() + 1, goal);
  } else {
    lua::LuaTable grunks(otherEntry.state());
    grunks.setString(1, goal);
    otherEntry.setTable("linkedGrunks", grunks);
  }
}

// Physical joints are searched first and removal links second. Only the first match is removed,
// and an unknown name does nothing.
void PhysicsWorld::destroyJointLua(const lang::String& name) {
  for (int i = 0; i < m_joints.size(); ++i) {
    if (m_joints[i].name != name) {
      continue;
    }
    // The lock check comes before any change, so a refusal leaves the table entry and the record
    // in place.
    if (m_joints[i].joint) {
      checkWorldUnlocked("destroyJoint");
    }
    m_objectsTable.getTable("joints").remove(name);
    if (m_joints[i].joint) {
      m_world->DestroyJoint(m_joints[i].joint);
    }
    m_joints.remove(i);
    return;
  }
  // Removal links have no Box2D joint, so they are removed without a lock check.
  for (int i = 0; i < m_removalLinks.size(); ++i) {
    if (m_removalLinks[i].name == name) {
      m_objectsTable.getTable("joints").remove(name);
      m_removalLinks.remove(i);
      return;
    }
  }
}

int PhysicsWorld::setJointParameters(lua::LuaState* state) {
  static const char* const function = "setJointParameters";
  lua::LuaStackRestore restore(state);
  lua::LuaTable changes = state->toTable(state->top());
  const lang::String name = changes.getString("name");
  jointData* record = nullptr;
  for (jointData& candidate : m_joints) {
    if (candidate.name == name) {
      record = &candidate;
      break;
    }
  }
  // An unknown name or a removal link is ignored without an error.
  if (!record || !record->joint) {
    return 0;
  }
  const Description read(changes, function, name);
  lua::LuaTable stored = m_objectsTable.getTable("joints").getTable(name);
  b2Joint* joint = record->joint;

  switch (joint->GetType()) {
    case e_distanceJoint: {
      const Description current(stored, function, name);
      // A key not given falls back to the stored value, and then to 0. For example, {frequency=2}
      // with a stored dampingRatio of 0.5 makes setSpring(2, 0.5).
      const float frequency = read.number("frequency", current.number("frequency", 0));
      const float dampingRatio = read.number("dampingRatio", current.number("dampingRatio", 0));
      // The joint changes only when one of the two numbers is given. Only the given ones are
      // written back.
      if (read.hasNumber("frequency") || read.hasNumber("dampingRatio")) {
        setSpring(static_cast<b2DistanceJoint*>(joint), frequency, dampingRatio);
      }
      if (read.hasNumber("frequency")) {
        stored.setNumber("frequency", frequency);
      }
      if (read.hasNumber("dampingRatio")) {
        stored.setNumber("dampingRatio", dampingRatio);
      }
      break;
    }
    case e_revoluteJoint:
    case e_prismaticJoint: {
      MotorJoint motor(joint);
      // Every value is checked before the first one is applied.
      const float newLower = read.number("lowerLimit", motor.lowerLimit());
      const float newUpper = read.number("upperLimit", motor.upperLimit());
      checkLimits(newLower, newUpper, function, name);
      // The 0 fallback is never applied. Speed and torque change only when their keys are present.
      const float speed = read.number("motorSpeed", 0);
      const float maxTorque = read.number("maxTorque", 0);

      if (read.hasBoolean("motor")) {
        motor.enableMotor(changes.getBoolean("motor"));
        stored.setBoolean("motor", changes.getBoolean("motor"));
      }
      if (read.hasNumber("motorSpeed")) {
        motor.setMotorSpeed(speed);
        stored.setNumber("motorSpeed", speed);
      }
      if (read.hasNumber("maxTorque")) {
        motor.setMaxMotorTorque(maxTorque);
        stored.setNumber("maxTorque", maxTorque);
      }
      if (read.hasBoolean("limit")) {
        motor.enableLimit(changes.getBoolean("limit"));
        stored.setBoolean("limit", changes.getBoolean("limit"));
      }
      // Both limits go to Box2D together, but only the keys that were given are written back.
      if (read.hasNumber("lowerLimit") || read.hasNumber("upperLimit")) {
        motor.setLimits(newLower, newUpper);
        if (read.hasNumber("lowerLimit")) {
          stored.setNumber("lowerLimit", newLower);
        }
        if (read.hasNumber("upperLimit")) {
          stored.setNumber("upperLimit", newUpper);
        }
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

void PhysicsWorld::removeJointsFromObject(const lang::String& name) {
  // The lock check is needed only if a matching record has a Box2D joint to destroy. It runs
  // before anything is removed.
  for (const jointData& record : m_joints) {
    if ((record.end1 == name || record.end2 == name) && record.joint) {
      checkWorldUnlocked("removeJointsFromObject");
      break;
    }
  }
  // The scripts' joint table is required here (its absence is a script error before
  // anything changes).
  lua::LuaTable joints = m_objectsTable.getTable("joints");
  // Removal links are released before the joints.
  releaseRemovalLinksOf(name, joints);
  // i advances only past kept records, because remove(i) shifts the next record into slot i.
  for (int i = 0; i < m_joints.size();) {
    jointData& record = m_joints[i];
    if (record.end1 != name && record.end2 != name) {
      ++i;
      continue;
    }
    if (record.joint) {
      m_world->DestroyJoint(record.joint);
    }
    joints.remove(record.name);
    m_joints.remove(i);
  }
}

void PhysicsWorld::setRevoluteJointSpeed(const lang::String& name, float speed) {
  // A non-finite speed is refused before any joint changes.
  finite(speed, "setRevoluteJointSpeed", name, "speed");
  for (jointData& record : m_joints) {
    // No break: every revolute record with this name gets the speed.
    if (record.name == name && record.joint && record.joint->GetType() == e_revoluteJoint) {
      static_cast<b2RevoluteJoint*>(record.joint)->SetMotorSpeed(speed);
    }
  }
}

// Called from the contact callbacks: nothing here touches the physics world, the broken
// joints are destroyed by the world update after the step.
void PhysicsWorld::removeBreakableJointsFromObject(const lang::String& name, float impact) {
  // Fetched lazily, so an object with no joints never touches the scripts' joint table.
  lua::LuaTable joints;
  for (int i = 0; i < m_joints.size();) {
    const jointData& record = m_joints[i];
    if (record.end1 != name && record.end2 != name) {
      ++i;
      continue;
    }
    if (!joints.state()) {
      joints = m_objectsTable.getTable("joints");
    }
    lua::LuaTable stored = joints.getTable(record.name);
    // The break needs an impact strictly above breakForce. With breakForce 10, an impact of 10
    // holds and 10.5 breaks.
    if (scriptfields::isTrue(stored, "breakable") && scriptfields::isNumber(stored, "breakForce") &&
        stored.getNumber("breakForce") < impact) {
      // Copied out before remove(i), which invalidates the record reference.
      m_brokenJoints.add(record);
      joints.remove(record.name);
      m_joints.remove(i);
    } else {
      ++i;
    }
  }
}

void PhysicsWorld::checkJointLimits(const lang::String& name) {
  for (jointData& record : m_joints) {
    if (record.name != name || !record.joint) {
      continue;
    }
    b2Joint* joint = record.joint;
    if (joint->GetType() == e_revoluteJoint) {
      b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(joint);
      const float speed = hinge->GetMotorSpeed();
      const float angle = hinge->GetJointAngle();
      // Reverses the motor only while it drives further past a limit. A speed of 2 at the upper
      // angle becomes -2. Once reversed, the joint is not flipped again while it is still past
      // that limit.
      if (hinge->IsLimitEnabled() && hinge->IsMotorEnabled() &&
          ((speed > 0 && angle >= hinge->GetUpperLimit()) ||
           (speed < 0 && angle <= hinge->GetLowerLimit()))) {
        hinge->SetMotorSpeed(-speed);
      }
    } else if (joint->GetType() == e_prismaticJoint) {
      b2PrismaticJoint* slider = static_cast<b2PrismaticJoint*>(joint);
      const float speed = slider->GetMotorSpeed();
      const float translation = slider->GetJointTranslation();
      // The turn at the lower end does not ask for limits or motor: sliders have always
      // come back this way.
      if ((slider->IsLimitEnabled() && slider->IsMotorEnabled() && speed > 0 &&
           translation >= slider->GetUpperLimit()) ||
          (speed < 0 && translation <= slider->GetLowerLimit())) {
        slider->SetMotorSpeed(-speed);
      }
    }
  }
}

// Counts physical joints, with or without a Box2D joint. Removal links are not counted.
bool PhysicsWorld::checkJointsForObject(const lang::String& name) {
  for (const jointData& record : m_joints) {
    if (record.end1 == name || record.end2 == name) {
      return true;
    }
  }
  return false;
}
