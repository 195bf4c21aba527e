// Creating physics objects: boxes, circles, convex polygons and chains of line segments,
// each with its body, fixtures, record, script table and depth bucket. Every value is
// checked before it reaches Box2D, whose assertions would end the process.

#include "game/CompoSpriteSet.h"
#include "game/Resources.h"
#include "lang/Format.h"
#include "lang/Saturate.h"
#include "lua/LuaException.h"
#include "physics/B2Adapter.h"
#include "world/NumberText.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"

// Arguments common to the four creators. A field that a shape does not use holds -1 (radius) or 0
// (width, height) and still passes the finiteness checks.
struct PhysicsWorld::CreationArgs {
  const char* function;  // the script function, for messages
  const char* type;      // "box", "circle", "polygon" or "line"
  lang::String name;
  lang::String sprite;
  float x, y;
  float width, height;  // box, polygon, line
  float radius;         // circle
  float density, friction, restitution;
  bool collisionEnabled, isQuib;
  float zOrder;
};

namespace {

// Polygon and edge radius of our boxes and lines (Box2D's default skin).
const float kSkin = 0.01f;
// The box creator also makes boxes of this density static.
const float kStaticBoxDensity = 100;

using numbertext::exact;
using numbertext::plain;

// Throws a LuaException whose message reads "function: object 'name': why", so nothing after a
// refusal runs.
[[noreturn]] void refuse(const char* function, const lang::String& name, const lang::String& why) {
  throw lua::LuaException(
      lang::Format("{0}: object '{1}': {2}", lang::String(function), name, why));
}

// Box2D would divide by the mass or the inertia of the body and end with NaN or abort.
lang::String noMass(const char* shape, float density) {
  return lang::Format(
             "the {0} has no usable mass at density {1}: it is too small, too large "
             "or too far off its body",
             lang::String(shape), exact(density))
      .format();
}

}  // namespace

// The filter values let every fixture meet every other, and ShouldCollide ignores them anyway. The
// creators pass a null record; enterObject attaches the real one after the body exists.
b2FixtureDef PhysicsWorld::objectFixture(const b2Shape* shape, float density, float friction,
                                         float restitution, RenderObjectData* record) {
  b2FixtureDef def;
  def.shape = shape;
  def.density = density;
  def.friction = friction;
  def.restitution = restitution;
  def.isSensor = false;
  def.filter.categoryBits = 1;
  def.filter.maskBits = 0xFFFF;
  def.filter.groupIndex = 0;
  def.userData.pointer = reinterpret_cast<uintptr_t>(record);
  return def;
}

void PhysicsWorld::checkFinite(const char* function, const lang::String& name, const char* what,
                               float value) {
  // Refuses NaN and both infinities.
  if (!physics::isFinite(value)) {
    refuse(
        function, name,
        lang::Format("{0} is {1}, not a finite number", lang::String(what), plain(value)).format());
  }
}

void PhysicsWorld::checkInRange(const char* function, const lang::String& name, const char* what,
                                float value, float limit) {
  // The negated form also refuses NaN. With limit 100, a value of 150 or -150 is refused.
  if (!(value >= -limit && value <= limit)) {
    refuse(function, name,
           lang::Format("{0} is {1}, outside the range -{2} to {2}", lang::String(what),
                        exact(value), plain(limit))
               .format());
  }
}

lua::LuaTable PhysicsWorld::checkCreation(const CreationArgs& a) {
  // Order of checks: unlocked world, unused name, finite values, position in range, non-negative
  // density and friction. Restitution is only checked for finiteness.
  checkWorldUnlocked(a.function);
  if (m_objects.containsKey(a.name)) {
    refuse(a.function, a.name, "an object of that name exists already");
  }
  checkFinite(a.function, a.name, "x", a.x);
  checkFinite(a.function, a.name, "y", a.y);
  checkFinite(a.function, a.name, "width", a.width);
  checkFinite(a.function, a.name, "height", a.height);
  checkFinite(a.function, a.name, "radius", a.radius);
  checkFinite(a.function, a.name, "density", a.density);
  checkFinite(a.function, a.name, "friction", a.friction);
  checkFinite(a.function, a.name, "restitution", a.restitution);
  checkFinite(a.function, a.name, "depth", a.zOrder);
  checkInRange(a.function, a.name, "x", a.x, physics::kMaxCoordinate);
  checkInRange(a.function, a.name, "y", a.y, physics::kMaxCoordinate);
  if (a.density < 0) {
    refuse(a.function, a.name,
           lang::Format("the density {0} is negative", plain(a.density)).format());
  }
  if (a.friction < 0) {
    refuse(a.function, a.name,
           lang::Format("the friction {0} is negative", plain(a.friction)).format());
  }
  // The scripts reset objects.world; the first object of a fresh table makes it.
  if (m_objectsTable.isNil("world")) {
    // A new empty table in the game's Lua state.
    lua::LuaTable world(m_game.state());
    m_objectsTable.setTable("world", world);
  }
  return m_objectsTable.getTable("world");
}

