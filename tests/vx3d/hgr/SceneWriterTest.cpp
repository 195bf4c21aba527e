// Our scene writer: the command's text description with an OBJ mesh, loaded by the
// engine; meshes split into primitives; animations keeping the node's own values; the
// command's refusal of what the loader would refuse; and its output replaced only once
// completely written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SceneFiles.h"
#include "gr/GL1ShaderNames.h"
#include "gr/Primitive.h"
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

// The message of the std::invalid_argument the call throws; "none" when it returns.
std::string refusalOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "none";
}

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
      {"node a -\nlight b a ambient 1 1 1\n",
       "line 2: unknown light type ambient (one of directional, omni, spot, or a number)"},
      {"platform gl3\n", "line 1: unknown platform gl3 (one of gl1, gl2, or a number)"},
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

// Each row is refused by check with the message, and its file, written without the
// check, by the loader as well.
TEST(SceneWriterTest, CheckRefusesWhatTheLoaderRefuses) {
  const std::pair<const char*, const char*> rows[] = {
      {"light l - 0 1 1 1\n", "node l: light type 0 is not 1 directional, 2 omni or 3 spot"},
      {"light l - omni nan 1 1\n", "node l: a light colour that is not finite"},
      {"light l - omni 1 1 1 nan 10 0 180\n", "node l: an attenuation that is not a number"},
      {"light l - omni 1 1 1\nposition nan 0 0\n",
       "node l: its position, rotation and scale make a transform that is not finite"},
      {"node n -\nrotation 1 1 1 1\nscale 3e38 3e38 3e38\n",
       "node n: its position, rotation and scale make a transform that is not finite"},
      {"camera c - 0 100 60\n", "node c: front/back planes outside 1e-4 <= front <= back <= 1e9"},
      {"camera c - 1 100 180\n", "node c: horizontal field of view outside 1.5 to 179 degrees"},
      {"node a b\nnode b a\n", "node a is its own ancestor"},
      {"node a -\nanimation a stop 0 0 0\npkey 0 0 0\npkey 1 1 1\n",
       "animation of a: key rate 0 with several position keys"},
      {"node a -\nanimation a repeat 1 1 1\n"
       "pkey -1.8e38 0 0\npkey 1.8e38 0 0\npkey 0 0 0\n",
       "animation of a: the position keys span a range too wide for a float, which the loader "
       "cannot decode"},
      {"node a -\nanimation a repeat 1 1 1\n"
       "rkey 0 0 0 1\nrkey 0 0 0 -3e38\nrkey 0 0 0 3e38\n",
       "animation of a: the rotation keys span a range too wide for a float, which the loader "
       "cannot decode"},
      {"primitive 0 triangles\n", "primitive 0: no such material"},
      {"version 179\nnode a -\n",
       "version 179 has no platform field, so its files load only on platform 0 (dx), not on "
       "gl2: write version 180 or later"},
      {"version 170\nplatform gl1\n",
       "version 170 has no platform field, so its files load only on platform 0 (dx), not on "
       "gl1: write version 180 or later"},
      {"platform 9\n", "platform 9 is not one of 0..8 (6 gl1, 7 gl2)"},
      {"texture ../up.png\n",
       "texture ../up.png: the name must stay inside its folder (no ../, no absolute name, no "
       "drive)"},
      {"material m /shaders/lit\n",
       "shader /shaders/lit: the name must stay inside its folder (no ../, no absolute name, no "
       "drive)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    const scenewriter::Scene scene = scenewriter::readDescription(row.first, "");
    try {
      scenewriter::check(scene);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), row.second);
    }
    vxtest::SceneFiles files(scene.platform == scenewriter::PLATFORM_GL1
                                 ? gr::Context::PLATFORM_GL1
                                 : gr::Context::PLATFORM_GL2);
    EXPECT_NE(vxtest::thrownBy([&] { files.load(scene); }).kind, "none");
  }
}

