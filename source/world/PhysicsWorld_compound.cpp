// Compound bodies: one rigid body made of several blocks, each with its own fixture, sprite,
// offset and angle, built from a description table. Every value is checked before it
// reaches Box2D, whose assertions would end the process; a failing child removes the
// half-built body again, so a script error leaves the world as it was.
//
// The shape-list functions collect shapes that nothing turns into a body: the game's own
// finishing function does nothing.

#include <vector>

#include "game/CompoSpriteSet.h"
#include "game/Resources.h"
#include "game/SpriteSheet.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "lua/LuaException.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaState.h"
#include "physics/B2Adapter.h"
#include "physics/b2Polygon.h"
#include "world/NumberText.h"
#include "world/PhysicsWorld.h"
#include "world/RenderObjectData.h"

namespace {

// Every helper in this namespace puts this name at the head of its messages, so checks made while
// building a part report as coming from the table-driven constructor.
const char* const kFunction = "createCompoundBodyFromTable";

using numbertext::plain;

// Builds messages as "createCompoundBodyFromTable: object 'crate': why" and always throws, so
// callers can go on as if the check passed.
[[noreturn]] void refuse(const lang::String& name, const lang::String& why) {
  throw lua::LuaException(lang::Format("{0}: object '{1}': {2}", kFunction, name, why));
}

void requireFinite(const lang::String& name, const lang::String& what, float value) {
  PhysicsWorld::checkFinite(kFunction, name, what.c_str(), value);
}

// A finite value within -limit .. limit (the world's ranges, B2Adapter.h).
void requireInRange(const lang::String& name, const lang::String& what, float value, float limit) {
  // The finite check runs first, so a value that is not finite is refused by it before the range
  // check sees it.
  requireFinite(name, what, value);
  PhysicsWorld::checkInRange(kFunction, name, what.c_str(), value, limit);
}

// The values of a table that are tables, in the table's iteration order.
std::vector<lua::LuaTable> tableValues(lua::LuaState* state, const lua::LuaTable& table) {
  // The restore object puts the stack back on return, dropping the pushed table and the key that
  // next leaves behind.
  lua::LuaStackRestore restore(state);
  lua::LuaState::pushTable(state->interpreter(), table);
  // The table's absolute index is kept because each call to next pushes a key and a value above
  // it.
  const int index = state->top();
  std::vector<lua::LuaTable> values;
  // A nil key starts the walk; popping only the value leaves the key on top for the next call to
  // next.
  state->pushNil();
  while (state->next(index)) {
    if (state->isTable(-1)) {
      // The value sits on top of the stack, above its key.
      values.push_back(state->toTable(state->top()));
    }
    state->pop(1);
  }
  return values;
}

// A vertex {x, y}: named fields, or the first two entries of a list.
b2Vec2 vertexOf(const lua::LuaTable& vertex) {
  // Named fields win and list entries are only a fallback: {x = 3, y = 4} and {3, 4} both give (3,
  // 4).
  const float x = vertex.isNil("x") ? vertex.getNumber(1) : vertex.getNumber("x");
  const float y = vertex.isNil("y") ? vertex.getNumber(2) : vertex.getNumber("y");
  return b2Vec2(x, y);
}

// A vertex list offset by (x, y): one vertex per entry, those of entries that are not
// tables left at (0, 0) at the end.
std::vector<b2Vec2> verticesOf(lua::LuaState* state, const lua::LuaTable& list,
                               const b2Vec2& offset, const lang::String& name,
                               const lang::String& what) {
  // The size comes from the list's length, while the filling comes from the table values found by
  // the walk.
  std::vector<b2Vec2> vertices(list.size(), b2Vec2(0, 0));
  int i = 0;
  for (const lua::LuaTable& entry : tableValues(state, list)) {
    const b2Vec2 v = vertexOf(entry);
    // Each vertex is checked twice against kMaxSize, once as given and once after the child's
    // offset is added: x 3 with offset 2 is checked as 3, then as 5.
    requireInRange(name, lang::Format("{0} vertex {1} x", what, i + 1).format(), v.x,
                   physics::kMaxSize);
    requireInRange(name, lang::Format("{0} vertex {1} y", what, i + 1).format(), v.y,
                   physics::kMaxSize);
    vertices[i++] = v + offset;
    // After the increment, i is already the 1-based number that the first pair of messages wrote
    // as i + 1.
    requireInRange(name, lang::Format("{0} vertex {1} x on the body", what, i).format(),
                   vertices[i - 1].x, physics::kMaxSize);
    requireInRange(name, lang::Format("{0} vertex {1} y on the body", what, i).format(),
                   vertices[i - 1].y, physics::kMaxSize);
  }
  return vertices;
}

}  // namespace

