// Scene loading from files our scene writer makes (every version layout from 170 to
// 193), the loader's limits on both sides of each edge, damaged files, and the scene
// root's operations: animation, merging, removing lights and cameras, the bound box.

#include "hgr/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ParticleText.h"
#include "SceneFiles.h"
#include "hgr/Camera.h"
#include "hgr/Dummy.h"
#include "hgr/Light.h"
#include "hgr/Lines.h"
#include "hgr/Mesh.h"
#include "hgr/ParticleSystem.h"
#include "support/Failures.h"

namespace {

using scenewriter::Kind;
using vxtest::findNode;
using vxtest::sampleScene;

template <class T>
T* nodeOf(hgr::Scene* scene, const char* name) {
  return static_cast<T*>(scene->getNodeByName(name));
}

std::vector<std::string> childNames(const hgr::Node* node) {
  std::vector<std::string> names;
  for (const hgr::Node* c = node->firstChild(); c; c = c->nextSibling()) {
    names.push_back(c->name().c_str());
  }
  return names;
}

TEST(SceneTest, LoadsEveryKindOfNodeIntoItsHierarchy) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sampleScene();
  s.fogType = 1;
  s.fogStart = 5;
  s.fogEnd = 50;
  s.fogColour = {0.5f, 0.25f, 1};
  findNode(s, "lamp")->lightType = 3;
  findNode(s, "lamp")->innerCone = 0.5f;
  findNode(s, "lamp")->outerCone = 1.f;
  findNode(s, "eye")->front = 0.5f;
  findNode(s, "eye")->back = 500.f;
  findNode(s, "eye")->fov = 1.25f;
  findNode(s, "pivot")->id = 42;
  lang::Ptr<hgr::Scene> scene = files.load(s);

  EXPECT_EQ(scene->classId(), hgr::Node::NODE_SCENE);
  EXPECT_EQ(scene->fog().type(), 1);
  EXPECT_FLOAT_EQ(scene->fog().end(), 50.f);
  EXPECT_FLOAT_EQ(scene->fog().colour().y, 0.25f);
  // Children of one parent end up in the reverse of their reading order.
  EXPECT_EQ(childNames(scene),
            (std::vector<std::string>{"pivot", "axes", "marker", "eye", "body"}));

  hgr::Mesh* body = nodeOf<hgr::Mesh>(scene, "body");
  ASSERT_EQ(body->classId(), hgr::Node::NODE_MESH);
  EXPECT_EQ(body->transform().translation().z, 3.f);
  ASSERT_EQ(body->primitives(), 1);
  gr::Primitive* triangle = body->getPrimitive(0);
  EXPECT_EQ(triangle->vertices(), 3);
  EXPECT_EQ(triangle->indices(), 3);
  EXPECT_EQ(triangle->shader()->name(), lang::String("stone"));
  math::float4 positions[3];
  triangle->getVertexPositions(0, positions, 3);
  EXPECT_EQ(positions[1].x, 1.f);
  EXPECT_EQ(triangle->boundMax().y, 1.f);
  EXPECT_EQ(childNames(body), std::vector<std::string>{"lamp"});
  // The nearest light goes to the mesh.
  EXPECT_EQ(body->lights(), 1);

  hgr::Camera* eye = nodeOf<hgr::Camera>(scene, "eye");
  EXPECT_FLOAT_EQ(eye->front(), 0.5f);
  EXPECT_FLOAT_EQ(eye->back(), 500.f);
  EXPECT_FLOAT_EQ(eye->horizontalFov(), 1.25f);
  EXPECT_EQ(scene->camera(), eye);

  hgr::Light* lamp = nodeOf<hgr::Light>(scene, "lamp");
  EXPECT_EQ(lamp->type(), hgr::Light::TYPE_SPOT);
  EXPECT_FLOAT_EQ(lamp->outerCone(), 1.f);
  hgr::Dummy* marker = nodeOf<hgr::Dummy>(scene, "marker");
  EXPECT_EQ(marker->boxMax().z, 1.f);
  hgr::Lines* axes = nodeOf<hgr::Lines>(scene, "axes");
  EXPECT_EQ(axes->lines(), 2);
  EXPECT_EQ(axes->paths(), 1);
  EXPECT_EQ(axes->getPath(0).second, 2);
  EXPECT_EQ(axes->getLine(1).end.y, 1.f);
  EXPECT_EQ(scene->getNodeByName("pivot")->id(), 42);
  EXPECT_EQ(scene->transformAnimations()->size(), 0);
  EXPECT_FALSE(scene->userProperties());
}

// One file per version branch: the same scene, read back the same.
TEST(SceneTest, ReadsEveryVersionLayout) {
  for (int version : {170, 179, 180, 189, 190, 191, 192, 193}) {
    SCOPED_TRACE(version);
    vxtest::SceneFiles files(version < 180 ? gr::Context::PLATFORM_DX : gr::Context::PLATFORM_GL2);
    scenewriter::Scene s = sampleScene();
    s.version = version;
    findNode(s, "pivot")->id = 42;
    scenewriter::Animation a;
    a.node = "body";
    a.positionRate = 1;
    a.rotationRate = 1;
    a.positions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    a.rotations = {{0, 0, 0, 1}};
    s.animations.push_back(a);
    s.properties.push_back({"body", "billboard = 1"});
    lang::Ptr<hgr::Scene> scene = files.load(s);

    hgr::Mesh* body = nodeOf<hgr::Mesh>(scene, "body");
    math::float4 positions[3];
    body->getPrimitive(0)->getVertexPositions(0, positions, 3);
    EXPECT_EQ(positions[2].y, 1.f);
    EXPECT_TRUE(body->billboard());
    EXPECT_EQ(scene->getNodeByName("pivot")->id(), version >= 191 ? 42 : 0);
    ASSERT_EQ(scene->transformAnimations()->size(), 6);
    scene->applyAnimations(1.f, 0.f);
    EXPECT_NEAR(body->transform().translation().x, 4.f, 1e-3f);
    // A node without an animation of its own holds still at its transform.
    EXPECT_EQ(scene->getNodeByName("lamp")->transform().translation().y, 5.f);
  }
}