void PhysicsWorld::checkVertexRange(const CreationArgs& a) const {
  for (int i = 0; i < m_polygonVertices.size(); ++i) {
    const math::float2& p = m_polygonVertices[i];
    // A value that is not a number at all is the shape checks' to report.
    const bool finite = physics::isFinite(p.x) && physics::isFinite(p.y);
    if (finite && (!physics::isBodySize(p.x) || !physics::isBodySize(p.y))) {
      // Vertex numbers in the message count from 1.
      refuse(a.function, a.name,
             lang::Format("vertex {0} is ({1}, {2}), outside the range -{3} to {3}", i + 1,
                          exact(p.x), exact(p.y), plain(physics::kMaxSize))
                 .format());
    }
  }
}

b2Body* PhysicsWorld::createBody(float x, float y, float angle, bool isStatic) {
  b2BodyDef def;
  def.type = isStatic ? b2_staticBody : b2_dynamicBody;
  def.position.Set(x, y);
  def.angle = angle;
  def.linearDamping = 0;
  // Every object body starts awake and enabled, with angular damping 1 and no linear damping.
  def.angularDamping = 1;
  def.allowSleep = true;
  def.awake = true;
  def.bullet = false;
  def.fixedRotation = false;
  def.enabled = true;
  def.gravityScale = 1;
  return m_world->CreateBody(&def);
}

b2Body* PhysicsWorld::createBox(const CreationArgs& a) {
  b2PolygonShape shape;
  // SetAsBox takes half extents, so a 4 x 2 box is set as 2 x 1.
  shape.SetAsBox(a.width / 2, a.height / 2);
  shape.m_radius = kSkin;
  // Static boxes skip the mass check. Their fixture keeps the density they were given.
  const bool isStatic = a.density == 0 || a.density == kStaticBoxDensity;
  if (!isStatic && !physics::hasValidMass(shape, a.density)) {
    refuse(a.function, a.name, noMass("box", a.density));
  }
  b2Body* body = createBody(a.x, a.y, 0, isStatic);
  const b2FixtureDef def = objectFixture(&shape, a.density, a.friction, a.restitution, nullptr);
  body->CreateFixture(&def);
  return body;
}

b2Body* PhysicsWorld::createCircle(const CreationArgs& a) {
  b2CircleShape shape;
  shape.m_radius = a.radius;
  // Unlike boxes, circles are static only at density 0.
  const bool isStatic = a.density == 0;
  if (!isStatic && !physics::hasValidMass(shape, a.density)) {
    refuse(a.function, a.name, noMass("circle", a.density));
  }
  b2Body* body = createBody(a.x, a.y, 0, isStatic);
  const b2FixtureDef def = objectFixture(&shape, a.density, a.friction, a.restitution, nullptr);
  body->CreateFixture(&def);
  return body;
}

b2Body* PhysicsWorld::createPolygon(const CreationArgs& a) {
  // The shape comes from the vertex buffer filled by clearVertices and addVertex; the width and
  // height arguments are only stored in the script entry.
  const int count = m_polygonVertices.size();
  checkVertexRange(a);
  b2Vec2 points[b2_maxPolygonVertices];
  for (int i = 0; i < count && i < b2_maxPolygonVertices; ++i) {
    points[i].Set(m_polygonVertices[i].x, m_polygonVertices[i].y);
  }
  // checkPolygon returns null for an acceptable point list and otherwise a text naming the
  // problem.
  if (const char* why = physics::checkPolygon(points, count)) {
    refuse(a.function, a.name,
           lang::Format("the vertex list ({0} points) has {1}", count, lang::String(why)).format());
  }
  b2PolygonShape shape;
  shape.Set(points, count);
  const bool isStatic = a.density == 0;
  if (!isStatic && !physics::hasValidMass(shape, a.density)) {
    refuse(a.function, a.name, noMass("polygon", a.density));
  }
  b2Body* body = createBody(a.x, a.y, 0, isStatic);
  const b2FixtureDef def = objectFixture(&shape, a.density, a.friction, a.restitution, nullptr);
  body->CreateFixture(&def);
  return body;
}

