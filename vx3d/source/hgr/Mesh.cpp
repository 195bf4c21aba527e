/*
 * Draws a mesh's primitives with the matrices and light parameters each shader needs, and computes
 * its bound. render fetches the world transform from the camera's cache and, for a billboard,
 * replaces the rotation with the camera's. On the first primitive that actually draws at the given
 * priority, it computes the total transform, the nearest scene lights and the bone matrices once.
 * Bone matrices live in arrays owned by the camera; for each skinned primitive they are re-pointed
 * in that primitive's bone order. checkBones runs before each draw, so every bone index the
 * primitive uses exists.
 */
#include "hgr/Mesh.h"

#include <cmath>

#include "gr/Context.h"
#include "gr/Shader.h"
#include "gr/ShaderPasses.h"
#include "gr/VertexFormat.h"
#include "hgr/Camera.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace hgr {

namespace {

// A node's world transform from the camera's cache; a node without a place in it (never
// prepared, or an index past the cache) has its transform computed from the tree
// instead of reading outside the cache.
math::float3x4 cachedWorldTransform(const Camera* camera, const Node* node) {
  const int index = node->cachedTransformIndex();
  if (index < 0 || index >= camera->worldTransforms().size()) {
    return node->worldTransform();
  }
  return camera->worldTransforms()[index];
}

bool isSkinned(const gr::Primitive* primitive) {
  // A primitive counts as skinned when its vertex format carries bone weights, whatever its
  // used-bone list says.
  return primitive->vertexFormat().getDataFormat(gr::VertexFormat::DT_BONEWEIGHTS) !=
         gr::VertexFormat::NONE;
}

// A null entry would only fail later, at the next draw, shader collection or bound.
void refuseNull(const void* pointer, const char* what, const lang::String& mesh) {
  if (!pointer) {
    lang::throwError(
        lang::Exception(lang::Format("Cannot add a null {0} to mesh \"{1}\"", what, mesh)));
  }
}

}  // namespace

Mesh::Mesh() : m_billboard(false) {
  setClassId(NODE_MESH);
}

// The primitive and light lists are copied as Ptr entries, so the copy shares those objects with
// the original.
Mesh::Mesh(const Mesh& other)
    : Visual(other),
      m_primitives(other.m_primitives),
      m_lights(other.m_lights),
      m_bones(other.m_bones),
      m_billboard(other.m_billboard) {}

Node* Mesh::clone() const {
  return new Mesh(*this);
}

void Mesh::addPrimitive(gr::Primitive* primitive) {
  refuseNull(primitive, "primitive", name());
  m_primitives.add(lang::Ptr<gr::Primitive>(primitive));
}

void Mesh::removePrimitive(int index) {
  m_primitives.remove(index);
}

void Mesh::removePrimitives() {
  m_primitives.clear();
}

void Mesh::addBone(Node* bone, const math::float3x4& inverseRestTransform) {
  refuseNull(bone, "bone", name());
  Bone entry;
  entry.inverseRestTransform = inverseRestTransform;
  entry.node = bone;
  m_bones.add(entry);
}

void Mesh::removeBone(int index) {
  m_bones.remove(index);
}

void Mesh::addLight(Light* light) {
  refuseNull(light, "light", name());
  m_lights.add(lang::Ptr<Light>(light));
}

void Mesh::removeLight(int index) {
  m_lights.remove(index);
}

void Mesh::removeLights() {
  m_lights.clear();
}

void Mesh::getBoneMatrix4x3Array(const Camera* camera, math::float4x4* out, int count) const {
  // Only the mesh's own bones exist to be read.
  if (count > m_bones.size()) {
    count = m_bones.size();
  }
  for (int i = 0; i < count; ++i) {
    // The bone's current world transform times its inverse rest transform.
    const math::float3x4 m =
        cachedWorldTransform(camera, m_bones[i].node) * m_bones[i].inverseRestTransform;
    math::float4x4& bone = out[i];
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        bone.m[row][column] = m.m[row][column];
      }
      bone.m[row][3] = 0.0f;
      // The 3 × 3 part is copied in place, and the translation column moves to row 3 with zeros in
      // column 3. For example, a pure translation (1, 2, 3) gives rows [1 0 0 0], [0 1 0 0], [0 0
      // 1 0], [1 2 3 0].
      bone.m[3][row] = m.m[row][3];
    }
    bone.m[3][3] = 0.0f;
  }
}