TEST(SceneTest, VersionsBeforePlatformsLoadOnlyOnPlatformZero) {
  scenewriter::Scene s = sampleScene();
  s.version = 179;
  vxtest::SceneFiles files;
  const std::string path = files.write(s);
  EXPECT_EQ(vxtest::thrownBy([&] { files.loadFile(path); }).message,
            "Cannot load scene file " + path + ", invalid platform (file:dx, current:gl2)");
}

// Each row changes the sample scene in one way the loader must refuse.
struct Refusal {
  const char* label;
  void (*change)(scenewriter::Scene&);
  const char* kind;
  std::string message;  // after "Failed to load scene \"<file>\". "
};

TEST(SceneTest, RefusesWhatBreaksTheFormat) {
  const Refusal rows[] = {
      {"texture index equal to the count",
       [](scenewriter::Scene& s) { s.materials[0].textures[0].second = 1; },
       "DataCorruptedException", "Invalid texture index (1) in material \"stone\""},
      {"negative texture index",
       [](scenewriter::Scene& s) { s.materials[0].textures[0].second = -1; },
       "DataCorruptedException", "Invalid texture index (-1) in material \"stone\""},
      {"texture type 2", [](scenewriter::Scene& s) { s.textures[0].type = 2; },
       "DataCorruptedException", ""},
      {"material index equal to the count",
       [](scenewriter::Scene& s) { s.primitives[0].material = 1; }, "DataCorruptedException",
       "Invalid material index (1), maximum is 1."},
      {"primitive index equal to the count",
       [](scenewriter::Scene& s) { findNode(s, "body")->primitives = {1}; },
       "DataCorruptedException", "Invalid primitive index (1) in primitive 0."},
      {"vertex count 65536",
       [](scenewriter::Scene& s) {
         s.primitives[0].vertices = 65536;
         s.primitives[0].streams = {{"DT_POSITION", "V3_32", std::vector<float>(65536 * 3)}};
       },
       "DataCorruptedException", "Invalid vertex count (65536)."},
      {"index equal to the vertex count",
       [](scenewriter::Scene& s) {
         s.primitives[0].indices = {0, 1, 3};
       },
       "DataCorruptedException", "Invalid face vertex index (face 2)."},
      {"primitive type 7", [](scenewriter::Scene& s) { s.primitives[0].type = 7; },
       "DataCorruptedException", "Primitive type (7) invalid"},
      {"camera front below 1e-4",
       [](scenewriter::Scene& s) { findNode(s, "eye")->front = 9.9e-5f; }, "DataCorruptedException",
       ""},
      {"camera front above the back",
       [](scenewriter::Scene& s) { findNode(s, "eye")->front = 1001.f; }, "DataCorruptedException",
       "Invalid front/back plane (1001/1000) in \"eye\"."},
      {"camera back above 1e9", [](scenewriter::Scene& s) { findNode(s, "eye")->back = 1.1e9f; },
       "DataCorruptedException", ""},
      {"camera front not a number", [](scenewriter::Scene& s) { findNode(s, "eye")->front = NAN; },
       "DataCorruptedException", ""},
      {"field of view below 1.5 degrees",
       [](scenewriter::Scene& s) { findNode(s, "eye")->fov = 0.0261799f; },
       "DataCorruptedException", ""},
      {"field of view above 179 degrees",
       [](scenewriter::Scene& s) { findNode(s, "eye")->fov = 3.12414f; }, "DataCorruptedException",
       ""},
      {"light type 0", [](scenewriter::Scene& s) { findNode(s, "lamp")->lightType = 0; },
       "DataCorruptedException", "Light type (0) invalid in object \"lamp\"."},
      {"light type 4", [](scenewriter::Scene& s) { findNode(s, "lamp")->lightType = 4; },
       "DataCorruptedException", "Light type (4) invalid in object \"lamp\"."},
      {"inner cone 3.2", [](scenewriter::Scene& s) { findNode(s, "lamp")->innerCone = 3.2f; },
       "DataCorruptedException", "Light inner cone (3.2) invalid in object \"lamp\"."},
      {"outer cone below 0", [](scenewriter::Scene& s) { findNode(s, "lamp")->outerCone = -0.1f; },
       "DataCorruptedException", "Light outer cone (-0.1) invalid in object \"lamp\"."},
      {"3 lines and 4 paths",
       [](scenewriter::Scene& s) {
         scenewriter::Node& axes = *findNode(s, "axes");
         axes.lines.resize(3);
         axes.paths.resize(4);
       },
       "DataCorruptedException", "Invalid line/path count (3/4)"},
      {"100001 lines", [](scenewriter::Scene& s) { findNode(s, "axes")->lines.resize(100001); },
       "DataCorruptedException", "Invalid line/path count (100001/1)"},
      {"parent equal to the node count",
       [](scenewriter::Scene& s) {
         findNode(s, "pivot")->rawParent = true;
         findNode(s, "pivot")->parentIndex = 6;
       },
       "DataCorruptedException", "Invalid node parent index (6) in \"pivot\"."},
      {"node its own parent", [](scenewriter::Scene& s) { findNode(s, "pivot")->parent = "pivot"; },
       "DataCorruptedException", "Node \"pivot\" is its own ancestor."},
      {"two nodes each other's parent",
       [](scenewriter::Scene& s) {
         findNode(s, "body")->parent = "lamp";
         findNode(s, "marker")->parent = "body";
       },
       "DataCorruptedException", "Node \"body\" is its own ancestor."},
      {"bone index equal to the node count",
       [](scenewriter::Scene& s) {
         findNode(s, "body")->bones.push_back({6, scenewriter::Matrix{}});
       },
       "DataCorruptedException", "Invalid bone index (6) in \"body\"."},
      {"animation count above the node count",
       [](scenewriter::Scene& s) {
         s.rawAnimations = true;
         s.animations.resize(7);
       },
       "DataCorruptedException", "Transform animation count (7) does not match node count (6)."},
      {"animation name not the node's",
       [](scenewriter::Scene& s) {
         s.rawAnimations = true;
         s.animations.resize(6);
         for (scenewriter::Animation& a : s.animations) {
           a.node = "body";
         }
       },
       "DataCorruptedException", "Transform animation (body) does not match node name (eye)."},
      {"end behaviour 4",
       [](scenewriter::Scene& s) {
         s.animations.push_back({});
         s.animations[0].node = "pivot";
         s.animations[0].endBehaviour = 4;
       },
       "DataCorruptedException", "Invalid transform animation end behaviour (4)."},
      {"key rate 0 with two keys",
       [](scenewriter::Scene& s) {
         s.animations.push_back({});
         s.animations[0].node = "pivot";
         s.animations[0].positions = {{0, 0, 0}, {1, 1, 1}};
       },
       "DataCorruptedException", "Transform animation position key rate is 0 with 2 keys."},
      {"PerspectiveCorrection 101",
       [](scenewriter::Scene& s) {
         s.properties.push_back({"body", "PerspectiveCorrection = 101"});
       },
       "DataCorruptedException", ""},
      {"PerspectiveCorrection -1",
       [](scenewriter::Scene& s) {
         s.properties.push_back({"body", "PerspectiveCorrection = -1"});
       },
       "DataCorruptedException", ""},
  };
  for (const Refusal& row : rows) {
    SCOPED_TRACE(row.label);
    vxtest::SceneFiles files;
    scenewriter::Scene s = sampleScene();
    row.change(s);
    const std::string path = files.write(s);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { files.loadFile(path); });
    EXPECT_EQ(thrown.kind, row.kind);
    if (!row.message.empty()) {
      EXPECT_EQ(thrown.message, "Failed to load scene \"" + path + "\". " + row.message);
    }
  }
}

