#pragma once

// The scene the pipe tests draw: a 4 x 4 square facing the camera at distance 10 with the
// given shader, lit by a white light at the camera. Through an 800 x 600 window it covers
// window pixels 320..480 across and 220..380 down, and every corner sees the light at the
// same angle (the cosine 10 / sqrt(108)).

#include "gr/Context.h"
#include "gr/ContextObject.h"
#include "hgr/Light.h"
#include "hgr/Mesh.h"
#include "hgr/Node.h"
#include "lang/Ptr.h"

namespace vxtest {

// Links the square and its light to scene and returns the square's mesh.
inline lang::Ptr<hgr::Mesh> addLitSquare(gr::Context& context, gr::Shader* shader,
                                         hgr::Node* scene) {
  gr::VertexFormat format;
  format.addPosition(gr::VertexFormat::V3_32).addNormal(gr::VertexFormat::V3_32);
  lang::Ptr<gr::Primitive> square =
      context.createPrimitive(gr::Primitive::PRIM_TRI, format, 6, 0, gr::Context::USAGE_STATIC);
  const math::float4 corners[6] = {{-2, -2, 0, 1}, {2, 2, 0, 1},  {2, -2, 0, 1},
                                   {-2, -2, 0, 1}, {-2, 2, 0, 1}, {2, 2, 0, 1}};
  const math::float4 normals[6] = {{0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0},
                                   {0, 0, -1, 0}, {0, 0, -1, 0}, {0, 0, -1, 0}};
  {
    gr::ContextObject::Lock lock(square, gr::ContextObject::LOCK_WRITE);
    square->setVertexPositions(0, corners, 6);
    square->setVertexNormals(0, normals, 6);
  }
  square->setShader(shader);
  lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh();
  mesh->addPrimitive(square);
  mesh->setPosition(math::float3(0, 0, 10));
  mesh->linkTo(scene);
  lang::Ptr<hgr::Light> light = new hgr::Light();
  light->linkTo(scene);
  return mesh;
}

}  // namespace vxtest