// The whole name is checked, so a NUL byte cannot hide what follows it from the check.
TEST(SceneWriterTest, CheckRefusesFileNamesWithANulByte) {
  const std::string names[] = {std::string("..\0x", 4), std::string("a\0b", 3)};
  for (const std::string& name : names) {
    scenewriter::Scene withTexture;
    withTexture.textures.push_back({name, 0});
    EXPECT_THROW(scenewriter::check(withTexture), std::invalid_argument);
    scenewriter::Scene withShader;
    withShader.materials.push_back({});
    withShader.materials[0].name = "m";
    withShader.materials[0].shader = name;
    EXPECT_THROW(scenewriter::check(withShader), std::invalid_argument);
  }
  scenewriter::Scene plain;
  plain.textures.push_back({"a/b.png", 0});
  EXPECT_NO_THROW(scenewriter::check(plain));
}

TEST(SceneWriterTest, CheckRefusesNamesLongerThanTheFileHolds) {
  scenewriter::Scene longName;
  longName.nodes.push_back({});
  longName.nodes[0].name = std::string(32768, 'n');
  EXPECT_THROW(scenewriter::check(longName), std::invalid_argument);
  longName.nodes[0].name.resize(32767);
  EXPECT_NO_THROW(scenewriter::check(longName));
}

// The last values accepted beside the refusals above: check passes and the engine loads
// the file on a renderer of the file's platform.
TEST(SceneWriterTest, CheckAcceptsWhatTheLoaderLoads) {
  const char* const rows[] = {
      "light l - spot 1 1 1 0 inf 0 180\n",
      "node n -\nscale 3e38 3e38 3e38\n",
      "node a -\nanimation a repeat 1 1 1\npkey -1.7e38 0 0\npkey 1.7e38 0 0\npkey 0 0 0\n",
      "version 179\nplatform 0\nnode a -\n",
      "version 170\nplatform 0\nnode a -\nanimation a repeat 1 1 1\npkey 0 0 0\npkey 1 1 1\n",
      "version 180\nnode a -\n",
      "version 180\nplatform gl1\nnode a -\n",
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    const scenewriter::Scene scene = scenewriter::readDescription(row, "");
    EXPECT_NO_THROW(scenewriter::check(scene));
    vxtest::SceneFiles files(gr::Context::PlatformType(scene.platform));
    EXPECT_EQ(vxtest::thrownBy([&] { files.load(scene); }).message, "");
  }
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

  // A folder named as the description would read as an empty scene.
  vxtest::makeDirectory(files.folder / "folder.txt");
  EXPECT_NE(0, std::system((std::string(VX_SCENEWRITER) + " " + (files.folder / "folder.txt") +
                            " " + refused + " 2>/dev/null")
                               .c_str()));
  EXPECT_FALSE(std::ifstream(refused).good());
}

// An OBJ of the first count triangles of a grid 200 quads wide, each triangle a face of
// its own, and their corner positions in order.
struct GridObj {
  static constexpr int COLUMNS = 200;

  explicit GridObj(int count) {
    const int rows = (count / 2 + COLUMNS) / COLUMNS;
    for (int y = 0; y <= rows; ++y) {
      for (int x = 0; x <= COLUMNS; ++x) {
        text += "v " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
      }
    }
    const auto vertex = [](int x, int y) { return y * (COLUMNS + 1) + x; };
    for (int t = 0; t < count; ++t) {
      const int x = t / 2 % COLUMNS;
      const int y = t / 2 / COLUMNS;
      const int corners[2][3] = {{vertex(x, y), vertex(x + 1, y), vertex(x + 1, y + 1)},
                                 {vertex(x, y), vertex(x + 1, y + 1), vertex(x, y + 1)}};
      text += "f";
      for (int c : corners[t % 2]) {
        text += " " + std::to_string(c + 1);
        positions.push_back(float(c % (COLUMNS + 1)));
        positions.push_back(float(c / (COLUMNS + 1)));
      }
      text += "\n";
    }
  }
  std::string text;
  // x and y of each corner; z is 0.
  std::vector<float> positions;
};