TEST(SceneTest, PerspectiveCorrectionMessageNamesNodeAndScene) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sampleScene();
  s.properties.push_back({"body", "PerspectiveCorrection = 101"});
  const std::string path = files.write(s);
  EXPECT_EQ(vxtest::thrownBy([&] { files.loadFile(path); }).message,
            "Failed parse PerspectiveCorrection=<level 0-100> User Property field from object "
            "\"body\" in scene \"" +
                path + "\"");
}

// Each row changes the sample scene to the last value the loader accepts.
TEST(SceneTest, AcceptsTheLastValueOfEachLimit) {
  struct Acceptance {
    const char* label;
    void (*change)(scenewriter::Scene&);
  };
  const Acceptance rows[] = {
      {"vertex count 65535",
       [](scenewriter::Scene& s) {
         s.primitives[0].vertices = 65535;
         s.primitives[0].streams = {{"DT_POSITION", "V3_32", std::vector<float>(65535 * 3)}};
         s.primitives[0].indices = {0, 1, 65534};
       }},
      {"camera front 1e-4", [](scenewriter::Scene& s) { findNode(s, "eye")->front = 1e-4f; }},
      {"camera front equal to the back",
       [](scenewriter::Scene& s) { findNode(s, "eye")->front = 1000.f; }},
      {"camera back 1e9", [](scenewriter::Scene& s) { findNode(s, "eye")->back = 1e9f; }},
      {"field of view 1.5 degrees",
       [](scenewriter::Scene& s) { findNode(s, "eye")->fov = 0.02617994f; }},
      {"field of view 179 degrees",
       [](scenewriter::Scene& s) { findNode(s, "eye")->fov = 3.1241393f; }},
      {"light types 1", [](scenewriter::Scene& s) { findNode(s, "lamp")->lightType = 1; }},
      {"inner cone pi", [](scenewriter::Scene& s) { findNode(s, "lamp")->innerCone = 3.1415927f; }},
      {"100000 lines and 0 paths",
       [](scenewriter::Scene& s) {
         findNode(s, "axes")->lines.resize(100000);
         findNode(s, "axes")->paths.clear();
       }},
      {"3 lines and 3 paths",
       [](scenewriter::Scene& s) {
         findNode(s, "axes")->lines.resize(3);
         findNode(s, "axes")->paths.resize(3);
       }},
      {"PerspectiveCorrection 100.9",
       [](scenewriter::Scene& s) {
         s.properties.push_back({"body", "PerspectiveCorrection = 100.9"});
       }},
      {"PerspectiveCorrection on a light",
       [](scenewriter::Scene& s) {
         s.properties.push_back({"lamp", "PerspectiveCorrection = 900"});
       }},
      {"no animations for a scene with nodes",
       [](scenewriter::Scene& s) { s.rawAnimations = true; }},
      {"user properties for a node that is not there",
       [](scenewriter::Scene& s) {
         s.properties.push_back({"nobody", "billboard = 1"});
       }},
  };
  for (const Acceptance& row : rows) {
    SCOPED_TRACE(row.label);
    vxtest::SceneFiles files;
    scenewriter::Scene s = sampleScene();
    row.change(s);
    const std::string path = files.write(s);
    EXPECT_EQ(vxtest::thrownBy([&] { files.loadFile(path); }).kind, "none");
  }
}

