// Scene nodes: intrusive links and their repair, the pre-order walk, lookups, flags,
// world transforms, aiming and copies.

#include "hgr/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "hgr/Dummy.h"
#include "hgr/Light.h"
#include "hgr/Mesh.h"
#include "lang/Exception.h"
#include "lang/throwError.h"
#include "support/Failures.h"

namespace {

lang::Ptr<hgr::Node> named(const char* name) {
  lang::Ptr<hgr::Node> node = new hgr::Node();
  node->setName(name);
  return node;
}

// The names of the children, in list order.
std::string children(const hgr::Node* parent) {
  std::string names;
  for (const hgr::Node* child = parent->firstChild(); child; child = child->nextSibling()) {
    names += child->name().c_str();
  }
  return names;
}

// The names of the walk of root's subtree.
std::string walk(const hgr::Node* root) {
  std::string names;
  for (const hgr::Node* node = root; node; node = node->next(root)) {
    names += node->name().c_str();
  }
  return names;
}

// Checks the invariants of every child list in the subtree.
void expectLinksConsistent(const hgr::Node* root) {
  for (const hgr::Node* node = root; node; node = node->next(root)) {
    const hgr::Node* previous = nullptr;
    for (const hgr::Node* child = node->firstChild(); child; child = child->nextSibling()) {
      EXPECT_EQ(node, child->parent());
      EXPECT_EQ(previous, child->previousSibling());
      previous = child;
    }
  }
}

math::float3x4 translation(float x, float y, float z) {
  math::float3x4 tm(1.f);
  tm.setTranslation(math::float3(x, y, z));
  return tm;
}

void expectNear(const math::float3& expected, const math::float3& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(NodeTest, ANewNodeIsAnEnabledUnlinkedRoot) {
  hgr::Node node;
  EXPECT_EQ(1, node.flags());
  EXPECT_TRUE(node.enabled());
  EXPECT_EQ(hgr::Node::NODE_OTHER, node.classId());
  EXPECT_EQ(-1, node.cachedTransformIndex());
  EXPECT_EQ(nullptr, node.parent());
  EXPECT_EQ(&node, node.root());
  EXPECT_EQ(0, node.depth());
  EXPECT_EQ(0, node.id());
  EXPECT_TRUE(node.transform().m[0][0] == 1.f && node.transform().m[0][3] == 0.f);
}

TEST(NodeTest, NewChildrenGoToTheFrontAndCopiesKeepTheOrder) {
  lang::Ptr<hgr::Node> parent = named("P");
  for (const char* name : {"A", "B", "C"}) {
    named(name)->linkTo(parent);
  }
  EXPECT_EQ("CBA", children(parent));
  expectLinksConsistent(parent);

  lang::Ptr<hgr::Node> copy = parent->clone();
  EXPECT_EQ("CBA", children(copy));
  EXPECT_EQ("P", std::string(copy->name().c_str()));
  expectLinksConsistent(copy);
  EXPECT_NE(parent->firstChild(), copy->firstChild());
}

TEST(NodeTest, UnlinkRepairsTheNeighbours) {
  struct Case {
    const char* unlinked;
    const char* remaining;
  };
  const Case cases[] = {{"B", "CA"}, {"C", "BA"}, {"A", "CB"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unlinked);
    lang::Ptr<hgr::Node> parent = named("P");
    for (const char* name : {"A", "B", "C"}) {
      named(name)->linkTo(parent);
    }
    lang::Ptr<hgr::Node> node = parent->findNodeByName(c.unlinked);
    node->unlink();
    EXPECT_EQ(c.remaining, children(parent));
    expectLinksConsistent(parent);
    EXPECT_EQ(nullptr, node->parent());
    EXPECT_EQ(nullptr, node->nextSibling());
    EXPECT_EQ(nullptr, node->previousSibling());
    EXPECT_EQ(1, node->referenceCount());
    // Unlinking a root does nothing.
    node->unlink();
    EXPECT_EQ(nullptr, node->parent());
  }
}

TEST(NodeTest, RelinkingMovesANodeWithItsSubtree) {
  lang::Ptr<hgr::Node> a = named("a");
  lang::Ptr<hgr::Node> b = named("b");
  lang::Ptr<hgr::Node> c = named("c");
  c->linkTo(a);
  named("d")->linkTo(c);
  c->linkTo(b);
  EXPECT_EQ("", children(a));
  EXPECT_EQ("bcd", walk(b));
  expectLinksConsistent(b);
}

TEST(NodeTest, LinkingUnderItselfOrADescendantIsRefusedAndChangesNothing) {
  lang::Ptr<hgr::Node> root = named("root");
  lang::Ptr<hgr::Node> a = named("a");
  lang::Ptr<hgr::Node> b = named("b");
  lang::Ptr<hgr::Node> c = named("c");
  a->linkTo(root);
  b->linkTo(a);
  c->linkTo(b);
  const std::string before = walk(root);
  const vxtest::FailureCase cases[] = {
      {"itself", [&] { a->linkTo(a); }, "Exception",
       "Cannot link node \"a\" under \"a\": a node cannot be linked under itself or one of its "
       "descendants"},
      {"its child", [&] { a->linkTo(b); }, "Exception",
       "Cannot link node \"a\" under \"b\": a node cannot be linked under itself or one of its "
       "descendants"},
      {"its grandchild", [&] { root->linkTo(c); }, "Exception",
       "Cannot link node \"root\" under \"c\": a node cannot be linked under itself or one of its "
       "descendants"},
      {"null", [&] { a->linkTo(nullptr); }, "Exception", "Cannot link node \"a\" to a null parent"},
  };
  vxtest::expectFailures(cases);
  EXPECT_EQ(before, walk(root));
  EXPECT_EQ(root, a->parent());
  expectLinksConsistent(root);
  // A sibling's subtree is a legal place.
  lang::Ptr<hgr::Node> d = named("d");
  d->linkTo(root);
  d->linkTo(c);
  EXPECT_EQ("rootabcd", walk(root));
}

TEST(NodeTest, DestroyingAParentLeavesItsChildrenAsRoots) {
  lang::Ptr<hgr::Node> parent = named("P");
  lang::Ptr<hgr::Node> kept = named("kept");
  kept->linkTo(parent);
  named("dropped")->linkTo(parent);
  lang::Ptr<hgr::Node> grandchild = named("g");
  grandchild->linkTo(kept);
  parent = nullptr;
  EXPECT_EQ(nullptr, kept->parent());
  EXPECT_EQ(nullptr, kept->previousSibling());
  EXPECT_EQ(nullptr, kept->nextSibling());
  EXPECT_EQ(1, kept->referenceCount());
  EXPECT_EQ(kept, grandchild->parent());
}

TEST(NodeTest, TheWalkIsPreOrderAndStaysInsideItsRoot) {
  // r ( x ( x1 x2 ) y ( y1 ) ), each list built in reverse.
  lang::Ptr<hgr::Node> r = named("r");
  lang::Ptr<hgr::Node> y = named("y");
  lang::Ptr<hgr::Node> x = named("x");
  y->linkTo(r);
  x->linkTo(r);
  named("y1")->linkTo(y);
  named("x2")->linkTo(x);
  named("x1")->linkTo(x);
  lang::Ptr<hgr::Node> leaf = r->findNodeByName("x2");

  struct Case {
    hgr::Node* start;
    std::string order;
  };
  const Case cases[] = {
      {r, "rxx1x2yy1"},
      // A subtree with siblings after it: the walk never leaves it.
      {x, "xx1x2"},
      {y, "yy1"},
      // A childless node as its own root.
      {leaf, "x2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.order, walk(c.start)) << c.start->name().c_str();
  }
  EXPECT_EQ(nullptr, leaf->next(leaf));
  EXPECT_EQ(2, leaf->depth());
  EXPECT_EQ(r, leaf->root());
  EXPECT_TRUE(leaf->hasParent(r));
  EXPECT_TRUE(leaf->hasParent(x));
  EXPECT_FALSE(leaf->hasParent(leaf));
  EXPECT_FALSE(leaf->hasParent(y));
}

TEST(NodeTest, LookupsSearchTheirScopeAndNameItInTheMessage) {
  lang::Ptr<hgr::Node> scene = named("scene");
  lang::Ptr<hgr::Node> group = named("group");
  lang::Ptr<hgr::Node> deep = named("deep");
  lang::Ptr<hgr::Node> outside = named("outside");
  group->linkTo(scene);
  deep->linkTo(group);
  outside->linkTo(scene);
  scene->setID(1);
  group->setID(7);
  deep->setID(9);
  outside->setID(7);

  // Searches from the topmost root, whatever node asks.
  EXPECT_EQ(scene, deep->find(1));
  // The first in pre-order: outside was linked last, so it comes first.
  EXPECT_EQ(outside, deep->find(7));
  EXPECT_EQ(outside, deep->getNodeByName("outside"));
  EXPECT_EQ(outside, deep->findNodeByName("outside"));
  EXPECT_EQ(deep, group->getNodeByNameFromSubtree("deep"));
  EXPECT_EQ(nullptr, group->findNodeByNameFromSubtree("outside"));
  EXPECT_EQ(nullptr, deep->findNodeByName("Deep"));
  // Same bytes, different length.
  EXPECT_EQ(nullptr, deep->findNodeByName("dee"));

  const vxtest::FailureCase cases[] = {
      {"missing id", [&] { deep->find(2); }, "Exception",
       "Node with id \"2\" not found in scene \"scene\"."},
      {"missing name", [&] { deep->getNodeByName("none"); }, "Exception",
       "Node named \"none\" not found in scene \"scene\"."},
      {"outside the subtree", [&] { group->getNodeByNameFromSubtree("outside"); }, "Exception",
       "Node named \"outside\" not found in scene \"group\"."},
  };
  vxtest::expectFailures(cases);
}

TEST(NodeTest, SetClassIdReplacesOnlyItsBits) {
  struct Case {
    int flagsBefore;
    hgr::Node::NodeClassId id;
    int flagsAfter;
  };
  const Case cases[] = {
      {0x0001, hgr::Node::NODE_MESH, 0x0071},
      // The light type (bits 2-3) and the enabled bit survive.
      {0x000D, hgr::Node::NODE_LIGHT, 0x004D},
      // Bits above the class id survive, the old class id goes.
      {0xFE0F | 0x1F0, hgr::Node::NODE_OTHER, 0xFE0F},
      {0x0000, hgr::Node::NODE_PARTICLESYSTEM, 0x0090},
  };
  for (const Case& c : cases) {
    hgr::Dummy node;
    node.setFlags(c.flagsBefore);
    node.setClassId(c.id);
    EXPECT_EQ(c.flagsAfter, node.flags()) << std::hex << c.flagsBefore;
  }
}

TEST(NodeTest, StoredFlagsKeepTheConstructedClass) {
  hgr::Dummy dummy;
  EXPECT_EQ(hgr::Node::NODE_DUMMY, dummy.classId());
  dummy.setFlags(0x0C70);
  EXPECT_EQ(hgr::Node::NODE_DUMMY, dummy.classId());
  EXPECT_EQ(0x0C30, dummy.flags());
  EXPECT_FALSE(dummy.enabled());
}

TEST(NodeTest, EnablingAHierarchyReachesEveryNodeOfIt) {
  lang::Ptr<hgr::Node> root = named("r");
  lang::Ptr<hgr::Node> a = named("a");
  a->linkTo(root);
  named("b")->linkTo(a);
  lang::Ptr<hgr::Node> sibling = named("s");
  sibling->linkTo(root);
  a->setEnabledHierarchy(false);
  EXPECT_TRUE(root->enabled());
  EXPECT_TRUE(sibling->enabled());
  EXPECT_FALSE(a->enabled());
  EXPECT_FALSE(a->firstChild()->enabled());
  a->setEnabledHierarchy(true);
  EXPECT_TRUE(a->firstChild()->enabled());
}

TEST(NodeTest, WorldTransformMultipliesFromTheRootDown) {
  lang::Ptr<hgr::Node> root = named("r");
  lang::Ptr<hgr::Node> child = named("c");
  child->linkTo(root);
  math::float3x4 turn(1.f);
  turn.setRotation(math::float3(0, 0, 1), 1.5707964f);
  root->setTransform(translation(10, 0, 0) * turn);
  child->setPosition(math::float3(1, 0, 0));
  // The child's (1, 0, 0) turns to (0, 1, 0), then moves by (10, 0, 0).
  expectNear(math::float3(10, 1, 0), child->worldTransform().translation(), 1e-5f);
}

TEST(NodeTest, LookAtTurnsTheZAxisToTheTargetAndKeepsThePosition) {
  lang::Ptr<hgr::Node> parent = named("p");
  lang::Ptr<hgr::Node> node = named("n");
  node->linkTo(parent);
  math::float3x4 parentTm(1.f);
  parentTm.setRotation(math::float3(0, 1, 0), 0.7f);
  parentTm.setTranslation(math::float3(3, 4, 5));
  parent->setTransform(parentTm);
  node->setPosition(math::float3(1, 2, 3));
  const math::float3 position = node->worldTransform().translation();
  const math::float3 target(-7, 2, 11);

  node->lookAt(target, math::float3(0, 1, 0));
  const math::float3x4 world = node->worldTransform();
  expectNear(position, world.translation(), 1e-4f);
  expectNear(math::normalize(target - position), world.getColumn(2), 1e-5f);

  lang::Ptr<hgr::Node> marker = named("m");
  marker->setPosition(position + math::float3(0, 0, -5));
  node->lookAt(marker, math::float3(0, 1, 0));
  expectNear(math::float3(0, 0, -1), node->worldTransform().getColumn(2), 1e-5f);
}

TEST(NodeTest, LookAtADegenerateTargetLeavesTheTransform) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* label;
    math::float3 target;
  };
  const Case cases[] = {
      {"own position", math::float3(1, 2, 3)},
      // d.d = 0.81e-10 < 1e-10.
      {"just inside 1e-5", math::float3(1, 2, 3 + 0.9e-5f)},
      {"not a number", math::float3(nan, 0, 0)},
  };
  for (const Case& c : cases) {
    hgr::Node node;
    math::float3x4 tm(1.f);
    tm.setRotation(math::float3(1, 0, 0), 0.3f);
    tm.setTranslation(math::float3(1, 2, 3));
    node.setTransform(tm);
    node.lookAt(c.target, math::float3(0, 1, 0));
    EXPECT_EQ(0, std::memcmp(&tm, &node.transform(), sizeof tm)) << c.label;
  }
  // Just beyond 1e-5 the node turns.
  hgr::Node node;
  node.setPosition(math::float3(1, 2, 3));
  node.lookAt(math::float3(1 + 1.1e-5f, 2, 3), math::float3(0, 1, 0));
  expectNear(math::float3(1, 0, 0), node.transform().getColumn(2), 1e-3f);
  // A target straight along the up hint still gives a finite, orthonormal frame.
  node.lookAt(math::float3(1, 10, 3), math::float3(0, 1, 0));
  EXPECT_TRUE(node.transform().finite());
  expectNear(math::float3(0, 1, 0), node.transform().getColumn(2), 1e-5f);
  EXPECT_NEAR(0.f, math::dot(node.transform().getColumn(0), node.transform().getColumn(2)), 1e-5f);
  // A null target node is refused.
  EXPECT_EQ("Node \"\" cannot look at a null target",
            vxtest::thrownBy([&] {
              node.lookAt(static_cast<const hgr::Node*>(nullptr), math::float3(0, 1, 0));
            }).message);
}

TEST(NodeTest, ACopyTakesTransformFlagsAndNameButNotIdOrUserData) {
  struct Data : hgr::Node::UserData {};
  Data data;
  lang::Ptr<hgr::Dummy> dummy = new hgr::Dummy();
  dummy->setName("box");
  dummy->setID(5);
  dummy->setUserData(&data);
  dummy->setBox(math::float3(-1, -2, -3), math::float3(1, 2, 3));
  dummy->setPosition(math::float3(4, 5, 6));
  dummy->setEnabled(false);
  lang::Ptr<hgr::Node> copy = dummy->clone();
  hgr::Dummy* copied = dynamic_cast<hgr::Dummy*>(copy.ptr());
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(hgr::Node::NODE_DUMMY, copied->classId());
  EXPECT_FALSE(copied->enabled());
  EXPECT_EQ(0, copied->id());
  EXPECT_EQ(nullptr, copied->userData());
  EXPECT_EQ("box", std::string(copied->name().c_str()));
  EXPECT_EQ(math::float3(4, 5, 6), copied->transform().translation());
  EXPECT_EQ(math::float3(-1, -2, -3), copied->boxMin());
  EXPECT_EQ(math::float3(1, 2, 3), copied->boxMax());
}

TEST(NodeTest, PrintHierarchyCopesWithTreesDeeperThanItsIndentation) {
  lang::Ptr<hgr::Node> root = named("root");
  hgr::Node* last = root;
  for (int i = 0; i < 100; ++i) {
    lang::Ptr<hgr::Node> child = named("n");
    child->linkTo(last);
    last = child;
  }
  root->printHierarchy();
  last->printHierarchy();
  EXPECT_EQ(100, last->depth());
}

TEST(NodeTest, AVeryDeepChainIsBuiltAndDestroyedWithoutRecursion) {
  // Built from the bottom up, so each link is to a node without a parent.
  lang::Ptr<hgr::Node> top = named("leaf");
  lang::Ptr<hgr::Node> leaf = top;
  for (int i = 0; i < 200000; ++i) {
    lang::Ptr<hgr::Node> parent = new hgr::Node();
    top->linkTo(parent);
    top = parent;
  }
  EXPECT_EQ(200000, leaf->depth());
  EXPECT_EQ(top, leaf->root());
  // Dropping the top frees the whole chain except the leaf still held here.
  top = nullptr;
  EXPECT_EQ(nullptr, leaf->parent());
  EXPECT_EQ(1, leaf->referenceCount());
}

// A chain of count plain nodes below a root "top", the deepest named "leaf".
lang::Ptr<hgr::Node> chain(int count, hgr::Node** leaf) {
  lang::Ptr<hgr::Node> top = named("top");
  hgr::Node* last = top;
  for (int i = 0; i < count; ++i) {
    lang::Ptr<hgr::Node> child = named(i + 1 == count ? "leaf" : "n");
    child->linkTo(last);
    last = child;
  }
  *leaf = last;
  return top;
}

TEST(NodeTest, AVeryDeepChainIsClonedWithoutRecursion) {
  hgr::Node* leaf = nullptr;
  lang::Ptr<hgr::Node> top = chain(200000, &leaf);
  lang::Ptr<hgr::Node> copy = top->clone();
  int count = 0;
  const hgr::Node* last = copy;
  for (const hgr::Node* node = copy; node; node = node->firstChild()) {
    EXPECT_EQ(nullptr, node->nextSibling());
    last = node;
    ++count;
  }
  EXPECT_EQ(200001, count);
  EXPECT_EQ("leaf", std::string(last->name().c_str()));
  EXPECT_EQ(copy, last->root());
  EXPECT_EQ(top, leaf->root());
  // The copy of a node deep in the chain copies its own subtree only.
  hgr::Node* middle = leaf;
  for (int i = 0; i < 100000; ++i) {
    middle = middle->parent();
  }
  lang::Ptr<hgr::Node> half = middle->clone();
  EXPECT_EQ(nullptr, half->parent());
  int halfCount = 0;
  for (const hgr::Node* node = half; node; node = node->next(half)) {
    ++halfCount;
  }
  EXPECT_EQ(100001, halfCount);
}

TEST(NodeTest, ACopyKeepsEveryLevelsClassesNamesAndOrder) {
  // Classes with copies of their own at several levels, each with several children, so
  // a clone made inside the copy must neither copy its children itself nor lose them.
  lang::Ptr<hgr::Node> root = named("root");
  lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh();
  mesh->setName("mesh");
  mesh->linkTo(root);
  lang::Ptr<hgr::Dummy> dummy = new hgr::Dummy();
  dummy->setName("dummy");
  dummy->linkTo(mesh);
  lang::Ptr<hgr::Light> light = new hgr::Light();
  light->setName("light");
  light->linkTo(dummy);
  for (const char* name : {"a", "b", "c"}) {
    named(name)->linkTo(light);
    named(name)->linkTo(mesh);
    named(name)->linkTo(root);
  }
  lang::Ptr<hgr::Node> copy = root->clone();
  EXPECT_EQ("rootcbameshcbadummylightcba", walk(copy));
  for (const hgr::Node *a = root, *b = copy; a || b; a = a->next(root), b = b->next(copy)) {
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->classId(), b->classId()) << a->name().c_str();
  }
  expectLinksConsistent(copy);
}