// 21845 triangles fill one primitive's 65535 indices; one more makes two primitives.
// Every part keeps the material, and its triangles are the OBJ's, in order.
TEST(SceneWriterTest, SplitsMeshesLargerThanOnePrimitive) {
  const struct {
    int version;
    int triangles;
    int primitives;
  } rows[] = {{193, 21845, 1}, {193, 21846, 2}, {189, 21846, 2}, {189, 45000, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.version) + " " + std::to_string(row.triangles));
    vxtest::SceneFiles files;
    const GridObj grid(row.triangles);
    files.folder.write("grid.obj", grid.text);
    const std::string description = "version " + std::to_string(row.version) +
                                    "\nmaterial stone plain\nmaterial brick plain\n"
                                    "obj grid.obj 1\nmesh grid - 0\n";
    const scenewriter::Scene written =
        scenewriter::readDescription(description, files.folder.path());
    scenewriter::check(written);
    lang::Ptr<hgr::Scene> scene = files.load(written);
    hgr::Mesh* mesh = static_cast<hgr::Mesh*>(scene->getNodeByName("grid"));
    ASSERT_EQ(mesh->primitives(), row.primitives);
    size_t corner = 0;
    for (int k = 0; k < mesh->primitives(); ++k) {
      gr::Primitive* p = mesh->getPrimitive(k);
      EXPECT_EQ(p->shader()->name(), "brick");
      EXPECT_LE(p->indices(), gr::Primitive::MAX_INDICES);
      std::vector<int> indices(size_t(p->indices()));
      p->getIndices(0, indices.data(), p->indices());
      std::vector<math::float4> vertices(size_t(p->vertices()));
      p->getVertexPositions(0, vertices.data(), p->vertices());
      for (int i : indices) {
        ASSERT_LT(corner * 2 + 1, grid.positions.size());
        ASSERT_EQ(vertices[size_t(i)].x, grid.positions[corner * 2]) << "corner " << corner;
        ASSERT_EQ(vertices[size_t(i)].y, grid.positions[corner * 2 + 1]) << "corner " << corner;
        ++corner;
      }
    }
    EXPECT_EQ(corner * 2, grid.positions.size());
  }
}

TEST(SceneWriterTest, MeshesKeepTheirOtherPrimitivesAroundASplitOne) {
  vxtest::SceneFiles files;
  files.folder.write("quad.obj", std::string(QUAD_OBJ));
  files.folder.write("grid.obj", GridObj(21846).text);
  const scenewriter::Scene scene = scenewriter::readDescription(
      "material stone plain\nobj quad.obj 0\nobj grid.obj 0\nobj quad.obj 0\n"
      "mesh a - 2 1 0\nmesh b - 3\n",
      files.folder.path());
  EXPECT_EQ(scene.primitives.size(), 4u);
  EXPECT_EQ(scene.nodes[0].primitives, (std::vector<int>{3, 1, 2, 0}));
  // A number past the description's primitives stays past them.
  EXPECT_EQ(scene.nodes[1].primitives, (std::vector<int>{4}));
  EXPECT_EQ(refusalOf([&] { scenewriter::check(scene); }), "node b: no such primitive");
}

// Each list splits at whole points, lines or triangles, each part keeping only the
// vertices it uses, renumbered in order of first use; a list that fits stays as it is.
TEST(SceneWriterTest, SplitsEveryListAtWholeElements) {
  const struct {
    int type;
    size_t indices;
    std::vector<size_t> parts;
  } rows[] = {
      {0, 65535, {65535}}, {0, 65536, {65535, 1}}, {1, 65536, {65534, 2}},
      {3, 65535, {65535}}, {3, 65538, {65535, 3}}, {3, 3 * 65535, {65535, 65535, 65535}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + std::to_string(row.indices));
    scenewriter::Scene scene;
    scene.materials.push_back({});
    scenewriter::Primitive p;
    p.type = row.type;
    p.vertices = 5;
    p.streams.push_back({"DT_POSITION", "V3_32", {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}});
    // The vertices 4, 3, 2, 1, 0 over and over.
    for (size_t i = 0; i < row.indices; ++i) {
      p.indices.push_back(int(4 - i % 5));
    }
    scene.primitives.push_back(p);
    scene.nodes.push_back({});
    scene.nodes[0].kind = scenewriter::Kind::Mesh;
    scene.nodes[0].name = "mesh";
    scene.nodes[0].primitives = {0};
    scenewriter::splitLargePrimitives(scene);
    ASSERT_EQ(scene.primitives.size(), row.parts.size());
    EXPECT_EQ(scene.nodes[0].primitives.size(), row.parts.size());
    size_t first = 0;
    for (size_t k = 0; k < row.parts.size(); ++k) {
      const scenewriter::Primitive& part = scene.primitives[k];
      EXPECT_EQ(scene.nodes[0].primitives[k], int(k));
      EXPECT_EQ(part.type, row.type);
      ASSERT_EQ(part.indices.size(), row.parts[k]);
      EXPECT_EQ(part.vertices, int(std::min<size_t>(5, row.parts[k])));
      for (size_t i = 0; i < part.indices.size(); ++i) {
        const float original = float(4 - (first + i) % 5);
        ASSERT_EQ(part.streams[0].values[size_t(part.indices[i]) * 3], original) << i;
      }
      if (row.parts.size() > 1) {
        EXPECT_EQ(part.indices[0], 0);
      }
      first += part.indices.size();
    }
    EXPECT_NO_THROW(scenewriter::check(scene));
  }
}

