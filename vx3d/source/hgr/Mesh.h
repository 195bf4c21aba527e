#pragma once

// The drawable node for geometry: device primitives, each drawn with its own shader, with
// optional skinning bones, optional lights of its own and a billboard switch. Drawn by a
// camera one priority at a time, it hands each matching primitive's shader the
// transforms, the camera position, the time, up to eight light positions and colours and
// the bone matrices, and runs every pass.
//
// Bones and own lights are nodes of the tree the drawing camera prepares: their world
// transforms come from that camera's cache. A skinned primitive draws only on a mesh
// with bones, and only when every bone it uses is one of the mesh's.

#include <cstdint>

#include "gr/Primitive.h"
#include "hgr/Light.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "math/std/float3x4.h"
#include "math/std/float4x4.h"

namespace hgr {

class Mesh : public Visual {
 public:
  // A skinning bone: the node and the inverse of its rest transform.
  struct Bone {
    math::float3x4 inverseRestTransform;
    // Not owned: the node lives in the same tree as the mesh.
    Node* node;
  };

  // The most lights a draw hands to a shader (LIGHTP0..7 and LIGHTC0..7); further own
  // lights are not drawn.
  static constexpr int MAX_LIGHTS = 8;

  // Class id NODE_MESH, no primitives, bones or lights, not a billboard.
  Mesh();
  // Shares the primitives and lights, copies the bones and the billboard flag.
  Mesh(const Mesh& other);

  Node* clone() const override;

  // A null primitive, bone or light is refused with lang::Exception, as linking refuses a
  // null parent.
  void addPrimitive(gr::Primitive* primitive);
  void removePrimitive(int index);
  void removePrimitives();
  int primitives() const { return m_primitives.size(); }
  gr::Primitive* getPrimitive(int index) const { return m_primitives[index]; }

  void addBone(Node* bone, const math::float3x4& inverseRestTransform);
  void removeBone(int index);
  Node* getBone(int index) const { return m_bones[index].node; }
  int bones() const { return m_bones.size(); }
  const math::float3x4& getBoneInverseRestTransform(int index) const {
    return m_bones[index].inverseRestTransform;
  }

  void addLight(Light* light);
  void removeLight(int index);
  void removeLights();
  int lights() const { return m_lights.size(); }
  Light* getLight(int index) const { return m_lights[index]; }

  // A billboard turns with the camera, keeping its own scale and position.
  void setBillBoard(bool billboard) { m_billboard = billboard; }
  bool billboard() const { return m_billboard; }

  // Fills count bone matrices (at most one per bone of the mesh): the bone's cached world
  // transform times its inverse rest transform, with the 3x3 part in rows 0-2 and the
  // translation in row 3 (element [3][3] is 0), as the skinning shaders read them.
  void getBoneMatrix4x3Array(const Camera* camera, math::float4x4* out, int count) const;

  // Throws gr::GraphicsException for a primitive of that priority that is skinned on a
  // mesh without bones or uses a bone the mesh does not have, before its shader begins.
  void render(gr::Context* context, Camera* camera, int priority) override;
  // Every primitive's shader in primitive order, duplicates included.
  void getShaders(lang::Array<gr::Shader*>& shaders) override;
  // The box around the primitives' boxes and a sphere around their spheres; unbounded
  // box (radius kept) as soon as one primitive is skinned; a zero box and radius without
  // primitives.
  void computeBound() override;

 private:
  void checkBones(int index, const gr::Primitive* primitive) const;
  void setLights(gr::Shader* shader, const Camera* camera, const lang::Array<Light*>* nearest);

  lang::Array<lang::Ptr<gr::Primitive> > m_primitives;
  lang::Array<lang::Ptr<Light> > m_lights;
  lang::Array<Bone> m_bones;
  bool m_billboard;
};

}  // namespace hgr