TEST(NodeTest, PrintHierarchyOfAVeryDeepChainIsLinear) {
  // Counting each node's ancestors afresh would take minutes here.
  hgr::Node* leaf = nullptr;
  lang::Ptr<hgr::Node> top = chain(200000, &leaf);
  top->printHierarchy();
  leaf->parent()->printHierarchy();
  EXPECT_EQ(200000, leaf->depth());
}

TEST(NodeTest, TheTransformWalkGivesEveryNodeItsWorldTransformInPreOrder) {
  lang::Ptr<hgr::Node> root = named("r");
  root->setPosition(math::float3(1, 0, 0));
  lang::Ptr<hgr::Node> a = named("a");
  a->setPosition(math::float3(0, 2, 0));
  a->linkTo(root);
  lang::Ptr<hgr::Node> b = named("b");
  b->setPosition(math::float3(0, 0, 3));
  b->linkTo(a);
  lang::Ptr<hgr::Node> c = named("c");
  c->setPosition(math::float3(0, 0, 5));
  c->linkTo(root);
  std::string order;
  a->walkTransforms(root->worldTransform(), [&](hgr::Node* node, const math::float3x4& world) {
    order += node->name().c_str();
    EXPECT_EQ(node->worldTransform().translation(), world.translation()) << node->name().c_str();
  });
  EXPECT_EQ("ab", order);
  order.clear();
  root->walkTransforms(translation(0, 0, 100), [&](hgr::Node* node, const math::float3x4& world) {
    order += node->name().c_str();
    EXPECT_EQ(node->worldTransform().translation() + math::float3(0, 0, 100), world.translation())
        << node->name().c_str();
  });
  EXPECT_EQ("rcab", order);

  // Across a 200,000-deep chain of unit steps the leaf lands 200,000 along.
  hgr::Node* leaf = nullptr;
  lang::Ptr<hgr::Node> top = chain(200000, &leaf);
  for (hgr::Node* node = leaf; node != top; node = node->parent()) {
    node->setPosition(math::float3(1, 0, 0));
  }
  int visited = 0;
  math::float3 end;
  top->walkTransforms(math::float3x4(1.f), [&](hgr::Node*, const math::float3x4& world) {
    ++visited;
    end = world.translation();
  });
  EXPECT_EQ(200001, visited);
  EXPECT_EQ(math::float3(200000, 0, 0), end);
}