// A primitive the loader cannot hold is refused by check, naming the mesh and the limit;
// a strip or fan is refused by the description's reader, which cannot split it.
TEST(SceneWriterTest, RefusesPrimitivesOverTheIndexLimit) {
  for (int version : {189, 193}) {
    SCOPED_TRACE(version);
    scenewriter::Scene scene = vxtest::sampleScene();
    scene.version = version;
    scene.primitives[0].indices.assign(65535, 0);
    EXPECT_NO_THROW(scenewriter::check(scene));
    vxtest::SceneFiles files;
    EXPECT_EQ(files.load(scene)->camera()->name(), "eye");
    scene.primitives[0].indices.push_back(0);
    try {
      scenewriter::check(scene);
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()),
                "mesh body: primitive 0 holds 65536 indices, more than the 65535 one primitive "
                "can hold (the description's reader splits larger ones)");
    }
  }
  std::string strip = "material stone plain\nprimitive 0 strip\nstream DT_POSITION V3_32 0 0 0\n";
  std::string zeros;
  for (int i = 0; i < 1024; ++i) {
    zeros += " 0";
  }
  // 65535 indices: 63 records of 1024 and one of 1023.
  for (int i = 0; i < 63; ++i) {
    strip += "indices" + zeros + "\n";
  }
  strip += "indices" + zeros.substr(2) + "\nmesh s - 0\n";
  EXPECT_EQ(scenewriter::readDescription(strip, "").primitives[0].indices.size(), 65535u);
  try {
    scenewriter::readDescription(strip + "indices 0\n", "");
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()),
              "mesh s: primitive 0 holds 65536 indices, more than the 65535 one primitive can "
              "hold, and only point, line and triangle lists split");
  }
}

