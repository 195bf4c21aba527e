// A scene drawn through the real OpenGL 2.0 context (under Xvfb): a unit cube of lines
// seen by a camera and a console string, checked by pixels at the places the camera's
// field of view puts them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gr/Texture.h"
#include "hgr/Camera.h"
#include "hgr/Console.h"
#include "hgr/Lines.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"

namespace {

// Lines in world space through TOTALTM, in their vertex colours.
const char* const LINES_VERTEX =
    "attribute vec4 DT_POSITION;\n"
    "attribute vec4 DT_DIFFUSE;\n"
    "uniform mat4 TOTALTM;\n"
    "varying vec4 colour;\n"
    "void main() { colour = DT_DIFFUSE; gl_Position = TOTALTM * vec4(DT_POSITION.xyz, 1.0); }\n";
const char* const LINES_PIXEL =
    "varying vec4 colour;\n"
    "void main() { gl_FragColor = colour; }\n";
// Console quads come in window pixels from the top-left; SCREEN holds the window size.
const char* const CONSOLE_VERTEX =
    "attribute vec4 DT_POSITIONT;\n"
    "attribute vec4 DT_TEX0;\n"
    "uniform vec4 SCREEN;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  uv = DT_TEX0.xy;\n"
    "  gl_Position = vec4(DT_POSITIONT.x / SCREEN.x * 2.0 - 1.0,\n"
    "                     1.0 - DT_POSITIONT.y / SCREEN.y * 2.0, 0.0, 1.0);\n"
    "}\n";
const char* const CONSOLE_PIXEL =
    "uniform sampler2D BASEMAP;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(BASEMAP, uv); }\n";

std::string effect(const char* vertex, const char* pixel) {
  return std::string(
             "technique Default { pass P0 { EnableCulling = FALSE; EnableDepthTest = FALSE;"
             " EnableDepthMask = FALSE; EnableBlending = FALSE; VertexShader = ") +
         vertex + "; PixelShader = " + pixel + "; } }";
}

const int W = vxtest::GL_WINDOW_WIDTH;
const int H = vxtest::GL_WINDOW_HEIGHT;

class SceneGLTest : public vxtest::GLContextTest {
 protected:
  void SetUp() override {
    GLContextTest::SetUp();
    folder.write("lines.vsh", LINES_VERTEX);
    folder.write("lines.fsh", LINES_PIXEL);
    folder.write("lines3d.fx", effect("lines.vsh", "lines.fsh"));
    folder.write("console.vsh", CONSOLE_VERTEX);
    folder.write("console.fsh", CONSOLE_PIXEL);
    folder.write("console.fx", effect("console.vsh", "console.fsh"));
    scene = new hgr::Node();
    camera = new hgr::Camera();
    camera->linkTo(scene);
  }
  void TearDown() override {
    camera = nullptr;
    scene = nullptr;
    GLContextTest::TearDown();
  }

  lang::String shaderPath(const char* name) { return (folder / name).c_str(); }

  // A red line cube from (-0.5, -0.5, 3) to (0.5, 0.5, 4), seen from the origin along +z.
  void addLineCube() {
    lang::Ptr<hgr::Lines> cube = new hgr::Lines(m_context, shaderPath("lines3d"));
    cube->addBox(math::float3x4(1.f), math::float3(0, 0, 0), math::float3(1, 1, 1),
                 math::float4(1, 0, 0, 1));
    cube->linkTo(scene);
    cube->setPosition(math::float3(-0.5f, -0.5f, 3.f));
    cube->computeBound();
    cube->setBoundRadius(1.f);
  }

  // The window pixel (bottom-up) of a world point, from the camera's angles: x and y
  // over z scaled by the cotangents of the half angles.
  void project(const math::float3& p, int* x, int* y) const {
    const float sx = 1.f / std::tan(camera->horizontalFov() * 0.5f);
    const float sy = 1.f / std::tan(camera->verticalFov() * 0.5f);
    *x = int(std::floor((p.x / p.z * sx + 1.f) * 0.5f * float(W)));
    *y = int(std::floor((p.y / p.z * sy + 1.f) * 0.5f * float(H)));
  }

  // True when some pixel within one of (x, y) has the colour.
  static bool colourNear(int x, int y, const vxtest::Pixel& colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (vxtest::pixelNear(vxtest::readPixel(x + dx, y + dy), colour)) {
          return true;
        }
      }
    }
    return false;
  }

  vxtest::TempFolder folder;
  lang::Ptr<hgr::Node> scene;
  lang::Ptr<hgr::Camera> camera;
};

const vxtest::Pixel RED = {255, 0, 0, 255};
const vxtest::Pixel WHITE = {255, 255, 255, 255};
const vxtest::Pixel BLACK = {0, 0, 0, 255};

