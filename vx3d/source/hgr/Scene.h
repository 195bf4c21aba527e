#pragma once

// The root node of a 3D scene, which also owns what belongs to the scene as a whole: the
// fog, the transform animations of its nodes and their user properties. Its loading
// constructor reads a complete scene file: textures, materials and primitives through
// the resource manager and the context; meshes, cameras, lights, dummies, line sets and
// plain nodes linked into the hierarchy under the scene; mesh bones; each mesh's nearest
// light; and the per-node properties (perspective correction, billboards, attached
// particle systems).
//
// Nothing from the file reaches the scene unchecked: indices into the file's own lists,
// parent links (a node may not be its own ancestor), camera and light values and the
// animation records are all checked first, and a failure leaves no scene behind.

#include "gr/Context.h"
#include "hgr/Fog.h"
#include "hgr/Node.h"
#include "hgr/TransformAnimationSet.h"
#include "hgr/UserPropertySet.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/std/float3x4.h"

namespace hgr {

class Camera;
class Mesh;
class ResourceManager;
class SceneInputStream;

class Scene : public Node {
 public:
  typedef Fog::FogType FogType;

  // Loader scratch: a bone as read, before the nodes are linked.
  struct MeshBone {
    int nodeIndex;
    math::float3x4 boneTransform;
  };
  struct MeshBoneCount {
    Mesh* mesh;
    int boneCount;
  };

  // An empty scene: class id NODE_SCENE, no animations, no user properties, no fog.
  Scene();
  // Reads the file. A null resource manager means the current one of the context. An
  // empty folder argument means the folder of the file; any other is used whole. The
  // texture, shader and particle names the file gives must stay inside their folders (no
  // "..", drive or absolute names). Every failure throws (io::DataCorruptedException for a file
  // that breaks the format; the resource manager's, the file stream's and the string reader's own
  // exceptions pass through).
  Scene(gr::Context* context, const lang::String& fileName, ResourceManager* resourceManager,
        const lang::String& textureFolder, const lang::String& shaderFolder,
        const lang::String& particleFolder);
  // Copies the node part as Node does and shares the animation and property sets.
  Scene(const Scene& other);
  ~Scene() override;

  Node* clone() const override;
  // The hierarchy, then each node's property text.
  void printHierarchy() const override;

  // Any type is kept; only the types hgr::Fog knows draw fog (files carry a byte).
  void setFog(int type, float start, float end, const math::float3& colour);
  const Fog& fog() const { return m_fog; }

  // The first camera in pre-order; without one, a new camera linked under the scene.
  Camera* camera();
  // Sets every animated node's transform to its animation at the time, then updates every
  // particle system by the time step. Only the particle systems use the step: a scene
  // without any may be stepped back (a scrub) by any step; in one with a system, a step
  // that is negative or not finite throws lang::Exception before anything changes.
  void applyAnimations(float time, float dt);
  // Moves the other scene's children under this one (ahead of this scene's own, in
  // reverse order) and takes over or merges its animations. Merging a scene with itself
  // does nothing; a null scene throws lang::Exception.
  void merge(Scene* other);
  // Unlinks every camera and light that has no children.
  void removeLightsAndCameras();
  // The box, in the scene's space, around the local boxes of its bounded visuals; zeros
  // when there are none.
  void getBoundBox(math::float3* minimum, math::float3* maximum) const;

  TransformAnimationSet* transformAnimations() const { return m_animations; }
  UserPropertySet* userProperties() const { return m_userProperties; }
  void setTransformAnimations(TransformAnimationSet* set) { m_animations = set; }
  void setUserProperties(UserPropertySet* set) { m_userProperties = set; }

  // Reads an i32 check id; it must equal expected, which then counts up by one.
  static void readId(SceneInputStream* in, int& expected);
  // Reads a node record into node and appends its name, parent index and node.
  static void readNode(SceneInputStream* in, Node* node, lang::Array<int>& parents,
                       lang::Array<lang::String>& names, lang::Array<lang::Ptr<Node> >& nodes);

 private:
  class Loader;

  lang::Ptr<TransformAnimationSet> m_animations;
  lang::Ptr<UserPropertySet> m_userProperties;
  Fog m_fog;
};

}  // namespace hgr