// The list owns the shapes made with new by the add functions; both arrays are cleared together so
// that a shape and its name keep the same index.
void PhysicsWorld::clearShapesArray() {
  for (b2Shape* shape : m_compoundShapes) {
    delete shape;
  }
  m_compoundShapes.clear();
  m_compoundShapeNames.clear();
}

void PhysicsWorld::addBoxToCompoundListLua(const lang::String& name, float x, float y, float angle,
                                           float width, float height) {
  b2PolygonShape* box = new b2PolygonShape();
  // SetAsBox takes half extents: width 4 and height 2 give a box reaching 2 and 1 from (x, y),
  // turned by angle.
  box->SetAsBox(width / 2, height / 2, b2Vec2(x, y), angle);
  m_compoundShapes.add(box);
  m_compoundShapeNames.add(name);
}

// The three unnamed floats are ignored; the points are the stored polygon vertices moved by (x,
// y).
void PhysicsWorld::addPolygonToCompoundListLua(const lang::String& name, float x, float y, float,
                                               float, float) {
  std::vector<b2Vec2> points;
  for (const math::float2& p : m_polygonVertices) {
    points.push_back(b2Vec2(p.x + x, p.y + y));
  }
  // b2PolygonShape::Set aborts on a polygon it cannot use.
  if (const char* problem = physics::checkPolygon(points.data(), int(points.size()))) {
    throw lua::LuaException(
        lang::Format("addPolygonToCompoundList: shape '{0}': {1}", name, lang::String(problem)));
  }
  b2PolygonShape* polygon = new b2PolygonShape();
  polygon->Set(points.data(), int(points.size()));
  m_compoundShapes.add(polygon);
  m_compoundShapeNames.add(name);
}

void PhysicsWorld::addLineToCompoundListLua(const lang::String& name, float x, float y, float,
                                            float, float) {
  // One entry per edge, so the shapes and their names stay side by side.
  for (int i = 0; i + 1 < m_polygonVertices.size(); ++i) {
    b2EdgeShape* edge = new b2EdgeShape();
    physics::setTwoSidedEdge(
        edge, b2Vec2(m_polygonVertices[i].x + x, m_polygonVertices[i].y + y),
        b2Vec2(m_polygonVertices[i + 1].x + x, m_polygonVertices[i + 1].y + y));
    m_compoundShapes.add(edge);
    m_compoundShapeNames.add(name);
  }
}

void PhysicsWorld::addCircleToCompoundListLua(const lang::String& name, float x, float y, float,
                                              float radius) {
  b2CircleShape* circle = new b2CircleShape();
  // Nothing is checked here; compoundShapeProblem checks the radius and the place when the body is
  // built.
  circle->m_p.Set(x, y);
  circle->m_radius = radius;
  m_compoundShapes.add(circle);
  m_compoundShapeNames.add(name);
}

void PhysicsWorld::setCompoundShapeLinearDamping(const lang::String&, float) {}

void PhysicsWorld::setCompoundShapeParameter(const lang::String&, float, float) {}

// This overload and the two setters above take their arguments and do nothing with them.
void PhysicsWorld::createCompoundObject(const lang::String&, float, float, float, float, float,
                                        float, bool, bool, float) {}