TEST_F(SceneGLTest, ALineCubeLandsWhereTheCameraProjectsIt) {
  addLineCube();

  m_context->clear(0xFF000000u, true, true, false);
  camera->render(m_context);
  EXPECT_EQ(1, camera->statistics.visualsAccepted);

  struct Probe {
    const char* label;
    math::float3 point;
    bool onLine;
  };
  const Probe probes[] = {
      {"front top edge", {0, 0.5f, 3}, true},    {"front left edge", {-0.5f, 0, 3}, true},
      {"back bottom edge", {0, -0.5f, 4}, true}, {"back right edge", {0.5f, 0.1f, 4}, true},
      {"side edge", {0.5f, 0.5f, 3.5f}, true},   {"inside the faces", {0.25f, 0.2f, 3}, false},
      {"outside the cube", {0.8f, 0, 3}, false},
  };
  for (const Probe& probe : probes) {
    int x = 0;
    int y = 0;
    project(probe.point, &x, &y);
    if (probe.onLine) {
      EXPECT_TRUE(colourNear(x, y, RED)) << probe.label << " at " << x << "," << y;
    } else {
      EXPECT_TRUE(vxtest::pixelNear(vxtest::readPixel(x, y), BLACK))
          << probe.label << " at " << x << "," << y;
    }
  }
}

// More lines than one primitive holds (65,536 vertices) draw in batches: the first
// 32,768 lines, all one vertical green line, and the last, a horizontal red line of its
// own batch, both land on the screen.
TEST_F(SceneGLTest, ALineSetLargerThanAPrimitiveDrawsEveryLine) {
  lang::Ptr<hgr::Lines> set = new hgr::Lines(m_context, shaderPath("lines3d"));
  set->reserve(hgr::Lines::MAX_LINES_PER_DRAW + 1, 0);
  for (int i = 0; i < hgr::Lines::MAX_LINES_PER_DRAW; ++i) {
    set->addLine(math::float3(-0.5f, -0.5f, 3), math::float3(-0.5f, 0.5f, 3),
                 math::float4(0, 1, 0, 1));
  }
  set->addLine(math::float3(0, 0.5f, 3), math::float3(0.5f, 0.5f, 3), math::float4(1, 0, 0, 1));
  set->linkTo(scene);
  set->computeBound();
  set->setBoundRadius(1.f);

  m_context->clear(0xFF000000u, true, true, false);
  camera->render(m_context);
  int x = 0;
  int y = 0;
  project(math::float3(-0.5f, 0, 3), &x, &y);
  EXPECT_TRUE(colourNear(x, y, vxtest::Pixel{0, 255, 0, 255})) << x << "," << y;
  project(math::float3(0.25f, 0.5f, 3), &x, &y);
  EXPECT_TRUE(colourNear(x, y, RED)) << x << "," << y;
}

// A 2D line still waiting in the batcher is drawn when the scene's lines begin their
// shader, from the same pool of primitives and in the same format: both must show, each
// with its own vertices.
TEST_F(SceneGLTest, LinesDrawTheirOwnVerticesAfterAPending2DLine) {
  // The 2D line's built-in shader comes from the demo data's folder.
  m_context->setShaderPath(vxtest::demoShaderFolder().c_str());
  addLineCube();

  m_context->clear(0xFF000000u, true, true, false);
  // Across the window ten pixels below its top, in window coordinates from the top.
  m_context->drawLine2D(0xFFFFFFFFu, 0, 10, W, 10, 1);
  camera->render(m_context);
  m_context->present();

  int x = 0;
  int y = 0;
  // The first edge the cube adds: the one the batch would have written over.
  project(math::float3(0, 0.5f, 3), &x, &y);
  EXPECT_TRUE(colourNear(x, y, RED)) << "front top edge at " << x << "," << y;
  EXPECT_TRUE(colourNear(W / 4, H - 11, WHITE)) << "the 2D line";
}

TEST_F(SceneGLTest, AConsoleStringDrawsItsGlyphCells) {
  // A 256 x 256 font page of 16 x 16 cells: the cell of 'A' white, the rest black.
  std::vector<uint32_t> pixels(256 * 256, 0xFF000000u);
  const int column = 'A' % 16;
  const int row = 'A' / 16;
  for (int y = row * 16; y < row * 16 + 16; ++y) {
    for (int x = column * 16; x < column * 16 + 16; ++x) {
      pixels[size_t(y * 256 + x)] = 0xFFFFFFFFu;
    }
  }
  lang::Ptr<gr::Texture> font = m_context->createTexture(
      256, 256, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr, 0);
  font->blt(0, 0, pixels.data(), 256 * 4, 0, 256, 256,
            gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), nullptr, gr::SurfaceFormat());
  lang::Ptr<hgr::Console> console =
      new hgr::Console(m_context, font, 16, 16, 4, shaderPath("console"));
  console->shader()->setVector("SCREEN", math::float4(float(W), float(H), 0, 0));
  console->linkTo(scene);
  console->put(100, 50, "A A\nA");

  m_context->clear(0xFF000000u, true, true, false);
  camera->render(m_context);

  struct Probe {
    int x;
    int y;
    vxtest::Pixel colour;
  };
  // Cell centres, top-down: A at 100, the space at 120, A at 140, the next line's A at
  // (100, 66).
  const Probe probes[] = {
      {108, 58, WHITE}, {128, 58, BLACK},      {148, 58, WHITE}, {108, 74, WHITE},
      {128, 74, BLACK}, {100 + 18, 58, BLACK}, {90, 58, BLACK},
  };
  for (const Probe& probe : probes) {
    // The window counts rows from the bottom.
    EXPECT_TRUE(vxtest::pixelNear(vxtest::readPixel(probe.x, H - 1 - probe.y), probe.colour))
        << probe.x << "," << probe.y;
  }
}

}  // namespace
