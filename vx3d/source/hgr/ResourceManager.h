#pragma once

// The one provider through which the scene library obtains shaders, textures, cube
// textures and particle systems by name. Scene loading and particle systems ask the
// current manager (hgr::Globals) when their caller passes none.

#include "lang/Object.h"
#include "lang/String.h"

namespace gr {
class CubeTexture;
class Shader;
class Texture;
}  // namespace gr

namespace hgr {

class ParticleSystem;

class ResourceManager : public lang::Object {
 public:
  ~ResourceManager() override {}

  virtual gr::Shader* getShader(const lang::String& name, int flags) = 0;
  virtual gr::Texture* getTexture(const lang::String& name) = 0;
  virtual gr::CubeTexture* getCubeTexture(const lang::String& name) = 0;
  virtual ParticleSystem* getParticleSystem(const lang::String& name,
                                            const lang::String& textureFolder,
                                            const lang::String& shaderFolder) = 0;
};

}  // namespace hgr