// Turned parents, where the order of each product shows, and a sibling after a subtree
// three levels deep, which the walk reaches by going back up more than one level:
// r ( a ( b ( d ) ) c ).
TEST(NodeTest, TheTransformWalkTurnsChildrenByTheirParentsAndClimbsBackFromDeepSubtrees) {
  const auto turned = [](const math::float3& axis, const math::float3& position) {
    math::float3x4 tm(1.f);
    tm.setRotation(axis, 1.5707964f);
    tm.setTranslation(position);
    return tm;
  };
  lang::Ptr<hgr::Node> r = named("r");
  // A quarter turn about Z: X becomes Y, Y becomes -X.
  r->setTransform(turned(math::float3(0, 0, 1), math::float3(10, 0, 0)));
  lang::Ptr<hgr::Node> c = named("c");
  c->setPosition(math::float3(0, 3, 0));
  c->linkTo(r);
  lang::Ptr<hgr::Node> a = named("a");
  // A quarter turn about X: Y becomes Z, Z becomes -Y.
  a->setTransform(turned(math::float3(1, 0, 0), math::float3(1, 0, 0)));
  a->linkTo(r);
  lang::Ptr<hgr::Node> b = named("b");
  b->setPosition(math::float3(0, 1, 0));
  b->linkTo(a);
  lang::Ptr<hgr::Node> d = named("d");
  d->setPosition(math::float3(0, 0, 2));
  d->linkTo(b);

  struct Expected {
    const char* name;
    math::float3 position;
    // Where the node's own Z axis points in the world.
    math::float3 zAxis;
  };
  // From a down, turned about X and then about Z, Z points along world X.
  const Expected expected[] = {
      {"r", {10, 0, 0}, {0, 0, 1}}, {"a", {10, 1, 0}, {1, 0, 0}}, {"b", {10, 1, 1}, {1, 0, 0}},
      {"d", {12, 1, 1}, {1, 0, 0}}, {"c", {7, 0, 0}, {0, 0, 1}},
  };
  const Expected* next = expected;
  r->walkTransforms(math::float3x4(1.f), [&](hgr::Node* node, const math::float3x4& world) {
    ASSERT_LT(next, std::end(expected));
    SCOPED_TRACE(next->name);
    EXPECT_STREQ(next->name, node->name().c_str());
    expectNear(next->position, world.translation(), 1e-5f);
    expectNear(next->zAxis, world.getColumn(2), 1e-5f);
    // The walk agrees with the climb to the root.
    const math::float3x4 climbed = node->worldTransform();
    for (int column = 0; column < 4; ++column) {
      expectNear(climbed.getColumn(column), world.getColumn(column), 1e-5f);
    }
    ++next;
  });
  EXPECT_EQ(std::end(expected), next);
}

}  // namespace