// The fog type is a byte of the file; one that names no fog type is kept and draws none.
TEST(SceneTest, UnknownFogTypeIsKept) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sampleScene();
  s.fogType = 255;
  lang::Ptr<hgr::Scene> scene = files.load(s);
  EXPECT_EQ(scene->fog().type(), 255);
  EXPECT_EQ(scene->fog().shaderRange().z, 0.f);
}

TEST(SceneTest, NegativeParentLinksUnderTheScene) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sampleScene();
  findNode(s, "lamp")->rawParent = true;
  findNode(s, "lamp")->parentIndex = -7;
  lang::Ptr<hgr::Scene> scene = files.load(s);
  EXPECT_EQ(scene->getNodeByName("lamp")->parent(), scene.ptr());
}

TEST(SceneTest, AnimationsWithoutNodesKeepTheirNames) {
  vxtest::SceneFiles files;
  scenewriter::Scene s;
  s.rawAnimations = true;
  for (const char* name : {"walk", "run"}) {
    scenewriter::Animation a;
    a.node = name;
    a.positions = {{1, 1, 1}};
    s.animations.push_back(a);
  }
  lang::Ptr<hgr::Scene> scene = files.load(s);
  EXPECT_TRUE(scene->transformAnimations()->get("walk"));
  EXPECT_TRUE(scene->transformAnimations()->get("run"));
}

TEST(SceneTest, SceneWithoutLightsGivesMeshesNone) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sampleScene();
  s.nodes.erase(s.nodes.begin() + 2);
  lang::Ptr<hgr::Scene> scene = files.load(s);
  EXPECT_EQ(nodeOf<hgr::Mesh>(scene, "body")->lights(), 0);
}

TEST(SceneTest, FoldersDefaultToTheFilesFolderAndOthersAreUsedWhole) {
  vxtest::SceneFiles files;
  vxtest::makeDirectory(files.folder / "textures");
  files.folder.write("textures/wall.tga", vxtest::readFile(files.folder / "wall.tga"));
  const std::string path = files.write(sampleScene());
  lang::Ptr<hgr::Scene> scene =
      new hgr::Scene(files.context.ptr(), path.c_str(), files.resources.ptr(), "", "", "");
  EXPECT_TRUE(files.resources->isTextureCached((files.folder / "wall.tga").c_str()));

  // A long folder is used whole: one of 200 characters loads from it, and one of 300 is
  // refused by the path name, never cut to a shorter folder that might exist.
  std::string longFolder = files.folder.path();
  while (longFolder.size() < 200) {
    longFolder += "/" + std::string(std::min<size_t>(40, 200 - longFolder.size() - 1), 'f');
    vxtest::makeDirectory(longFolder);
  }
  ASSERT_EQ(longFolder.size(), 200u);
  files.folder.write(longFolder.substr(files.folder.path().size() + 1) + "/wall.tga",
                     vxtest::readFile(files.folder / "wall.tga"));
  scene = new hgr::Scene(files.context.ptr(), path.c_str(), files.resources.ptr(),
                         longFolder.c_str(), "", "");
  EXPECT_TRUE(files.resources->isTextureCached((longFolder + "/wall.tga").c_str()));
  while (longFolder.size() < 300) {
    longFolder += "/.";
  }
  const vxtest::Thrown thrown = vxtest::thrownBy([&] {
    lang::Ptr<hgr::Scene> refused = new hgr::Scene(
        files.context.ptr(), path.c_str(), files.resources.ptr(), longFolder.c_str(), "", "");
  });
  EXPECT_EQ(thrown.kind, "IOException");
  EXPECT_EQ(thrown.message.rfind("Too long path name", 0), 0u);
}

// Cutting a file anywhere gives an exception of the engine's family, never more.
TEST(SceneTest, TruncatedFilesFailAtEveryLength) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sampleScene();
  scenewriter::Animation a;
  a.node = "body";
  a.positionRate = 2;
  a.positions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  s.animations.push_back(a);
  s.properties.push_back({"body", "billboard = 1"});
  const scenewriter::Bytes whole = scenewriter::write(s);
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string path =
        files.write(scenewriter::Bytes(whole.begin(), whole.begin() + long(length)));
    const std::string kind = vxtest::thrownBy([&] { files.loadFile(path); }).kind;
    EXPECT_TRUE(kind == "IOException" || kind == "DataCorruptedException") << kind;
  }
}

