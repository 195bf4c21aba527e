// Our scene writer: the command's text description with an OBJ mesh, loaded by the
// engine, and the command's refusal of what the loader would refuse.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "SceneFiles.h"
#include "hgr/Camera.h"
#include "hgr/Light.h"
#include "hgr/Mesh.h"
#include "support/Failures.h"
#include "tools/scenewriter/SceneWriter.h"

namespace {

const char* const QUAD_OBJ =
    "# a unit quad\n"
    "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 -1\n"
    "f 1/1/1 2/2/1 3/3/1 4/4/1\n";

const char* const DESCRIPTION =
    "# a quad, a camera looking at it and a light\n"
    "texture wall.tga\n"
    "material stone plain\n"
    "param texture BASEMAP 0\n"
    "obj quad.obj 0\n"
    "mesh quad - 0\n"
    "position 0 0 5\n"
    "camera eye - 1 100 60\n"
    "light lamp eye omni 1 0.5 0.25\n"
    "animation quad repeat 1 0 0\n"
    "pkey 0 0 5\npkey 1 0 5\npkey 2 0 5\n"
    "property quad billboard = 1\n";

TEST(SceneWriterTest, DescriptionWithAnObjMeshLoads) {
  vxtest::SceneFiles files;
  files.folder.write("quad.obj", std::string(QUAD_OBJ));
  const scenewriter::Scene description =
      scenewriter::readDescription(DESCRIPTION, files.folder.path());
  scenewriter::check(description);
  lang::Ptr<hgr::Scene> scene = files.load(description);

  hgr::Mesh* quad = static_cast<hgr::Mesh*>(scene->getNodeByName("quad"));
  ASSERT_EQ(quad->primitives(), 1);
  gr::Primitive* p = quad->getPrimitive(0);
  EXPECT_EQ(p->vertices(), 4);
  EXPECT_EQ(p->indices(), 6);
  math::float4 v[4];
  p->getVertexPositions(0, v, 4);
  EXPECT_EQ(v[2].x, 2.f);
  p->getVertexNormals(0, v, 4);
  EXPECT_EQ(v[3].z, -1.f);
  p->getVertexTextureCoordinates(0, 0, v, 4);
  EXPECT_EQ(v[2].y, 1.f);
  int indices[6];
  p->getIndices(0, indices, 6);
  EXPECT_EQ(indices[3], 0);
  EXPECT_EQ(indices[5], 3);
  EXPECT_TRUE(quad->billboard());

  hgr::Camera* eye = scene->camera();
  EXPECT_NEAR(eye->horizontalFov(), 60.f * 3.14159265f / 180.f, 1e-6f);
  EXPECT_EQ(scene->getNodeByName("lamp")->parent(), eye);
  scene->applyAnimations(1.5f, 0.f);
  EXPECT_NEAR(quad->transform().translation().x, 1.5f, 0.2f);
}

TEST(SceneWriterTest, RefusesBadDescriptionsWithTheLine) {
  const std::pair<const char*, const char*> rows[] = {
      {"node a -\nlight b a ambient 1 1 1\n", "line 2: not an integer: ambient"},
      {"node a -\nwobble\n", "line 2: unknown record wobble"},
      {"camera c - 1 100\n", "line 1: a field is missing"},
      {"line 0 0 0 1 1 1\n", "line 1: no line set before this record"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    try {
      scenewriter::readDescription(row.first, "");
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), row.second);
    }
  }
}

TEST(SceneWriterTest, CheckRefusesWhatTheLoaderRefuses) {
  const std::pair<const char*, const char*> rows[] = {
      {"light l - 0 1 1 1\n", "node l: light type outside 1..3"},
      {"camera c - 0 100 60\n", "node c: front/back planes outside 1e-4 <= front <= back <= 1e9"},
      {"camera c - 1 100 180\n", "node c: horizontal field of view outside 1.5 to 179 degrees"},
      {"node a b\nnode b a\n", "node a is its own ancestor"},
      {"node a -\nanimation a stop 0 0 0\npkey 0 0 0\npkey 1 1 1\n",
       "animation of a: key rate 0 with several keys"},
      {"primitive 0 triangles\n", "primitive 0: no such material"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    try {
      scenewriter::check(scenewriter::readDescription(row.first, ""));
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), row.second);
    }
  }
  scenewriter::Scene longName;
  longName.nodes.push_back({});
  longName.nodes[0].name = std::string(32768, 'n');
  EXPECT_THROW(scenewriter::check(longName), std::invalid_argument);
  longName.nodes[0].name.resize(32767);
  EXPECT_NO_THROW(scenewriter::check(longName));
}

TEST(SceneWriterTest, CommandWritesAFileTheEngineLoads) {
  vxtest::SceneFiles files;
  files.folder.write("quad.obj", std::string(QUAD_OBJ));
  const std::string description = files.folder.write("quad.txt", std::string(DESCRIPTION));
  const std::string output = files.folder / "quad.hgr";
  ASSERT_EQ(0,
            std::system((std::string(VX_SCENEWRITER) + " " + description + " " + output).c_str()));
  lang::Ptr<hgr::Scene> scene = files.loadFile(output);
  EXPECT_TRUE(scene->findNodeByName("quad"));

  const std::string bad = files.folder.write("bad.txt", std::string("light l - 0 1 1 1\n"));
  const std::string refused = files.folder / "bad.hgr";
  EXPECT_NE(
      0, std::system(
             (std::string(VX_SCENEWRITER) + " " + bad + " " + refused + " 2>/dev/null").c_str()));
  EXPECT_FALSE(std::ifstream(refused).good());
}

}  // namespace