// Keying one channel leaves the others at the node's own position, rotation and scale.
TEST(SceneWriterTest, AnimatedNodeKeepsItsOwnValuesForChannelsWithoutKeys) {
  const struct {
    const char* keys;
    scenewriter::Float3 position;
    scenewriter::Float4 rotation;
    scenewriter::Float3 scale;
  } rows[] = {
      {"pkey 5 6 7\n", {5, 6, 7}, {0, 0, 0.6f, 0.8f}, {2, 3, 4}},
      {"rkey 0 0.6 0 0.8\n", {1, 2, 3}, {0, 0.6f, 0, 0.8f}, {2, 3, 4}},
      {"skey 1 1 1\n", {1, 2, 3}, {0, 0, 0.6f, 0.8f}, {1, 1, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keys);
    const std::string description =
        "node n -\nposition 1 2 3\nrotation 0 0 0.6 0.8\nscale 2 3 4\n"
        "node still -\nposition 9 9 9\nanimation n repeat 1 1 1\n" +
        std::string(row.keys);
    const scenewriter::Scene written = scenewriter::readDescription(description, "");
    scenewriter::check(written);
    vxtest::SceneFiles files;
    lang::Ptr<hgr::Scene> scene = files.load(written);
    scene->applyAnimations(0.25f, 0.f);
    scenewriter::Node expected;
    expected.position = row.position;
    expected.rotation = row.rotation;
    expected.scale = row.scale;
    const scenewriter::Matrix m = scenewriter::transformOf(expected);
    const math::float3x4 t = scene->getNodeByName("n")->transform();
    for (int i = 0; i < 12; ++i) {
      EXPECT_NEAR(t.m[i / 4][i % 4], m[size_t(i)], 1e-5f) << "element " << i;
    }
    EXPECT_EQ(scene->getNodeByName("still")->transform().translation().x, 9.f);
  }
}

// A sampled animation may leave out its scale: the loader takes unit scale.
TEST(SceneWriterTest, CheckAcceptsSampledAnimationsWithoutScaleKeys) {
  scenewriter::Scene scene = vxtest::sampleScene();
  scenewriter::Animation a;
  a.node = "body";
  a.sampled = true;
  a.positionCurve = {{0, 0, 0, 0}, {1, 0, 0, 1}};
  a.rotations = {{0, 0, 0, 1}};
  scene.animations.push_back(a);
  scene.rawAnimations = true;
  scene.nodes.resize(1);
  scene.nodes[0].primitives.clear();
  EXPECT_EQ(refusalOf([&] { scenewriter::check(scene); }), "none");
  scene.animations[0].positionCurve.clear();
  EXPECT_EQ(refusalOf([&] { scenewriter::check(scene); }),
            "animation of body: a sampled animation needs position and rotation keys");
}

TEST(SceneWriterTest, RefusesObjFilesThatAreNoMeshes) {
  vxtest::TempFolder folder;
  folder.write("empty.obj", std::string());
  folder.write("points.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n"));
  folder.write("binary.obj", std::string("v 0 0 0\n\0\x01\x02\nf 1 1 1\n", 18));
  vxtest::makeDirectory(folder / "folder.obj");
  const std::pair<const char*, const char*> rows[] = {
      {"empty.obj", "line 2: empty.obj: no faces, not an OBJ mesh"},
      {"points.obj", "line 2: points.obj: no faces, not an OBJ mesh"},
      {"binary.obj", "line 2: binary.obj: binary, not an OBJ text"},
      {"missing.obj", "line 2: missing.obj: no such file"},
      {"folder.obj", "line 2: folder.obj: not a file"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    const std::string description =
        "material stone plain\nobj " + std::string(row.first) + " 0\nmesh m - 0\n";
    EXPECT_EQ(refusalOf([&] { scenewriter::readDescription(description, folder.path()); }),
              row.second);
  }
}

// Two triangles folded along their shared edge: its corners get the mean of both face
// normals, the others their own face's; a normal the file gives is kept.
TEST(SceneWriterTest, ObjWithoutNormalsGetsSmoothNormals) {
  const scenewriter::Primitive p = scenewriter::readObj(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvn 1 0 0\n"
      "f 1 2 3\nf 2 1 4\nf 3//1 2//1 1//1\n",
      0);
  ASSERT_EQ(p.streams.size(), 2u);
  ASSERT_EQ(p.streams[1].type, "DT_NORMAL");
  const float half = std::sqrt(0.5f);
  const std::pair<scenewriter::Float3, scenewriter::Float3> expected[] = {
      {{0, 0, 0}, {0, half, half}}, {{1, 0, 0}, {0, half, half}}, {{0, 1, 0}, {0, 0, 1}},
      {{0, 0, 1}, {0, 1, 0}},       {{0, 1, 0}, {1, 0, 0}},
  };
  ASSERT_EQ(p.vertices, 7);
  for (int v = 0; v < p.vertices; ++v) {
    const float* position = &p.streams[0].values[size_t(v) * 3];
    const float* normal = &p.streams[1].values[size_t(v) * 3];
    for (const auto& e : expected) {
      if (position[0] == e.first[0] && position[1] == e.first[1] && position[2] == e.first[2] &&
          (v < 4) == (e.second[0] == 0.f)) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(normal[0], e.second[0], 1e-6f);
        EXPECT_NEAR(normal[1], e.second[1], 1e-6f);
        EXPECT_NEAR(normal[2], e.second[2], 1e-6f);
      }
    }
  }
}