// A few bytes that claim huge or negative counts are refused before anything is sized.
TEST(SceneTest, CountsAreCheckedAgainstTheBytesLeft) {
  vxtest::SceneFiles files;
  const scenewriter::Bytes empty = scenewriter::write(scenewriter::Scene());
  // The counts of an empty version 193 scene: after the header (14 bytes) and the fog
  // (21), each section's check id and count, the materials' count right after the
  // textures'. The last is the user property set's size, which has its own message.
  struct Count {
    size_t offset;
    const char* what;
  };
  const Count counts[] = {{39, "texture"},   {43, "material"},
                          {51, "primitive"}, {59, "mesh"},
                          {67, "camera"},    {75, "light"},
                          {83, "dummy"},     {91, "line set"},
                          {99, "node"},      {107, "transform animation"}};
  for (const Count& c : counts) {
    for (uint32_t count : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 1000000u}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(count));
      scenewriter::Bytes bytes = empty;
      for (int i = 0; i < 4; ++i) {
        bytes[c.offset + size_t(i)] = uint8_t(count >> (24 - 8 * i));
      }
      const std::string path = files.write(bytes);
      EXPECT_EQ(vxtest::thrownBy([&] { files.loadFile(path); }).message,
                "Failed to load scene \"" + path + "\". Invalid " + c.what + " count (" +
                    std::to_string(int32_t(count)) + ").");
    }
  }
  scenewriter::Bytes bytes = empty;
  bytes[115] = 0x01;
  std::string path = files.write(bytes);
  EXPECT_EQ(vxtest::thrownBy([&] { files.loadFile(path); }).message,
            "Failed to load scene \"" + path + "\". Invalid user property set size (16777216).");
  bytes[115] = 0;
  bytes[117] = 0x03;
  path = files.write(bytes);
  EXPECT_EQ(vxtest::thrownBy([&] { files.loadFile(path); }).message,
            "Failed to load scene \"" + path + "\". Invalid user property count (768).");
}

TEST(SceneTest, WrongCheckIdNamesBothInHexadecimal) {
  vxtest::SceneFiles files;
  scenewriter::Bytes bytes = scenewriter::write(scenewriter::Scene());
  bytes[14 + 21 + 3] = 0x07;
  const std::string path = files.write(bytes);
  EXPECT_EQ(
      vxtest::thrownBy([&] { files.loadFile(path); }).message,
      "Failed to load scene file \"" + path + "\", check id was 12345607 but should be 12345600");
}

// The sample scene with "pivot" animated along x, 10 units a second from 0 to 30.
scenewriter::Scene sceneWithMovingPivot() {
  scenewriter::Scene s = sampleScene();
  scenewriter::Animation a;
  a.node = "pivot";
  a.positionRate = 1;
  a.positions = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
  s.animations.push_back(a);
  return s;
}

TEST(SceneTest, ApplyAnimationsSetsAnimatedNodesAndUpdatesParticles) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sceneWithMovingPivot();
  lang::Ptr<hgr::Scene> scene = files.load(s);
  hgr::Node* pivot = scene->getNodeByName("pivot");
  for (float t : {0.f, 1.f, 2.f}) {
    scene->applyAnimations(t, 0.1f);
    EXPECT_NEAR(pivot->transform().translation().x, 10.f * t, 1e-3f);
  }
}

// The particle system "sparks" beside the scene: its description and its texture.
void writeSparks(vxtest::SceneFiles& files, const vxtest::ParticleText& description) {
  files.folder.write("spark.tga", vxtest::readFile(files.folder / "wall.tga"));
  files.folder.write("sparks.prs", description.text());
}

// A "particle" property attaches the named system under its node with the "time"
// property as its delay; applyAnimations updates it, with or without animations.
TEST(SceneTest, ParticlePropertyAttachesASystemThatAnimationsUpdate) {
  vxtest::SceneFiles files;
  writeSparks(files, vxtest::ParticleText()
                         .set("systemmaxemissions", "1")
                         .set("systemrate", "CONSTANT 1")
                         .set("particlelifetime", "CONSTANT -1")
                         .set("shadername", "plain"));
  scenewriter::Scene s = sampleScene();
  s.properties.push_back({"pivot", "particle = sparks\ntime = 2"});
  lang::Ptr<hgr::Scene> scene = files.load(s);
  hgr::Node* pivot = scene->getNodeByName("pivot");
  ASSERT_TRUE(pivot->firstChild());
  ASSERT_EQ(pivot->firstChild()->classId(), hgr::Node::NODE_PARTICLESYSTEM);
  hgr::ParticleSystem* sparks = static_cast<hgr::ParticleSystem*>(pivot->firstChild());
  for (int frame = 0; frame < 15; ++frame) {
    scene->applyAnimations(0.f, 0.1f);
  }
  EXPECT_EQ(sparks->particles(), 0);  // still within its delay of 2 seconds

  // The same system in a scene without any animation set.
  lang::Ptr<hgr::Scene> bare = new hgr::Scene;
  sparks->linkTo(bare);
  for (int frame = 0; frame < 30; ++frame) {
    bare->applyAnimations(0.f, 0.1f);
  }
  EXPECT_GT(sparks->particles(), 0);
}

// The local transform of every node in pre-order, twelve floats each.
std::vector<float> transforms(const hgr::Node* root) {
  std::vector<float> values;
  for (const hgr::Node* node = root; node; node = node->next(root)) {
    const float* m = &node->transform().m[0][0];
    values.insert(values.end(), m, m + 12);
  }
  return values;
}

// What a step changes in a particle system: its clocks, and every emission's and
// particle's age, accumulator or position.
std::vector<float> simulation(const hgr::ParticleSystem& system) {
  std::vector<float> values = {system.age(), system.accumulator(), system.timeSinceRender()};
  for (const hgr::ParticleSystem::Emission& emission : system.emissions()) {
    values.insert(values.end(), {emission.age, emission.accumulator});
    for (const hgr::ParticleSystem::Particle& p : emission.particles) {
      values.insert(values.end(), {p.age, p.position.x, p.position.y, p.position.z});
    }
  }
  return values;
}

