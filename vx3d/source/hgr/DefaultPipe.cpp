/*
 * Keeps a length-capped copy of the technique name, and each frame hands the fog vectors to every
 * shader of the setup before the camera draws the priority range with that technique.
 */
#include "hgr/DefaultPipe.h"

#include <cstring>

#include "gr/Context.h"
#include "gr/Shader.h"
#include "hgr/Camera.h"
#include "hgr/Fog.h"
#include "hgr/PipeSetup.h"

namespace hgr {

DefaultPipe::DefaultPipe(PipeSetup* setup, const lang::String& technique, int minPriority,
                         int maxPriority)
    : Pipe(setup), m_minPriority(minPriority), m_maxPriority(maxPriority) {
  // A 40-character name keeps its first 31 characters; the array's extra byte holds the terminator
  // written below.
  const size_t length = std::min(size_t(technique.length()), size_t(MAX_TECHNIQUE_LENGTH));
  std::memcpy(m_technique, technique.c_str(), length);
  m_technique[length] = '\0';
}

void DefaultPipe::render(gr::Texture* target, gr::Context* context, const Fog* fog,
                         Camera* camera) {
  // A null fog is drawn as a default Fog, whose type is none, so the shaders get zero vectors.
  const Fog none;
  const Fog& used = fog ? *fog : none;
  const math::float4 range = used.shaderRange();
  const math::float4 colour = used.shaderColor();
  PipeSetup* prepared = setup();
  for (gr::Shader* shader : prepared->shaders()) {
    shader->setVector("FOG_RANGE", range);
    shader->setVector("FOG_COLOR", colour);
  }
  context->setRenderTarget(target);
  prepared->setTechnique(m_technique);
  camera->render(context, m_minPriority, m_maxPriority, prepared->visuals(), prepared->priorities(),
                 prepared->lightSorter());
}

}  // namespace hgr
