// Scene files whose meshes keep their positions in 16-bit and their colours in 8-bit
// vertex streams, loaded and drawn on both OpenGL back ends (under Xvfb). The back ends'
// primitives pad every item to four bytes, so a stream of three 16-bit or three 8-bit
// values lies otherwise in the primitive than in the file, and one of four 8-bit values
// alike: the file is written with the engine's own output stream, since our scene writer
// writes float streams only.

#include <gtest/gtest.h>

#include <string>

#include "gr/ContextObject.h"
#include "gr/Primitive.h"
#include "gr/VertexFormat.h"
#include "hgr/Camera.h"
#include "hgr/DefaultResourceManager.h"
#include "hgr/Mesh.h"
#include "hgr/Scene.h"
#include "support/Failures.h"
#include "support/TempFolder.h"
#include "vx3d/gr/gl/GLPixels.h"
#include "vx3d/gr/gl/GLTest.h"
#include "vx3d/gr/gl1/GL1Test.h"
#include "vx3d/hgr/SceneFiles.h"

namespace {

const uint32_t BACKGROUND = 0xFF101010;
const vxtest::Rgb BACKGROUND_RGB = {16, 16, 16};
const vxtest::Rgb LEFT = {200, 100, 50};
const vxtest::Rgb RIGHT = {50, 150, 250};

// The OpenGL 2.0 effect: positions through the primitive's scale-bias, vertex colours.
const char* const COLOURED_EFFECT =
    "technique Default { pass P0 { EnableCulling = FALSE; EnableDepthTest = FALSE;"
    " EnableDepthMask = FALSE; EnableBlending = FALSE; VertexShader = coloured.vsh;"
    " PixelShader = coloured.fsh; } }";
const char* const COLOURED_VERTEX =
    "attribute vec4 DT_POSITION;\n"
    "attribute vec4 DT_DIFFUSE;\n"
    "uniform vec4 SCALEBIAS;\n"
    "uniform mat4 TOTALTM;\n"
    "varying vec4 colour;\n"
    "void main() {\n"
    "  colour = DT_DIFFUSE;\n"
    "  gl_Position = TOTALTM * vec4(DT_POSITION.xyz * SCALEBIAS.x + SCALEBIAS.yzw, 1.0);\n"
    "}\n";
const char* const COLOURED_PIXEL =
    "varying vec4 colour;\n"
    "void main() { gl_FragColor = colour; }\n";

// The quad from x0 to x1 and from -2 to 2 in y, in thousandths of a unit in 16-bit
// positions, in one colour of 8-bit components, three or four to a vertex.
lang::Ptr<gr::Primitive> quad(gr::Context& context, gr::Shader* shader, float x0, float x1,
                              gr::VertexFormat::DataFormat colourFormat,
                              const vxtest::Rgb& colour) {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_16).addDiffuse(colourFormat);
  lang::Ptr<gr::Primitive> primitive =
      context.createPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0, gr::Context::USAGE_STATIC);
  // Wound as the lit square of the pipe tests, which the fixed-function templates cull
  // by.
  const math::float4 corners[6] = {{x0, -2000, 0, 1}, {x1, 2000, 0, 1}, {x1, -2000, 0, 1},
                                   {x0, -2000, 0, 1}, {x0, 2000, 0, 1}, {x1, 2000, 0, 1}};
  const math::float4 c(float(colour.r), float(colour.g), float(colour.b), 255);
  const math::float4 colours[6] = {c, c, c, c, c, c};
  {
    gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
    primitive->setVertexPositions(0, corners, 6);
    primitive->setVertexDiffuseColors(0, colours, 6);
  }
  primitive->setVertexPositionScaleBias(math::float4(0.001f, 0, 0, 0));
  primitive->setShader(shader);
  return primitive;
}

// Writes a mesh of two quads 10 units ahead of a camera with the default field of view
// (4 units across are 160 window pixels there), loads it on the context and draws it:
// the left quad, with three colour bytes a vertex, covers window pixels 320..400 across
// and 220..380 up, the right one, with four, 400..480 across.
void expectPackedStreamsDrawn(gr::Context& context, gr::Shader* shader,
                              const std::string& shaderFolder) {
  lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh;
  mesh->setName("quads");
  mesh->setPosition(math::float3(0, 0, 10));
  mesh->addPrimitive(quad(context, shader, -2000, 0, gr::VertexFormat::V3_8, LEFT));
  mesh->addPrimitive(quad(context, shader, 0, 2000, gr::VertexFormat::V4_8, RIGHT));
  lang::Ptr<hgr::Camera> camera = new hgr::Camera;
  camera->setName("eye");

  vxtest::TempFolder folder;
  const std::string path =
      folder.write("packed.hgr", vxtest::outputStreamFile(context.platform(), mesh, camera));
  lang::Ptr<hgr::DefaultResourceManager> resources = new hgr::DefaultResourceManager(&context);
  lang::Ptr<hgr::Scene> scene;
  const vxtest::Thrown thrown = vxtest::thrownBy([&] {
    scene = new hgr::Scene(&context, path.c_str(), resources, "", shaderFolder.c_str(), "");
  });
  ASSERT_EQ("none", thrown.kind) << thrown.message;

  context.clear(BACKGROUND, true, true, false);
  scene->camera()->render(&context);
  const auto block = [](const char* name, int x, int y, int width, int height,
                        const vxtest::Rgb& colour) {
    return vxtest::pixelsMatch(
        name, x, y, width, height, [&](int, int) { return colour; }, 2);
  };
  EXPECT_TRUE(block("packed-left", 330, 230, 60, 140, LEFT));
  EXPECT_TRUE(block("packed-right", 410, 230, 60, 140, RIGHT));
  EXPECT_TRUE(block("packed-beside-left", 250, 230, 60, 140, BACKGROUND_RGB));
  EXPECT_TRUE(block("packed-beside-right", 490, 230, 60, 140, BACKGROUND_RGB));
  EXPECT_TRUE(block("packed-above", 330, 390, 140, 60, BACKGROUND_RGB));
  EXPECT_TRUE(block("packed-below", 330, 150, 140, 60, BACKGROUND_RGB));
}

class PackedStreamsGLTest : public vxtest::GLContextTest {};

TEST_F(PackedStreamsGLTest, SixteenAndEightBitStreamsOfASceneFileDrawAsWritten) {
  vxtest::TempFolder shaders;
  shaders.write("coloured.fx", COLOURED_EFFECT);
  shaders.write("coloured.vsh", COLOURED_VERTEX);
  shaders.write("coloured.fsh", COLOURED_PIXEL);
  lang::Ptr<gr::Shader> shader =
      context().createShader(lang::String((shaders / "coloured").c_str()), 0);
  expectPackedStreamsDrawn(context(), shader, shaders.path());
}

class PackedStreamsGL1Test : public vxtest::GL1ContextTest {};

TEST_F(PackedStreamsGL1Test, SixteenAndEightBitStreamsOfASceneFileDrawAsWritten) {
  lang::Ptr<gr::Shader> shader = context().createShader("unlit-plain", 0);
  expectPackedStreamsDrawn(context(), shader, "");
}

}  // namespace