// Steps around the particle systems' rule, each with what a refusal names it as (empty
// when the systems take it); 0 is the last step they take.
struct StepCase {
  const char* label;
  float dt;
  const char* refused;
};
const StepCase stepCases[] = {
    {"the smallest negative step", -std::numeric_limits<float>::denorm_min(), "-1.4013e-45"},
    {"a second back", -1.f, "-1"},
    {"not a number", std::numeric_limits<float>::quiet_NaN(), "nan"},
    {"endless", std::numeric_limits<float>::infinity(), "inf"},
    {"endlessly back", -std::numeric_limits<float>::infinity(), "-inf"},
    {"zero", 0.f, ""},
    {"half a second", 0.5f, ""},
};

// The sample scene with its moving pivot and the system "sparks" under the pivot.
std::string writeSceneWithSparks(vxtest::SceneFiles& files) {
  writeSparks(files, vxtest::ParticleText()
                         .set("particlestartvelocity", "POINT 1 0 0")
                         .set("shadername", "plain"));
  scenewriter::Scene s = sceneWithMovingPivot();
  s.properties.push_back({"pivot", "particle = sparks"});
  return files.write(s);
}

// The pivot of a scene of writeSceneWithSparks, checked to hold its particle system
// first; null (and a failure reported) otherwise.
hgr::Node* sparksPivot(hgr::Scene& scene) {
  hgr::Node* pivot = scene.getNodeByName("pivot");
  const bool holdsSparks = pivot && pivot->firstChild() &&
                           pivot->firstChild()->classId() == hgr::Node::NODE_PARTICLESYSTEM;
  EXPECT_TRUE(holdsSparks);
  return holdsSparks ? pivot : nullptr;
}

// A step the particle systems would refuse is refused by the scene before any node
// moves, so the animated nodes and the systems are left exactly as they were.
TEST(SceneTest, ApplyAnimationsRefusesABadStepBeforeChangingAnything) {
  vxtest::SceneFiles files;
  const std::string path = writeSceneWithSparks(files);
  for (const StepCase& c : stepCases) {
    SCOPED_TRACE(c.label);
    lang::Ptr<hgr::Scene> scene = files.loadFile(path);
    hgr::Node* pivot = sparksPivot(*scene);
    ASSERT_TRUE(pivot);
    const hgr::ParticleSystem& sparks = *static_cast<hgr::ParticleSystem*>(pivot->firstChild());
    scene->applyAnimations(0.5f, 1.f);
    scene->applyAnimations(1.f, 1.f);
    ASSERT_GT(sparks.particles(), 0);
    const std::vector<float> nodes = transforms(scene);
    const std::vector<float> before = simulation(sparks);

    const vxtest::Thrown thrown = vxtest::thrownBy([&] { scene->applyAnimations(2.f, c.dt); });
    if (*c.refused == 0) {
      EXPECT_EQ(thrown.kind, "none");
      EXPECT_NEAR(pivot->transform().translation().x, 20.f, 1e-3f);
      EXPECT_EQ(sparks.age(), before[0] + c.dt);
      continue;
    }
    EXPECT_EQ(thrown.kind, "Exception");
    EXPECT_EQ(thrown.message, std::string("Invalid time step ") + c.refused + " for scene \"" +
                                  path + "\": it must be a finite number of seconds, 0 or more");
    EXPECT_EQ(transforms(scene), nodes);
    EXPECT_EQ(simulation(sparks), before);
  }
}

// Only the particle systems use the step, so a scene without one takes any step and a
// negative one scrubs its animations back. The same scene refuses a bad step while it
// holds its system and takes it once the system has moved to another scene.
TEST(SceneTest, ApplyAnimationsTakesAnyStepInASceneWithoutParticleSystems) {
  vxtest::SceneFiles files;
  const std::string path = writeSceneWithSparks(files);
  for (const StepCase& c : stepCases) {
    SCOPED_TRACE(c.label);
    lang::Ptr<hgr::Scene> scene = files.loadFile(path);
    hgr::Node* pivot = sparksPivot(*scene);
    ASSERT_TRUE(pivot);
    scene->applyAnimations(2.f, 1.f);
    ASSERT_NEAR(pivot->transform().translation().x, 20.f, 1e-3f);

    EXPECT_EQ(vxtest::thrownBy([&] { scene->applyAnimations(1.f, c.dt); }).kind,
              *c.refused ? "Exception" : "none");
    EXPECT_NEAR(pivot->transform().translation().x, *c.refused ? 20.f : 10.f, 1e-3f);

    lang::Ptr<hgr::Scene> elsewhere = new hgr::Scene;
    pivot->firstChild()->linkTo(elsewhere);
    scene->applyAnimations(3.f, 1.f);
    EXPECT_EQ(vxtest::thrownBy([&] { scene->applyAnimations(1.f, c.dt); }).kind, "none");
    EXPECT_NEAR(pivot->transform().translation().x, 10.f, 1e-3f);
  }
}