void Mesh::checkBones(int index, const gr::Primitive* primitive) const {
  // Without bones, only a skinned primitive is refused. Its used-bone list is not read.
  if (m_bones.size() == 0) {
    if (isSkinned(primitive)) {
      lang::throwError(gr::GraphicsException(lang::Format(
          "Mesh \"{0}\": primitive {1} is skinned, but the mesh has no bones", name(), index)));
    }
    return;
  }
  const uint8_t* used = primitive->usedBoneArray();
  for (int j = 0; j < primitive->usedBones(); ++j) {
    // With 4 bones, a used index of 4 or more throws before any pass begins.
    if (used[j] >= m_bones.size()) {
      lang::throwError(gr::GraphicsException(
          lang::Format("Mesh \"{0}\": primitive {1} uses bone {2}, but the mesh has {3} bones",
                       name(), index, int(used[j]), m_bones.size())));
    }
  }
}

void Mesh::setLights(gr::Shader* shader, const Camera* camera, const lang::Array<Light*>* nearest) {
  // A non-null list from the sorter takes precedence over the mesh's own lights. Either way, at
  // most MAX_LIGHTS slots are written.
  const int count = nearest ? nearest->size() : m_lights.size();
  for (int i = 0; i < count && i < MAX_LIGHTS; ++i) {
    const Light* light = nearest ? (*nearest)[i] : m_lights[i].ptr();
    // A disabled light keeps its slot: the slots after it stay where they are.
    if (!light->enabled()) {
      continue;
    }
    const math::float3 position = cachedWorldTransform(camera, light).translation();
    const math::float3& colour = light->color();
    // Slot i pairs LIGHTP0 + i with LIGHTC0 + i. The position's w and the colour's alpha are both
    // 1.
    shader->setVector(gr::Shader::ParamType(gr::Shader::LIGHTP0 + i),
                      math::float4(position.x, position.y, position.z, 1.0f));
    shader->setVector(gr::Shader::ParamType(gr::Shader::LIGHTC0 + i),
                      math::float4(colour.x, colour.y, colour.z, 1.0f));
  }
}