int PhysicsWorld::createCompoundBodyFromTable(lua::LuaState* state) {
  lua::LuaStackRestore restore(state);
  // The description is the topmost argument; with an empty stack, index 1 is given to checkType.
  const int descriptionIndex = state->top() > 0 ? state->top() : 1;
  state->checkType(descriptionIndex, lua::LuaState::TYPE_TABLE);
  const lua::LuaTable description = state->toTable(descriptionIndex);

  // The lock, the fields and the name check all come before any record or body exists, so a
  // refusal here leaves nothing to undo.
  checkWorldUnlocked(kFunction);
  const lang::String name = description.getString("name");
  const float x = description.getNumber("x");
  const float y = description.getNumber("y");
  const float angle = description.getNumber("angle");
  const lua::LuaTable material = description.getTable("material");
  const float density = material.getNumber("density");
  const float friction = material.getNumber("friction");
  const float restitution = material.getNumber("restitution");
  const lua::LuaTable children = description.getTable("children");
  lua::LuaTable world = m_objectsTable.getTable("world");

  if (m_objects.containsKey(name)) {
    refuse(name, "an object of that name exists already");
  }
  requireInRange(name, "x", x, physics::kMaxCoordinate);
  requireInRange(name, "y", y, physics::kMaxCoordinate);
  requireFinite(name, "angle", angle);
  requireFinite(name, "density", density);
  requireFinite(name, "friction", friction);
  requireFinite(name, "restitution", restitution);
  // A density of zero is allowed and makes the body static (createBody gets density == 0); only
  // restitution is left unchecked for sign.
  if (density < 0) {
    refuse(name, lang::Format("the density {0} is negative", plain(density)).format());
  }
  if (friction < 0) {
    refuse(name, lang::Format("the friction {0} is negative", plain(friction)).format());
  }

  // Neither the record nor the body is in m_objects yet, so on a failing part the catch only has
  // to destroy both and rethrow.
  RenderObjectData* record = new RenderObjectData();
  initObjectRecord(record);
  b2Body* body = createBody(x, y, angle, density == 0);
  try {
    buildCompoundParts(state, children, name, density, friction, restitution, record, body);
  } catch (...) {
    destroyBodyLocked(body);
    destroyObjectRecord(record);
    throw;
  }

  // The object joins the table only once every part has been built; the mass is read after
  // buildCompoundParts, which has already reset the mass data.
  m_objects.put(name, record);
  lua::LuaTable entry(state);
  entry.setString("name", name);
  entry.setString("type", "compound");
  entry.setNumber("x", x);
  entry.setNumber("y", y);
  entry.setNumber("angle", angle);
  entry.setNumber("density", density);
  entry.setNumber("friction", friction);
  entry.setNumber("restitution", restitution);
  entry.setNumber("mass", body->GetMass());
  entry.setNumber("xVel", 0);
  entry.setNumber("yVel", 0);
  entry.setNumber("z_order", 0);
  entry.setNumber("animTimer", 0);
  entry.setNumber("animFrame", 1);
  entry.setNumber("animThresholdTimer", 0);
  entry.setNumber("collisionEnabled", 1);
  world.setTable(name, entry);

  record->name = name;
  record->worldEntry = entry;
  record->body = body;
  // Every step state starts at the spawn pose, so no stored step holds a pose the body never had.
  for (RenderObjectData::StepState& step : record->stepStates) {
    step.x = x;
    step.y = y;
    step.angle = angle;
  }
  record->x = x;
  record->y = y;
  record->angle = angle;
  record->initialAngle = angle;
  record->hasInitialAngle = true;
  record->visible = true;
  record->isCompound = true;
  record->collisionEnabled = true;
  record->material = 0;
  record->zOrder = 0;
  // Bucket 0 matches zOrder 0; forgetObject looks the name up in the bucket of
  // saturatedInt(zOrder), so the two must agree.
  m_depthBuckets[0].add(name);
  // The body points back at its record only now, when the record is complete and in the table.
  physics::setUserData(body, record);
  return 0;
}