b2Body* PhysicsWorld::createLineShape(const CreationArgs& a) {
  const int count = m_polygonVertices.size();
  checkVertexRange(a);
  for (int i = 0; i < count; ++i) {
    const math::float2& p = m_polygonVertices[i];
    if (!physics::isFinite(p.x) || !physics::isFinite(p.y)) {
      refuse(a.function, a.name,
             lang::Format("vertex {0} is not a pair of finite numbers", i + 1).format());
    }
    if (i > 0) {
      const b2Vec2 d(p.x - m_polygonVertices[i - 1].x, p.y - m_polygonVertices[i - 1].y);
      // The negated comparison also refuses a NaN length. Each segment must be longer than
      // b2_linearSlop.
      if (!(d.LengthSquared() > b2_linearSlop * b2_linearSlop)) {
        refuse(a.function, a.name,
               lang::Format("the segment from vertex {0} to {1} is shorter than {2}", i, i + 1,
                            plain(b2_linearSlop))
                   .format());
      }
    }
  }
  // Box2D would sum the mass after every edge, over all the edges before it: summed once.
  b2Body* body = createBody(a.x, a.y, 0, a.density == 0);
  // One edge per consecutive pair: 4 vertices give 3 edges. Fewer than two vertices give a body
  // with no fixtures.
  for (int i = 0; i + 1 < count; ++i) {
    b2EdgeShape edge;
    physics::setTwoSidedEdge(&edge, b2Vec2(m_polygonVertices[i].x, m_polygonVertices[i].y),
                             b2Vec2(m_polygonVertices[i + 1].x, m_polygonVertices[i + 1].y));
    edge.m_radius = kSkin;
    const b2FixtureDef def = objectFixture(&edge, a.density, a.friction, a.restitution, nullptr);
    physics::addFixtureUnsummed(body, def);
  }
  // The mass is computed here, once, from all the edges added without it.
  body->ResetMassData();
  return body;
}

RenderObjectData* PhysicsWorld::enterObject(const CreationArgs& a, b2Body* body,
                                            lua::LuaTable& world) {
  // The type's first letter picks the shape: 'c' for circle, 'b' for box.
  const bool isCircle = a.type[0] == 'c';
  RenderObjectData* record = new RenderObjectData();
  // The record is registered under its name before the entry is built.
  m_objects.put(a.name, record);

  lua::LuaTable entry(m_game.state());
  entry.setString("name", a.name);
  entry.setString("sprite", a.sprite);
  entry.setString("type", a.type);
  entry.setNumber("x", a.x);
  entry.setNumber("y", a.y);
  if (isCircle) {
    entry.setNumber("radius", a.radius);
  } else {
    entry.setNumber("width", a.width);
    entry.setNumber("height", a.height);
  }
  entry.setNumber("angle", 0);
  entry.setNumber("density", a.density);
  entry.setNumber("friction", a.friction);
  entry.setNumber("restitution", a.restitution);
  // The mass comes from the body, so static bodies report 0.
  entry.setNumber("mass", body->GetMass());
  entry.setNumber("xVel", 0);
  entry.setNumber("yVel", 0);
  entry.setNumber("z_order", a.zOrder);
  entry.setNumber("animTimer", 0);
  entry.setNumber("animFrame", 1);
  entry.setNumber("animThresholdTimer", 0);
  entry.setNumber("collisionEnabled", a.collisionEnabled ? 1 : 0);
  world.setTable(a.name, entry);

  initObjectRecord(record);
  record->name = a.name;
  record->worldEntry = entry;
  record->body = body;
  record->spriteName = a.sprite;
  if (m_resources) {
    // A composite sprite set takes precedence. A plain sprite is looked up only for a non-empty
    // name.
    if (game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(a.sprite)) {
      record->useCompoSprite = true;
      record->compoSprite = set->getCompoSprite(a.sprite);
    } else if (a.sprite.length() > 0) {
      record->sprite = m_resources->getSprite(a.sprite);
    }
  }
  // Every stored step state starts at the creation pose.
  for (RenderObjectData::StepState& state : record->stepStates) {
    state.x = a.x;
    state.y = a.y;
    state.angle = 0;
  }
  record->x = a.x;
  record->y = a.y;
  record->angle = 0;
  if (isCircle) {
    record->radius = a.radius;
  } else {
    record->width = a.width;
    record->height = a.height;
  }
  record->isQuib = a.isQuib;
  record->rolls = isCircle;
  record->zOrder = a.zOrder;
  record->collisionEnabled = a.collisionEnabled;

  const bool isBox = a.type[0] == 'b';
  if (a.isQuib && !isBox) {
    // Quibs that are not boxes get extra angular damping.
    body->SetAngularDamping(2);
  }
  if (a.isQuib && isCircle) {
    m_quibs.put(a.name, record);
  }
  // A box named "ground" is left out of the depth buckets; every other object goes into the bucket
  // of its saturated depth.
  if (!(isBox && a.name == "ground")) {
    m_depthBuckets[lang::saturatedInt(a.zOrder)].add(a.name);
  }
  physics::setUserData(body, record);
  // Contact callbacks find the record through the fixtures, so every fixture gets it, not only the
  // body.
  for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
    physics::setUserData(fixture, record);
  }
  if (a.isQuib && isCircle) {
    // Circle quibs are registered and then disabled until something enables them.
    physics::setActive(body, false);
  }
  return record;
}

