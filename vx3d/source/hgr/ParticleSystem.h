#pragma once

// A visual scene node that simulates and draws a two-level particle effect: the system
// launches emissions (emitters with their own lifetime and position), and each emission
// emits particles that move, grow, spin, fade and step through the frames of a texture.
// Every random quantity comes from the value domains of its description
// (ParticleSystem::Description, read from a ".prs" file), which copies of a system share
// with its texture and shader. The scene's animation step calls update; the camera calls
// render. Only gles2, n3d and dx contexts are drawn on; on any other (the OpenGL
// contexts of this engine) render only logs a line and the simulation runs all the same.

#include <cstdlib>
#include <utility>

#include "gr/VertexFormat.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float2.h"
#include "math/float3.h"
#include "math/float3x3.h"

namespace gr {
class Context;
class Primitive;
class Shader;
}  // namespace gr

namespace hgr {

class Camera;
class ResourceManager;

class ParticleSystem : public Visual {
 public:
  class Description;

  // The enumerations have fixed underlying types: a value set in code may lie outside
  // the names, and the description's check refuses it.

  // What a full list does with a new element.
  enum KillType : int { KILL_NONE = 0, KILL_OLDEST = 1, KILL_RANDOM = 2, KILL_COUNT = 3 };
  // Which way is up for the sprites.
  enum ViewType : int { VIEW_CAMERAUP = 0, VIEW_WORLDUP = 1, VIEW_COUNT = 2 };
  // How a particle's texture frame is chosen.
  enum AnimationType : int {
    ANIMATION_LOOP = 0,
    ANIMATION_LIFE = 1,
    ANIMATION_RANDOM = 2,
    ANIMATION_COUNT = 3
  };

  struct Particle {
    float age = 0;
    // Greater than 0: dies when the age reaches it; 0 or less never dies by age.
    float lifetime = 0;
    // Radians.
    float rotation = 0;
    // 0: no stretching along the velocity.
    float elasticity = 0;
    // The full side of the drawn square, world units.
    float size = 0;
    // Units per second.
    float sizeChange = 0;
    // Red, green and blue in 0..1, and their change per second.
    math::float3 colour = math::float3(0, 0, 0);
    math::float3 colourChange = math::float3(0, 0, 0);
    // 0..1, and its change per second.
    float alpha = 0;
    float alphaChange = 0;
    // Radians per second, and its change per second.
    float rotationSpeed = 0;
    float rotationSpeedChange = 0;
    // Index into the description's frame table.
    int frame = 0;
    // World space.
    math::float3 velocity = math::float3(0, 0, 0);
    math::float3 position = math::float3(0, 0, 0);
    // The system's user-normal basis when the particle was emitted.
    math::float3x3 orientation = math::float3x3(0.f);
  };

  struct Emission {
    float age = 0;
    // Emits while the stop time is negative or greater than the age.
    float stopTime = 0;
    // Greater than 0: dies when the age reaches it; 0 or less never dies by age.
    float lifetime = 0;
    // The fractional number of particles still to emit.
    float accumulator = 0;
    // In the system's local space; added to each particle's start position.
    math::float3 position = math::float3(0, 0, 0);
    lang::Array<Particle> particles;
  };

  // Reads the description file (load).
  ParticleSystem(gr::Context* context, const lang::String& filename, ResourceManager* manager,
                 const lang::String& textureFolder, const lang::String& shaderFolder);
  // Shares the description; starts afresh with the other's delay, parent velocity and
  // user normal, and without a render primitive.
  ParticleSystem(const ParticleSystem& other);
  // A system on a description made in code, which must carry its texture and shader.
  // The description is checked (io::IOException when it fails); a null one throws
  // lang::Exception.
  explicit ParticleSystem(Description* description);
  ~ParticleSystem() override;

  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // The description is read and checked, then its texture and shader are taken from the
  // manager (the current one when null) under the folders (the file's own folder when
  // empty); then the node's name becomes the file name and the description, shared with
  // the copies, takes the new settings. Throws io::IOException for a bad file and what
  // the manager throws for a texture or shader; the system and its description are then
  // left as they were.
  void load(gr::Context* context, const lang::String& filename, ResourceManager* manager,
            const lang::String& textureFolder, const lang::String& shaderFolder);

  Node* clone() const override;

  // Advances the simulation by dt seconds and sets the world bounding box. A step that
  // is negative or not finite throws lang::Exception and changes nothing.
  void update(float dt);
  // The same with the system's world transform given, as a walk over the tree that made
  // it once per node has it (the scene's animation step): no climb to the root.
  void update(float dt, const math::float3x4& world);
  // Draws every particle with the description's shader when the priority is the
  // shader's, on gles2, n3d and dx contexts.
  void render(gr::Context* context, Camera* camera, int priority) override;
  void getShaders(lang::Array<gr::Shader*>& shaders) override;
  // Nothing: update sets the world bounding box.
  void computeBound() override {}

