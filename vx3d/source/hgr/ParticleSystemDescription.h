#pragma once

// The settings of one particle effect, as a ".prs" text file holds them: one
// "key = value" pair per setting (io::PropertyParser syntax, keys in any case), every
// random quantity a value domain written as its kind's name and parameters
// ("RANGE 1 2"). read fills it from a stream, check refuses impossible combinations and
// write produces a commented file that read accepts. Particle systems share one
// description and attach the texture and shader it names.

#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/ParticleSystem.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "math/Domain.h"
#include "math/float3.h"

namespace io {
class InputStream;
class OutputStream;
class PropertyParser;
}  // namespace io

namespace hgr {

class ParticleSystem::Description : public lang::Object {
 public:
  // Most emissions of a system, and most particles of an emission.
  static constexpr int MAX_EMISSIONS = 10922;
  static constexpr int MAX_PARTICLES = 10922;
  // Most particles one system may hold in all: six vertices each must stay within a
  // 16-bit vertex count, and the particle lists and the render primitive never grow
  // past what this allows.
  static constexpr int MAX_SYSTEM_PARTICLES = 10922;
  // Largest description file read.
  static constexpr int MAX_FILE_BYTES = 1 << 20;
  static constexpr float MAX_FRAME_RATE = 100.f;
  // Most texture frames (a grid of 256 x 256): the frame table holds two floats each.
  static constexpr int MAX_TEXTURE_FRAMES = 65536;

  int systemMaxEmissions;
  math::Domain systemRate;
  math::Domain systemStopTime;
  math::Domain systemLifeTime;
  int emissionMaxParticles;
  math::Domain emissionRate;
  math::Domain emissionStopTime;
  math::Domain emissionLifeTime;
  math::Domain emissionPosition;
  math::Domain particleLifeTime;
  math::Domain particleStartVelocity;
  math::Domain particleStartPosition;
  math::Domain particleStartSize;
  math::Domain particleEndSize;
  math::Domain particleStartAlpha;
  math::Domain particleEndAlpha;
  math::Domain particleStartColor;
  math::Domain particleEndColor;
  math::Domain particleSpriteElasticity;
  math::Domain particleSpriteRotation;
  math::Domain particleSpriteStartRotationSpeed;
  math::Domain particleSpriteEndRotationSpeed;
  // Acceleration along world Y, units per second squared.
  float gravity;
  math::float3 wind;
  // How many times per second a particle's frame is chosen anew; 0 never.
  float textureFrameRate;
  // Frames in the texture: a square grid of n x n cells.
  int textureFrames;
  lang::String textureName;
  lang::String shaderName;
  // Null until a particle system attaches them.
  lang::Ptr<gr::Texture> texture;
  lang::Ptr<gr::Shader> shader;
  AnimationType textureAnimation;
  ViewType textureView;
  KillType emissionLimitKill;
  KillType systemLimitKill;
  bool particleUpdateAlways;
  bool particleAlignedToUserNormal;
  math::float3 particleUserNormal;
  // Filled by the particle system from textureFrames: the side of one frame cell in
  // texture coordinates and (u, v) of each frame's corner, frames row by row.
  float frameCellSize;
  lang::Array<float> frameTable;

  // Zero numbers, domains of kind NONE, empty names, and no valid animation or view
  // kind (which check refuses).
  Description();

  // Reads every setting from the stream's text. Throws io::IOException for a missing
  // or malformed setting; the description is then partly filled.
  void read(io::InputStream& in);
  // Throws io::IOException naming the file for the first impossible setting or
  // combination; changes nothing.
  void check(const lang::String& name) const;
  // Writes the settings as a commented description file.
  void write(io::OutputStream& out) const;

 private:
  void writeSettings(io::OutputStream& out) const;
};

}  // namespace hgr