// Texture, shader and particle names of a file stay inside the folders they are named
// in. The scene lies in "inner" and each refused name reaches a file that exists outside
// it, so only the check can refuse it.
TEST(SceneTest, NamesFromTheFileStayInsideTheirFolders) {
  vxtest::SceneFiles files;
  vxtest::makeDirectory(files.folder / "inner");
  files.folder.write("inner/wall.tga", vxtest::readFile(files.folder / "wall.tga"));
  writeSparks(files, vxtest::ParticleText().set("shadername", "plain"));
  enum What { TEXTURE, SHADER, PARTICLE };
  const char* const whats[] = {"texture", "shader", "particle system"};
  struct Row {
    What what;
    std::string name;
    bool inside;
  };
  const Row rows[] = {
      {TEXTURE, "../wall.tga", false},
      {TEXTURE, files.folder / "wall.tga", false},
      {TEXTURE, "sub/../../wall.tga", false},
      {TEXTURE, "..\\wall.tga", false},
      {SHADER, "../plain", false},
      {SHADER, "/plain", false},
      {SHADER, "c:plain", false},
      {PARTICLE, "../sparks", false},
      {PARTICLE, files.folder / "sparks", false},
      {TEXTURE, "sub/../wall.tga", true},
      {SHADER, "./plain", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    scenewriter::Scene s = sampleScene();
    switch (row.what) {
      case TEXTURE:
        s.textures[0].file = row.name;
        break;
      case SHADER:
        s.materials[0].shader = row.name;
        break;
      case PARTICLE:
        s.properties.push_back({"pivot", "particle = " + row.name});
        break;
    }
    const std::string path = files.write(s, "inner/scene.hgr");
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { files.loadFile(path); });
    if (row.inside) {
      EXPECT_EQ(thrown.kind, "none");
      continue;
    }
    EXPECT_EQ(thrown.kind, "DataCorruptedException");
    EXPECT_EQ(thrown.message, "Failed to load scene \"" + path + "\". Invalid " + whats[row.what] +
                                  " name \"" + row.name + "\": it must stay inside \"" +
                                  (files.folder / "inner") + "\".");
  }
}

// A system is named after its description file; a property text under that name asking
// for the same system again would attach systems without end if attached systems were
// visited: they are not.
TEST(SceneTest, AttachedParticleSystemsAreNotGivenProperties) {
  vxtest::SceneFiles files;
  writeSparks(files, vxtest::ParticleText().set("shadername", "plain"));
  scenewriter::Scene s = sampleScene();
  s.properties.push_back({"pivot", "particle = sparks"});
  s.properties.push_back({files.folder / "sparks.prs", "particle = sparks"});
  lang::Ptr<hgr::Scene> scene = files.load(s);
  hgr::Node* system = scene->getNodeByName("pivot")->firstChild();
  ASSERT_TRUE(system);
  EXPECT_EQ(system->name(), lang::String((files.folder / "sparks.prs").c_str()));
  EXPECT_EQ(system->firstChild(), nullptr);
}

TEST(SceneTest, MergeMovesChildrenInReverseAndSharesAnimations) {
  lang::Ptr<hgr::Scene> a = new hgr::Scene;
  lang::Ptr<hgr::Scene> b = new hgr::Scene;
  for (const char* name : {"a1"}) {
    hgr::Node* n = new hgr::Node;
    n->setName(name);
    n->linkTo(a);
  }
  for (const char* name : {"b1", "b2"}) {
    hgr::Node* n = new hgr::Node;
    n->setName(name);
    n->linkTo(b);
  }
  lang::Ptr<hgr::TransformAnimationSet> set = new hgr::TransformAnimationSet(4);
  b->setTransformAnimations(set);
  a->merge(b);
  EXPECT_EQ(childNames(a), (std::vector<std::string>{"b1", "b2", "a1"}));
  EXPECT_EQ(b->firstChild(), nullptr);
  EXPECT_EQ(a->transformAnimations(), set.ptr());
  a->merge(a);
  EXPECT_EQ(childNames(a), (std::vector<std::string>{"b1", "b2", "a1"}));
  a->setName("a");
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { a->merge(nullptr); });
  EXPECT_EQ(thrown.kind, "Exception");
  EXPECT_EQ(thrown.message, "Cannot merge a null scene into scene \"a\"");
  EXPECT_EQ(childNames(a), (std::vector<std::string>{"b1", "b2", "a1"}));
}

TEST(SceneTest, RemoveLightsAndCamerasKeepsThoseWithChildren) {
  lang::Ptr<hgr::Scene> scene = new hgr::Scene;
  hgr::Light* keeper = new hgr::Light;
  keeper->setName("keeper");
  keeper->linkTo(scene);
  hgr::Node* child = new hgr::Node;
  child->linkTo(keeper);
  for (const char* name : {"l1", "l2"}) {
    hgr::Light* light = new hgr::Light;
    light->setName(name);
    light->linkTo(scene);
  }
  scene->camera();
  scene->removeLightsAndCameras();
  EXPECT_EQ(childNames(scene), std::vector<std::string>{"keeper"});
}

TEST(SceneTest, CameraIsMadeOnceWhenThereIsNone) {
  lang::Ptr<hgr::Scene> scene = new hgr::Scene;
  hgr::Camera* camera = scene->camera();
  EXPECT_EQ(camera->parent(), scene.ptr());
  EXPECT_EQ(scene->camera(), camera);
}

