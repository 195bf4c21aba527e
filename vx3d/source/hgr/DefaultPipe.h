#pragma once

// The pipe that draws a priority range of the prepared frame with one shader technique
// and the scene's fog ("FOG_RANGE" and "FOG_COLOR" on every shader, hgr::Fog).

#include "hgr/Pipe.h"
#include "lang/String.h"

namespace hgr {

class DefaultPipe : public Pipe {
 public:
  // The longest technique name kept; longer names keep their first MAX_TECHNIQUE_LENGTH
  // characters.
  static constexpr int MAX_TECHNIQUE_LENGTH = 31;

  DefaultPipe(PipeSetup* setup, const lang::String& technique, int minPriority, int maxPriority);

  void setMinPriority(int priority) { m_minPriority = priority; }
  void setMaxPriority(int priority) { m_maxPriority = priority; }
  int minPriority() const { return m_minPriority; }
  int maxPriority() const { return m_maxPriority; }
  const char* technique() const { return m_technique; }

  // The fog on every shader of the setup, the target, the technique, then the camera
  // draws the setup's visuals within the priority range.
  void render(gr::Texture* target, gr::Context* context, const Fog* fog, Camera* camera) override;
  // The scene and null forms of the base.
  using Pipe::render;

 private:
  char m_technique[MAX_TECHNIQUE_LENGTH + 1];
  int m_minPriority;
  int m_maxPriority;
};

}  // namespace hgr