void PhysicsWorld::buildCompoundParts(lua::LuaState* state, const lua::LuaTable& children,
                                      const lang::String& name, float density, float friction,
                                      float restitution, RenderObjectData* record, b2Body* body) {
  // The part arrays are sized by the children's length and filled at index i in the order of the
  // table walk.
  const int count = children.size();
  record->partSprites.resize(count, nullptr);
  record->partCompoSprites.resize(count, nullptr);
  record->partOffsets.resize(count, b2Vec2(0, 0));
  record->partAngles.resize(count, 0.0f);
  record->partDefinitions.resize(count, lang::String());

  // One fixture definition for every part; each part sets its shape (the polygon's
  // convex pieces are set by the decomposition). The fixtures are made without a density,
  // so that Box2D sums no mass on the way (it would, over all the body's fixtures, after
  // each one), and get it at the end, where the body's mass is checked and summed once.
  b2FixtureDef def = objectFixture(nullptr, 0, friction, restitution, record);
  // The body type was fixed by createBody from density == 0, so a zero density skips all the mass
  // work below.
  const bool isDynamic = body->GetType() == b2_dynamicBody;
  // The last part that brings a mass, named when the sum has none.
  lang::String lastSolid;

  int i = 0;
  for (const lua::LuaTable& child : tableValues(state, children)) {
    const float childX = child.getNumber("x");
    const float childY = child.getNumber("y");
    const float childAngle = child.getNumber("angle");
    const lua::LuaTable blockData = child.getTable("blockData");
    const lang::String sprite = blockData.getString("sprite");
    const lang::String type = blockData.getString("type");
    const lang::String part = lang::Format("child {0}", i + 1).format();
    requireInRange(name, part + " x", childX, physics::kMaxSize);
    requireInRange(name, part + " y", childY, physics::kMaxSize);
    requireFinite(name, part + " angle", childAngle);
    const b2Vec2 offset(childX, childY);
    record->partOffsets[i] = offset;
    record->partAngles[i] = childAngle;
    record->partDefinitions[i] = child.getString("definition");
    resolvePartSprite(record, i, sprite);

    // A type matching none of the four branches still records its offset, angle, definition and
    // sprite, but adds no fixture.
    if (type == "polygon") {
      const std::vector<b2Vec2> vertices =
          verticesOf(state, child.getTable("worldVertices"), offset, name, part);
      std::vector<float> xs;
      std::vector<float> ys;
      for (const b2Vec2& v : vertices) {
        xs.push_back(v.x);
        ys.push_back(v.y);
      }
      physics::b2Polygon polygon(xs.data(), ys.data(), int(vertices.size()));
      // A polygon with fewer than three vertices is passed over silently and adds no mass.
      if (polygon.nVertices >= 3) {
        // A result of zero or less counts as a failure; the fixtures already added are removed
        // with the body by the caller's catch.
        if (physics::DecomposeConvexAndAddTo(&polygon, body, &def) <= 0) {
          refuse(name, part + ": the polygon cannot be decomposed into convex pieces");
        }
        lastSolid = part + ": the polygon";
      }
    } else if (type == "line") {
      const std::vector<b2Vec2> vertices =
          verticesOf(state, blockData.getTable("vertices"), offset, name, part);
      for (size_t k = 1; k < vertices.size(); ++k) {
        // Written as a negated comparison, so a distance that is not a number fails too; every
        // segment is checked before the first edge of this part is made.
        if (!(b2DistanceSquared(vertices[k - 1], vertices[k]) > b2_linearSlop * b2_linearSlop)) {
          refuse(name, lang::Format("{0}: the segment from vertex {1} to {2} is shorter than {3}",
                                    part, int(k), int(k + 1), plain(b2_linearSlop))
                           .format());
        }
      }
      for (size_t k = 1; k < vertices.size(); ++k) {
        b2EdgeShape edge;
        physics::setTwoSidedEdge(&edge, vertices[k - 1], vertices[k]);
        // The definition points at a stack shape; Box2D copies the shape in CreateFixture, so
        // reusing the local on the next pass is fine.
        def.shape = &edge;
        body->CreateFixture(&def);
      }
    } else if (type == "box") {
      const float width = blockData.getNumber("width");
      const float height = blockData.getNumber("height");
      requireInRange(name, part + " width", width, physics::kMaxSize);
      requireInRange(name, part + " height", height, physics::kMaxSize);
      b2PolygonShape box;
      box.SetAsBox(width / 2, height / 2, offset, childAngle);
      // A zero or negative size is refused before the polygon check; only a box that passes that
      // check gets the range check.
      const char* problem = width > 0 && height > 0
                                ? physics::checkPolygon(box.m_vertices, box.m_count)
                                : "the size is not positive";
      if (!problem) {
        problem = physics::checkShapeRange(box);
      }
      if (problem) {
        refuse(name, part + ": " + lang::String(problem));
      }
      def.shape = &box;
      body->CreateFixture(&def);
      lastSolid = part + ": the box";
    } else if (type == "circle") {
      const float radius = blockData.getNumber("radius");
      requireInRange(name, part + " radius", radius, physics::kMaxSize);
      // The negated test refuses zero as well as negative radii.
      if (!(radius > 0)) {
        refuse(name,
               lang::Format("{0}: the radius {1} is not positive", part, plain(radius)).format());
      }
      b2CircleShape circle;
      circle.m_p = offset;
      circle.m_radius = radius;
      def.shape = &circle;
      body->CreateFixture(&def);
      lastSolid = part + ": the circle";
    }
    ++i;
  }

  // Densities are set only after every fixture exists; setting them does not sum the mass, which
  // is checked first and then summed once by ResetMassData.
  if (isDynamic) {
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
      fixture->SetDensity(density);
    }
    if (!physics::hasValidMass(*body)) {
      refuse(name, lastSolid + " is too small or too large to have a mass");
    }
    body->ResetMassData();
  }
}