// What the file cannot say, though the loader would take the bytes: names that must tell
// nodes apart for their animations, and a fog type beyond its byte; and shaders that the
// fixed-function back end does not have.
TEST(SceneWriterTest, CheckRefusesWhatTheFileCannotSay) {
  const std::pair<const char*, const char*> rows[] = {
      {"node a -\nnode b a\nnode b -\n", "two nodes named b"},
      {"node a -\nanimation a stop 1 1 1\nanimation a stop 1 1 1\n", "two animations of node a"},
      {"node a -\nanimation b stop 1 1 1\n", "animation of b, which is not a node"},
      {"fog 256 0 1 1 1 1\n", "fog type outside 0..255"},
      {"fog 255 0 1 1 1 1\n", "none"},
      {"platform gl1\nmaterial stone plain\n",
       "material stone: the fixed-function back end (platform gl1) has no shader plain; it "
       "draws with unlit-plain, unlit-tex, unlit-tex-alpha, diff-plain, diff-tex, "
       "diff-tex-alpha, sprite, sprite-alpha, sprite-straightalpha, sprite-plain, "
       "sprite-alphaplain, lines-debug"},
      {"platform gl1\nmaterial stone shaders/diff-tex.fx\n", "none"},
      {"platform gl2\nmaterial stone plain\n", "none"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    EXPECT_EQ(refusalOf([&] { scenewriter::check(scenewriter::readDescription(row.first, "")); }),
              row.second);
  }
}

// The command's usage text prints the list of shaders the check holds gl1 materials to,
// and the index limit it splits primitives at; the check takes every shader of the list.
TEST(SceneWriterTest, UsageTextPrintsTheShadersAndTheLimitTheCheckUses) {
  vxtest::TempFolder folder;
  const std::string usage = folder / "usage.txt";
  const int status = std::system((std::string(VX_SCENEWRITER) + " 2>" + usage).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string text = vxtest::readFile(usage);
  EXPECT_NE(text.find("with the shaders " + scenewriter::gl1Shaders() + ".\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("more than\n  65535 indices (21845 triangles)"), std::string::npos) << text;
  EXPECT_EQ(scenewriter::gl1Shaders().rfind("unlit-plain, unlit-tex, ", 0), 0u);
  for (const char* name : gr::GL1_SHADER_NAMES) {
    SCOPED_TRACE(name);
    const std::string description =
        "platform gl1\nmaterial m shaders/" + std::string(name) + ".fx\n";
    EXPECT_EQ(refusalOf([&] { scenewriter::check(scenewriter::readDescription(description, "")); }),
              "none");
  }
}

// The check holds a scene to the limits the loader keeps, at both sides of each edge: the
// last value accepted loads, and the first value refused is refused by the loader too.
// A million user properties take too long to load here: the check alone meets their
// limit, whose first refused value the stream tests give the loader.
TEST(SceneWriterTest, CheckAndLoaderShareEachLimit) {
  const auto vertices = [](int count) {
    return [count](scenewriter::Scene& s) {
      s.primitives[0].vertices = count;
      s.primitives[0].streams = {{"DT_POSITION", "V3_32", std::vector<float>(size_t(count) * 3)}};
      s.primitives[0].indices = {0, 1, count - 1};
    };
  };
  const auto lines = [](size_t count) {
    return [count](scenewriter::Scene& s) {
      vxtest::findNode(s, "axes")->lines.assign(count, {0, 0, 0, 1, 1, 1});
    };
  };
  const struct Row {
    const char* label;
    std::function<void(scenewriter::Scene&)> change;
    std::string refusal;        // "none": accepted
    std::string loaderRefusal;  // part of the loader's message
  } rows[] = {
      {"65535 vertices", vertices(65535), "none", ""},
      {"65536 vertices", vertices(65536), "primitive 0: vertex count outside 0..65535",
       "Invalid vertex count (65536)."},
      {"100000 lines", lines(100000), "none", ""},
      {"100001 lines", lines(100001), "node axes: more than 100000 lines or more paths than lines",
       "Invalid line/path count (100001/1)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    scenewriter::Scene scene = vxtest::sampleScene();
    row.change(scene);
    EXPECT_EQ(refusalOf([&] { scenewriter::check(scene); }), row.refusal);
    vxtest::SceneFiles files;
    const vxtest::Thrown loaded = vxtest::thrownBy([&] { files.load(scene); });
    if (row.refusal == "none") {
      EXPECT_EQ(loaded.kind, "none") << loaded.message;
    } else {
      EXPECT_EQ(loaded.kind, "DataCorruptedException");
      EXPECT_NE(loaded.message.find(row.loaderRefusal), std::string::npos) << loaded.message;
    }
  }
}

TEST(SceneWriterTest, CheckRefusesMoreUserPropertiesThanTheLoaderReads) {
  scenewriter::Scene scene = vxtest::sampleScene();
  scene.properties.assign(1000000, {"pivot", "billboard = 1"});
  EXPECT_EQ(refusalOf([&] { scenewriter::check(scene); }), "none");
  scene.properties.push_back({"pivot", "billboard = 1"});
  EXPECT_EQ(refusalOf([&] { scenewriter::check(scene); }), "more than 1000000 user properties");
}

// A chain of 100000 nodes, every other one animated, is checked and written in one pass over it;
// the chain closed into a ring is refused.
TEST(SceneWriterTest, ChecksAndWritesDeepChains) {
  const int depth = 100000;
  scenewriter::Scene scene;
  scene.nodes.resize(size_t(depth));
  for (int i = 0; i < depth; ++i) {
    scene.nodes[size_t(i)].name = "n" + std::to_string(i);
    scene.nodes[size_t(i)].parent = i > 0 ? "n" + std::to_string(i - 1) : "";
  }
  for (int i = 0; i < depth; i += 2) {
    scenewriter::Animation a;
    a.node = scene.nodes[size_t(i)].name;
    a.positionRate = 1;
    a.positions = {{0, 0, 0}, {1, 0, 0}};
    scene.animations.push_back(a);
  }
  scenewriter::check(scene);
  EXPECT_GT(scenewriter::write(scene).size(), size_t(depth) * 100);
  scene.nodes[0].parent = "n99999";
  EXPECT_EQ(refusalOf([&] { scenewriter::check(scene); }), "node n0 is its own ancestor");
}

// The output replaces the earlier file only once it is written whole: a write cut short
// by the file size limit leaves the earlier file as it was, and nothing beside it.
TEST(SceneWriterTest, FailedWriteLeavesTheEarlierFileIntact) {
  vxtest::TempFolder folder;
  folder.write("quad.obj", std::string(QUAD_OBJ));
  folder.write("grid.obj", GridObj(400).text);
  const std::string small =
      folder.write("small.txt", std::string("material stone plain\nobj quad.obj 0\nmesh m - 0\n"));
  const std::string large =
      folder.write("large.txt", std::string("material stone plain\nobj grid.obj 0\nmesh m - 0\n"));
  const std::string output = folder / "scene.hgr";
  const std::string command = std::string(VX_SCENEWRITER) + " ";
  ASSERT_EQ(0, std::system((command + small + " " + output).c_str()));
  const std::string before = vxtest::readFile(output);
  ASSERT_LT(before.size(), 1024u);
  // Ignoring the limit's signal makes the write fail with an error, as a full disk does.
  const std::string limited = "sh -c \"trap '' XFSZ; ulimit -f 2; exec " + command + large + " " +
                              output + "\" 2>/dev/null";
  EXPECT_NE(0, std::system(limited.c_str()));
  EXPECT_EQ(vxtest::readFile(output), before);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    files += entry.path().filename().string().rfind("scene.hgr", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(files, 1u);
  ASSERT_EQ(0, std::system((command + large + " " + output).c_str()));
  EXPECT_GT(vxtest::readFile(output).size(), 1024u);
  // Not left owner-only as the temporary file is made.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(std::filesystem::status(output).permissions(), std::filesystem::perms(0666 & ~mask));
}

// A scene is an ordinary file: a new one gets the rights the mask gives, a replaced one
// keeps its own.
TEST(SceneWriterTest, OutputGetsTheRightsOfAnOrdinaryWrite) {
  vxtest::TempFolder folder;
  folder.write("quad.obj", std::string(QUAD_OBJ));
  const std::string description =
      folder.write("scene.txt", std::string("material stone plain\nobj quad.obj 0\nmesh m - 0\n"));
  const std::string command = std::string(VX_SCENEWRITER) + " " + description + " ";
  const struct {
    unsigned mask;
    const char* output;
    int rights;
  } cases[] = {{022, "open.hgr", 0644}, {077, "private.hgr", 0600}};
  for (const auto& c : cases) {
    vxtest::ScopedUmask mask(c.mask);
    ASSERT_EQ(0, std::system((command + (folder / c.output)).c_str()));
    EXPECT_EQ(c.rights, vxtest::permissionBits(folder / c.output)) << c.output;
  }
  chmod((folder / "open.hgr").c_str(), 0640);
  vxtest::ScopedUmask mask(077);
  ASSERT_EQ(0, std::system((command + (folder / "open.hgr")).c_str()));
  EXPECT_EQ(0640, vxtest::permissionBits(folder / "open.hgr"));
}

}  // namespace