TEST(SceneTest, BoundBoxCoversVisualsOnly) {
  vxtest::SceneFiles files;
  scenewriter::Scene s = sampleScene();
  lang::Ptr<hgr::Scene> scene = files.load(s);
  math::float3 low;
  math::float3 high;
  scene->getBoundBox(&low, &high);
  // The triangle at (1, 2, 3); the line set keeps the unbounded radius of a new visual.
  EXPECT_EQ(low.x, 1.f);
  EXPECT_EQ(low.y, 2.f);
  EXPECT_EQ(high.x, 2.f);
  EXPECT_EQ(high.y, 3.f);
  EXPECT_EQ(high.z, 3.f);
  // The box is in the scene's own space, whatever the scene's transform.
  scene->setPosition(math::float3(100, 200, 300));
  scene->getBoundBox(&low, &high);
  EXPECT_EQ(math::float3(1, 2, 3), low);
  EXPECT_EQ(math::float3(2, 3, 3), high);

  lang::Ptr<hgr::Scene> empty = new hgr::Scene;
  hgr::Dummy* dummy = new hgr::Dummy;
  dummy->setBox(math::float3(-5, -5, -5), math::float3(5, 5, 5));
  dummy->linkTo(empty);
  (new hgr::Light)->linkTo(empty);
  empty->getBoundBox(&low, &high);
  EXPECT_EQ(low.x, 0.f);
  EXPECT_EQ(high.x, 0.f);
}

// A chain of count nodes below the scene, each one step along z from its parent; kinds
// alternate through the list given, and the first primitive is every mesh's.
scenewriter::Scene chainScene(int count, const std::vector<Kind>& kinds) {
  scenewriter::Scene s = sampleScene();
  s.nodes.clear();
  for (int i = 0; i < count; ++i) {
    scenewriter::Node node;
    node.kind = kinds[size_t(i) % kinds.size()];
    node.name = "n" + std::to_string(i);
    node.parent = i > 0 ? "n" + std::to_string(i - 1) : "";
    node.position = {0, 0, 1};
    if (node.kind == Kind::Mesh) {
      node.primitives = {0};
    }
    s.nodes.push_back(node);
  }
  return s;
}

TEST(SceneTest, AVeryDeepChainOfMeshesWithLightsLoadsBoundsAndDraws) {
  // Every step here that climbs the chain once per node (a world transform per mesh or
  // per light, an ancestor check per link) would take minutes.
  const int count = 100000;
  scenewriter::Scene s = chainScene(count, {Kind::Mesh});
  scenewriter::Node near;
  near.kind = Kind::Light;
  near.name = "near";
  scenewriter::Node far = near;
  far.name = "far";
  far.parent = "n" + std::to_string(count - 1);
  s.nodes.push_back(near);
  s.nodes.push_back(far);
  vxtest::SceneFiles files;
  lang::Ptr<hgr::Scene> scene = files.load(s);

  // Each mesh gets the light nearest to its centre in the world: the one at the scene's
  // origin up to half way, the one below the deepest mesh after.
  hgr::Light* nearLight = nodeOf<hgr::Light>(scene, "near");
  hgr::Light* farLight = nodeOf<hgr::Light>(scene, "far");
  struct Case {
    int mesh;
    hgr::Light* light;
  };
  const Case cases[] = {
      {0, nearLight}, {49998, nearLight}, {50001, farLight}, {count - 1, farLight}};
  for (const Case& c : cases) {
    hgr::Mesh* mesh = nodeOf<hgr::Mesh>(scene, ("n" + std::to_string(c.mesh)).c_str());
    ASSERT_EQ(1, mesh->lights()) << c.mesh;
    EXPECT_EQ(c.light, mesh->getLight(0)) << c.mesh;
  }

  math::float3 low;
  math::float3 high;
  scene->getBoundBox(&low, &high);
  EXPECT_EQ(math::float3(0, 0, 1), low);
  EXPECT_EQ(math::float3(1, 1, float(count)), high);

  hgr::Camera* camera = scene->camera();
  camera->setPosition(math::float3(0.5f, 0.5f, -10));
  camera->render(files.context);
  EXPECT_EQ(count, camera->statistics.nodesTested);
  EXPECT_GT(camera->statistics.visualsAccepted, 0);
  // In pre-order the light under the scene comes first, the deepest one last.
  ASSERT_EQ(2, camera->lightSorter().size());
  EXPECT_EQ(farLight, camera->lightSorter().lightData(1).light.ptr());
  EXPECT_EQ(math::float3(0, 0, float(count)), camera->lightSorter().lightData(1).worldPosition);
}

TEST(SceneTest, AChainWhoseChildrenComeFirstInTheFileLinksInLinearTimeAndOrder) {
  // Meshes are written before plain nodes, so in an alternating chain every plain node
  // is read after its child and linked under a parent already deep in the chain.
  const int count = 100000;
  scenewriter::Scene s = chainScene(count, {Kind::Mesh, Kind::Plain});
  // Siblings in both sections, to show that each parent keeps its file order of children.
  for (const Kind kind : {Kind::Mesh, Kind::Plain, Kind::Mesh}) {
    scenewriter::Node sibling;
    sibling.kind = kind;
    sibling.name = "s" + std::to_string(s.nodes.size());
    sibling.parent = "n1";
    if (kind == Kind::Mesh) {
      sibling.primitives = {0};
    }
    s.nodes.push_back(sibling);
  }
  vxtest::SceneFiles files;
  lang::Ptr<hgr::Scene> scene = files.load(s);
  const hgr::Node* leaf = scene->getNodeByName(("n" + std::to_string(count - 1)).c_str());
  EXPECT_EQ(count, leaf->depth());
  EXPECT_EQ(scene.ptr(), leaf->root());
  // File order: the meshes n2, s100000, s100002, then the plain s100001; each link goes
  // to the front.
  EXPECT_EQ((std::vector<std::string>{"s100001", "s100002", "s100000", "n2"}),
            childNames(scene->getNodeByName("n1")));
}

}  // namespace