void PhysicsWorld::resolvePartSprite(RenderObjectData* record, int part,
                                     const lang::String& sprite) {
  // Without resources, every part keeps the null sprites the arrays were filled with.
  if (!m_resources) {
    return;
  }
  // The compound sprite sets are searched before the empty-name test, so even an empty name is
  // looked up there.
  if (game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(sprite)) {
    record->partCompoSprites[part] = set->getCompoSprite(sprite);
    return;
  }
  if (sprite.length() == 0) {
    return;
  }
  if (game::SpriteSheet* sheet = m_resources->findSpriteSheet(sprite)) {
    record->partSprites[part] = sheet->getSprite(sprite);
  } else {
    // A missing sprite is only logged; the part keeps a null sprite and the build goes on.
    lang::Debug::printf("Sprite not found: %s\n", sprite.c_str());
  }
}

b2Body* PhysicsWorld::createCompoundBody(float x, float y, float angle, float density,
                                         float friction, float restitution, bool, bool, float) {
  static const char* const function = "createCompoundBody";
  checkWorldUnlocked(function);
  // All six values are checked; the message gives the bad value but not which argument held it.
  const float values[] = {x, y, angle, density, friction, restitution};
  for (float value : values) {
    if (!physics::isFinite(value)) {
      throw lua::LuaException(
          lang::Format("{0}: {1} is not a finite number", function, plain(value)));
    }
  }
  if (density < 0) {
    throw lua::LuaException(
        lang::Format("{0}: the density {1} is negative", function, plain(density)));
  }
  for (float value : {x, y}) {
    if (!physics::isWorldCoordinate(value)) {
      throw lua::LuaException(lang::Format("{0}: the position {1} is outside the range -{2} to {2}",
                                           function, plain(value), plain(physics::kMaxCoordinate)));
    }
  }
  // Any nonzero density makes the body dynamic, since negative densities were refused above.
  const bool isDynamic = density != 0;
  // Every shape is checked before the body exists, so a refused one leaves no body: each
  // alone, then the body's mass, summed once after the last fixture as Box2D will.
  const int count = m_compoundShapes.size() - 1;
  std::vector<const b2Shape*> shapes;
  // Named when the sum has no mass: the last shape that brings one (edges bring none).
  int lastSolid = count - 1;
  for (int i = 0; i < count; ++i) {
    // Each shape is checked with the density its fixture will get, zero for a static body.
    const char* problem = compoundShapeProblem(*m_compoundShapes[i], isDynamic ? density : 0);
    if (problem) {
      throw lua::LuaException(lang::Format("{0}: shape '{1}': {2}", function,
                                           m_compoundShapeNames[i], lang::String(problem)));
    }
    shapes.push_back(m_compoundShapes[i]);
    // Edges bring no mass, so only the other kinds move lastSolid forward.
    if (m_compoundShapes[i]->GetType() != b2Shape::e_edge) {
      lastSolid = i;
    }
  }
  // The mass of all the shapes together is checked before createBody, so a refused set leaves no
  // body behind.
  if (isDynamic && !physics::hasValidMass(nullptr, shapes.data(), count, density)) {
    throw lua::LuaException(
        lang::Format("{0}: shape '{1}': the shapes up to this one have no usable mass together",
                     function, m_compoundShapeNames[lastSolid]));
  }
  b2Body* body = createBody(x, y, angle, !isDynamic);
  for (int i = 0; i < count; ++i) {
    const b2FixtureDef def =
        objectFixture(m_compoundShapes[i], density, friction, restitution, nullptr);
    // The fixtures are added one by one and the mass is summed once, by ResetMassData after the
    // loop.
    physics::addFixtureUnsummed(body, def);
  }
  body->ResetMassData();
  return body;
}