namespace {

// A node that counts the live ones of its kind; the copy of one named "refuse" throws
// (as a particle system does when its shared description was made invalid).
class CountedNode : public hgr::Node {
 public:
  static int live;

  explicit CountedNode(const char* name) {
    setName(name);
    ++live;
  }
  CountedNode(const CountedNode& other) : hgr::Node(other) {
    if (other.name() == "refuse") {
      lang::throwError(lang::Exception(lang::Format("This node refuses to be copied")));
    }
    ++live;
  }
  ~CountedNode() override { --live; }
  hgr::Node* clone() const override { return new CountedNode(*this); }
};

int CountedNode::live = 0;

TEST(NodeTest, ACopyThatThrowsPartWayFreesWhatItMadeAndLaterCopiesAreWhole) {
  // "refuse" sits at the foot of a chain, so the chain above it (two children a level)
  // is copied before it throws.
  lang::Ptr<hgr::Node> root = new CountedNode("root");
  lang::Ptr<hgr::Node> refuse = new CountedNode("refuse");
  for (const char* name : {"b", "c"}) {
    lang::Ptr<hgr::Node> child = new CountedNode(name);
    child->linkTo(root);
    hgr::Node* last = child;
    for (int i = 0; i < 1000; ++i) {
      lang::Ptr<hgr::Node> next = new CountedNode("n");
      next->linkTo(last);
      lang::Ptr<hgr::Node> sibling = new CountedNode("s");
      sibling->linkTo(last);
      last = next;
    }
    if (child->name() == "b") {
      refuse->linkTo(last);
    }
  }
  const int before = CountedNode::live;
  EXPECT_THROW(root->clone(), lang::Exception);
  EXPECT_EQ(before, CountedNode::live);

  // The throw must not leave copies shallow.
  refuse->setName("r");
  lang::Ptr<hgr::Node> copy = root->clone();
  EXPECT_EQ(walk(root), walk(copy));
  expectLinksConsistent(copy);
}

// A node whose copy constructor copies a tree of its own through clone: that copy is
// whole even when the node itself is copied as part of a larger tree.
class NodeWithAttachment : public hgr::Node {
 public:
  explicit NodeWithAttachment(hgr::Node* attachment) : m_attachment(attachment) {
    setName("holder");
  }
  NodeWithAttachment(const NodeWithAttachment& other)
      : hgr::Node(other), m_attachment(other.m_attachment->clone()) {}
  hgr::Node* clone() const override { return new NodeWithAttachment(*this); }

  const hgr::Node* attachment() const { return m_attachment; }

 private:
  lang::Ptr<hgr::Node> m_attachment;
};

TEST(NodeTest, ACopyConstructorsOwnCopyInsideATreeCopyIsWhole) {
  lang::Ptr<hgr::Node> attachment = named("x");
  named("z")->linkTo(attachment);
  named("y")->linkTo(attachment);
  lang::Ptr<hgr::Node> root = named("root");
  lang::Ptr<NodeWithAttachment> holder = new NodeWithAttachment(attachment);
  holder->linkTo(root);
  named("leaf")->linkTo(holder);
  named("first")->linkTo(root);

  lang::Ptr<hgr::Node> copy = root->clone();
  EXPECT_EQ("rootfirstholderleaf", walk(copy));
  const auto* copied = static_cast<const NodeWithAttachment*>(copy->getNodeByName("holder"));
  EXPECT_NE(attachment.ptr(), copied->attachment());
  EXPECT_EQ("xyz", walk(copied->attachment()));
  expectLinksConsistent(copied->attachment());
  // A copy after it is still whole.
  EXPECT_EQ("rootfirstholderleaf", walk(lang::Ptr<hgr::Node>(root->clone())));
}

}  // namespace