void Mesh::render(gr::Context* context, Camera* camera, int priority) {
  // On N3D, the camera and total-transform parameters are not set below, and a billboard's x scale
  // is mirrored.
  const bool n3d = context->platform() == gr::Context::PLATFORM_N3D;
  math::float3x4 world = cachedWorldTransform(camera, this);
  const math::float3x4& cameraWorld = camera->cachedWorldTransform();
  const math::float4x4 view(camera->cachedViewTransform());

  if (m_billboard) {
    math::float3 scale = world.scale();
    if (n3d) {
      scale.x = -scale.x;
    }
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        // The camera's rotation columns are scaled by the mesh's own scale, so the mesh faces the
        // camera while keeping its size and translation. A scale of (2, 1, 1) doubles the camera's
        // first column.
        world.m[row][column] = cameraWorld.m[row][column] * s[column];
      }
    }
  }

  // Work shared by every primitive of this call, done once the first one draws.
  bool prepared = false;
  math::float4x4 total(1.0f);
  const lang::Array<Light*>* nearest = nullptr;
  // Taken after the billboard step, so every primitive and the total transform see the adjusted
  // world.
  const math::float4x4 world4(world);

  for (int index = 0; index < m_primitives.size(); ++index) {
    gr::Primitive* primitive = m_primitives[index];
    gr::Shader* shader = primitive->shader();
    if (!shader || shader->priority() != priority) {
      continue;
    }
    checkBones(index, primitive);
    gr::drawPasses(
        shader,
        [&] {
          // Lazy, so a mesh with nothing to draw at this priority skips the light sort and the
          // bone work.
          if (!prepared) {
            prepared = true;
            if (!n3d) {
              total = camera->viewProjectionTransform() * world4;
            }
            if (m_lights.size() == 0) {
              nearest = &camera->getLightsSortedByDistance(world.translation());
            }
            if (m_bones.size() > 0) {
              lang::Array<math::float4x4>& matrices = camera->boneMatrices();
              // The camera's shared bone array is resized to this mesh's bone count before any
              // pointers into it are taken.
              matrices.resize(m_bones.size(), math::float4x4(0.0f));
              getBoneMatrix4x3Array(camera, matrices.data(), m_bones.size());
            }
          }
          if (!n3d) {
            const math::float3 eye = cameraWorld.translation();
            shader->setVector(gr::Shader::CAMERAP, math::float4(eye.x, eye.y, eye.z, 1.0f));
            shader->setMatrix(gr::Shader::TOTALTM, total);
            shader->setMatrix(gr::Shader::VIEWTMINV, math::float4x4(cameraWorld));
            shader->setMatrix(gr::Shader::VIEWPROJTM, camera->viewProjectionTransform());
          }
          setLights(shader, camera, nearest);
          shader->setVector("SCALEBIAS", primitive->vertexPositionScaleBias());
          shader->setMatrix(gr::Shader::WORLDTM, world4);
          shader->setMatrix(gr::Shader::VIEWTM, view);
          shader->setFloat(gr::Shader::TIME, context->time());
          if (m_bones.size() > 0) {
            const int used = primitive->usedBones();
            const uint8_t* bones = primitive->usedBoneArray();
            lang::Array<math::float4x4*>& pointers = camera->boneMatrixPointers();
            pointers.resize(used, nullptr);
            for (int j = 0; j < used; ++j) {
              // Pointers follow the primitive's own bone order. A used list of {3, 0} makes entry
              // 0 point at bone matrix 3.
              pointers[j] = &camera->boneMatrices()[bones[j]];
            }
            shader->setMatrixArray(gr::Shader::BONEWORLDTM, pointers.data(), used);
          }
        },
        [primitive] { primitive->render(); });
  }
}

void Mesh::getShaders(lang::Array<gr::Shader*>& shaders) {
  for (const lang::Ptr<gr::Primitive>& primitive : m_primitives) {
    if (primitive->shader()) {
      shaders.add(primitive->shader());
    }
  }
}

void Mesh::computeBound() {
  math::float3 min(UNBOUNDED, UNBOUNDED, UNBOUNDED);
  math::float3 max(-UNBOUNDED, -UNBOUNDED, -UNBOUNDED);
  float radius = 0.0f;
  bool first = true;
  for (const lang::Ptr<gr::Primitive>& primitive : m_primitives) {
    // Skinned vertices move with their bones, so the whole mesh gets the infinite bound.
    if (isSkinned(primitive)) {
      setBoundInfinity();
      return;
    }
    const math::float3& pmin = primitive->boundMin();
    const math::float3& pmax = primitive->boundMax();
    const math::float3 before = (min + max) * 0.5f;
    min =
        math::float3(std::fmin(min.x, pmin.x), std::fmin(min.y, pmin.y), std::fmin(min.z, pmin.z));
    max =
        math::float3(std::fmax(max.x, pmax.x), std::fmax(max.y, pmax.y), std::fmax(max.z, pmax.z));
    const math::float3 centre = (min + max) * 0.5f;
    // The radius is measured about the running box centre. It is the larger of the distance to
    // this primitive's sphere edge and the distance to the previous sphere's edge. For boxes
    // (0,0,0)–(2,0,0) and (4,0,0)–(6,0,0), each of radius 1, the centre becomes (3,0,0) and both
    // reaches are 3.
    float reach = math::length((pmin + pmax) * 0.5f - centre) + primitive->boundRadius();
    if (!first) {
      reach = std::fmax(reach, math::length(before - centre) + radius);
    }
    radius = std::fmax(radius, reach);
    first = false;
  }
  // The box is still inverted only when there are no primitives; the mesh then gets a zero box
  // with radius 0.
  if (min.x > max.x) {
    min = max = math::float3(0.0f, 0.0f, 0.0f);
  }
  setBoundBox(min, max);
  setBoundRadius(radius);
}

}  // namespace hgr