// Returns null for a usable shape, otherwise the reason; the static casts follow the type GetType
// reports.
const char* PhysicsWorld::compoundShapeProblem(const b2Shape& shape, float density) {
  switch (shape.GetType()) {
    case b2Shape::e_polygon: {
      const b2PolygonShape& polygon = static_cast<const b2PolygonShape&>(shape);
      if (const char* problem = physics::checkPolygon(polygon.m_vertices, polygon.m_count)) {
        return problem;
      }
      break;
    }
    case b2Shape::e_circle: {
      const b2CircleShape& circle = static_cast<const b2CircleShape&>(shape);
      if (!physics::isFinite(circle.m_p.x) || !physics::isFinite(circle.m_p.y) ||
          !physics::isFinite(circle.m_radius) || !(circle.m_radius > 0)) {
        return "the circle has no finite positive radius at a finite place";
      }
      break;
    }
    case b2Shape::e_edge: {
      const b2EdgeShape& edge = static_cast<const b2EdgeShape&>(shape);
      if (!edge.m_vertex1.IsValid() || !edge.m_vertex2.IsValid() ||
          !(b2DistanceSquared(edge.m_vertex1, edge.m_vertex2) > b2_linearSlop * b2_linearSlop)) {
        return "the edge is shorter than the engine's slop or not finite";
      }
      // Edges return here and skip the mass check below.
      return physics::checkShapeRange(shape);  // edges have no mass
    }
    default:
      return "the shape is of a kind the compound list never holds";
  }
  if (const char* problem = physics::checkShapeRange(shape)) {
    return problem;
  }
  return physics::hasValidMass(shape, density)
             ? nullptr
             : "the shape is too small or too large to have a mass";
}

void PhysicsWorld::spawnBrokenCompoundBodies(RenderObjectData* record) {
  // A record without a body is left alone and is not removed.
  if (!record || !record->body) {
    return;
  }
  // The name is copied because removeObject frees the record at the end, and the reference would
  // then dangle.
  const lang::String name = record->name;
  const b2Transform transform = record->body->GetTransform();
  const float angle = record->body->GetAngle();
  for (int i = 0; i < record->partOffsets.size(); ++i) {
    // b2Mul turns each part's offset on the body into a world point; each new object is named with
    // a 0-based suffix, so parts of "crate" become "crate_0", "crate_1" and so on, and each is
    // turned by the body's angle plus its own.
    const b2Vec2 position = b2Mul(transform, record->partOffsets[i]);
    callScript("spawnNewObject", name + lang::Format("_{0,d}", i).format(),
               record->partDefinitions[i], position.x, position.y, angle + record->partAngles[i]);
  }
  // The old object is removed only after every piece has been asked for, while its record and body
  // still exist.
  removeObject(name);
}