void PhysicsWorld::createBoxLua(const lang::String& name, const lang::String& sprite, float x,
                                float y, float width, float height, float density, float friction,
                                float restitution, bool collisionEnabled, bool isQuib,
                                float zOrder) {
  const CreationArgs a{
      "createBox", "box",    name,        sprite,           x,      y,     width, height, -1,
      density,     friction, restitution, collisionEnabled, isQuib, zOrder};
  lua::LuaTable world = checkCreation(a);
  // The negated form also refuses NaN sizes.
  if (!(width > 0) || !(height > 0)) {
    refuse(
        a.function, name,
        lang::Format("the size {0} x {1} is not positive", plain(width), plain(height)).format());
  }
  checkInRange(a.function, name, "the width", width, physics::kMaxSize);
  checkInRange(a.function, name, "the height", height, physics::kMaxSize);
  // Box2D needs an area above its epsilon for the box's centroid and mass.
  if (!(width * height > 4 * b2_epsilon)) {
    refuse(a.function, name, "the box has no area");
  }
  enterObject(a, createBox(a), world);
}

void PhysicsWorld::createCircleLua(const lang::String& name, const lang::String& sprite, float x,
                                   float y, float radius, float density, float friction,
                                   float restitution, bool collisionEnabled, bool isQuib,
                                   float zOrder) {
  const CreationArgs a{
      "createCircle", "circle", name,        sprite,           x,      y,     0, 0, radius,
      density,        friction, restitution, collisionEnabled, isQuib, zOrder};
  lua::LuaTable world = checkCreation(a);
  // A radius of zero, below zero or NaN is refused.
  if (!(radius > 0)) {
    refuse(a.function, name,
           lang::Format("the radius {0} is not positive", plain(radius)).format());
  }
  checkInRange(a.function, name, "the radius", radius, physics::kMaxSize);
  enterObject(a, createCircle(a), world);
}

void PhysicsWorld::createPolygonLua(const lang::String& name, const lang::String& sprite, float x,
                                    float y, float width, float height, float density,
                                    float friction, float restitution, bool collisionEnabled,
                                    bool isQuib, float zOrder) {
  const CreationArgs a{
      "createPolygon", "polygon", name,        sprite,           x,      y,     width, height, -1,
      density,         friction,  restitution, collisionEnabled, isQuib, zOrder};
  lua::LuaTable world = checkCreation(a);
  // Polygons get no size checks here; their vertices are checked in createPolygon.
  enterObject(a, createPolygon(a), world);
}

void PhysicsWorld::createLineShapeLua(const lang::String& name, const lang::String& sprite, float x,
                                      float y, float width, float height, float density,
                                      float friction, float restitution, bool collisionEnabled,
                                      bool isQuib, float zOrder) {
  const CreationArgs a{
      "createLineShape", "line",   name,        sprite,           x,      y,     width, height, -1,
      density,           friction, restitution, collisionEnabled, isQuib, zOrder};
  lua::LuaTable world = checkCreation(a);
  // Lines get no size checks here; their vertices and segments are checked in createLineShape.
  enterObject(a, createLineShape(a), world);
}

void PhysicsWorld::clearVertices() {
  // Creation does not clear the buffer, so its vertices stay for every later polygon or line until
  // this is called.
  m_polygonVertices.clear();
}

void PhysicsWorld::addVertex(float x, float y) {
  m_polygonVertices.add(math::float2(x, y));
}