  // refreshCachedValues, then restart.
  void reset();
  // Back to no emissions, age 0 and a new stop time.
  void restart();
  // Checks the description (io::IOException, nothing changed, when it fails), takes its
  // maximum emissions, particles and frame count as the ones this system keeps to until
  // the next refresh (the description is shared and may change under it), empties the
  // emission list and rebuilds the description's frame table. A render primitive of
  // other maxima is dropped; the next draw obtains one of the new size.
  void refreshCachedValues();

  // The system stays frozen until its age reaches the delay.
  void setDelay(float seconds) { m_delay = seconds; }
  // Added to the velocity of every particle emitted later.
  void setParentVelocity(const math::float3& velocity) { m_parentVelocity = velocity; }
  void setUserNormal(const math::float3& normal);

  // The particles of all emissions.
  int particles() const;
  Description* description() const { return m_description; }
  const lang::Array<Emission>& emissions() const { return m_emissions; }
  float age() const { return m_age; }
  float timeSinceRender() const { return m_timeSinceRender; }
  // The fractional number of emissions still to launch.
  float accumulator() const { return m_accumulator; }
  float stopTime() const { return m_stopTime; }
  float delay() const { return m_delay; }
  const math::float3& parentVelocity() const { return m_parentVelocity; }
  const math::float3x3& userNormalBasis() const { return m_userNormalBasis; }

  // The kind with exactly this name (case-sensitive), or the count value.
  static ViewType toViewType(const char* name);
  static AnimationType toAnimationType(const char* name);
  static KillType toKillType(const char* name);
  // The name of a kind; "INVALID" for a value that names none.
  static const char* toString(ViewType type);
  static const char* toString(AnimationType type);
  static const char* toString(KillType type);
  // floor(log2 n) for n >= 1, 0 below.
  static int log2i(int n);

  // Removes the elements whose lifetime is over, moving the last element into each
  // place (order is not kept).
  template <class T>
  static void killOld(lang::Array<T>& items);
  // A zeroed element appended while there are fewer than maximum; at capacity, by the
  // kill type, an element to reuse in place (RANDOM any, OLDEST the oldest when one is
  // older than 0) or null (NONE). The caller fills the element.
  template <class T>
  static T* getNew(lang::Array<T>& items, int maximum, KillType kill);

 private:
  // Where a particle lands on screen: the corners in normalised device coordinates,
  // the centre's depth and the reciprocal w.
  struct Quad;
  // What every particle of one draw shares.
  struct View;

  void initParticle(Particle& particle, const Emission& emission,
                    const math::float3x4& world) const;
  void nextFrame(Particle& particle, float dt, float framePeriod) const;
  View makeView(gr::Context* context, Camera* camera) const;
  bool project(const Particle& particle, const View& view, Quad* quad) const;
  // Hands the quad of every visible particle to write(quad, particle, index) and
  // returns the number of quads.
  template <class Write>
  int forEachQuad(const View& view, Write write) const;
  void draw(gr::Primitive* primitive) const;
  // Six vertices a visible particle into a triangle list with colours and texture
  // coordinates, in device coordinates or in pixels (screen); returns the vertex count.
  int writeTriangles(gr::Primitive* primitive, gr::VertexFormat::DataType positionType,
                     const View& view, bool screen) const;
  // The texture coordinates of the frame's corners A B C D.
  void frameCorners(int frame, math::float2 (&corners)[4]) const;
  // The most particles the system holds.
  int capacity() const;
  // The name of this system in the description's check.
  lang::String descriptionName() const;
  void renderGLES2(gr::Context* context, Camera* camera);
  void renderDX(gr::Context* context, Camera* camera);
  void renderN3D(gr::Context* context, Camera* camera);

  lang::Ptr<Description> m_description;
  // The description's maxima and frame count at the last refreshCachedValues: the
  // emission and particle lists, the render primitive and the frame choice keep to them.
  int m_maxEmissions = 0;
  int m_maxParticles = 0;
  int m_frames = 1;
  lang::Array<Emission> m_emissions;
  float m_age;
  float m_timeSinceRender;
  float m_accumulator;
  float m_stopTime;
  float m_delay;
  math::float3 m_parentVelocity;
  math::float3x3 m_userNormalBasis;
  lang::Ptr<gr::Primitive> m_primitive;
};

template <class T>
void ParticleSystem::killOld(lang::Array<T>& items) {
  for (int i = 0; i < items.size();) {
    const T& item = items[i];
    if (item.lifetime > 0 && item.lifetime <= item.age) {
      const int last = items.size() - 1;
      if (i != last) {
        items[i] = std::move(items[last]);
      }
      items.resize(last, T());
    } else {
      ++i;
    }
  }
}

template <class T>
T* ParticleSystem::getNew(lang::Array<T>& items, int maximum, KillType kill) {
  const int count = items.size();
  if (count < maximum) {
    items.add(T());
    return &items[count];
  }
  if (count == 0) {
    return nullptr;
  }
  switch (kill) {
    case KILL_RANDOM:
      return &items[std::rand() % count];
    case KILL_OLDEST: {
      int oldest = -1;
      float oldestAge = 0;
      for (int i = 0; i < count; ++i) {
        if (items[i].age > oldestAge) {
          oldest = i;
          oldestAge = items[i].age;
        }
      }
      return oldest >= 0 ? &items[oldest] : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace hgr
