#pragma once

// A resource manager that makes every shader and texture in memory on its context (a
// texture is one pixel), so loading a scene touches no file but the scene itself. It has
// no particle systems: getParticleSystem gives none, unless a subclass says otherwise.

#include "gr/Context.h"
#include "hgr/ResourceManager.h"
#include "surface/SurfaceFormat.h"

namespace vxtest {

class MemoryResources : public hgr::ResourceManager {
 public:
  explicit MemoryResources(gr::Context* context) : m_context(context) {}
  gr::Shader* getShader(const lang::String& name, int flags) override {
    return m_context->createShader(name, flags);
  }
  gr::Texture* getTexture(const lang::String&) override {
    return m_context->createTexture(1, 1, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8),
                                    nullptr, 0);
  }
  gr::CubeTexture* getCubeTexture(const lang::String& name) override {
    return m_context->createCubeTexture(name);
  }
  hgr::ParticleSystem* getParticleSystem(const lang::String&, const lang::String&,
                                         const lang::String&) override {
    return nullptr;
  }

 private:
  gr::Context* m_context;
};

}  // namespace vxtest
