/*
 * Builds a particle-system description as plain "key = value" lines from an ordered list of
 * key/value string pairs seeded with defaults. Calls to set and remove return the object so they
 * can be chained before text() renders the current list in order.
 */
#include "ParticleText.h"

namespace vxtest {

// Defaults are stored in this order, and text() keeps it, so overridden keys stay in their
// original position.
ParticleText::ParticleText()
    : m_settings{
          {"systemmaxemissions", "4"},
          {"systemrate", "CONSTANT 1"},
          {"systemstoptime", "CONSTANT -1"},
          {"systemlifetime", "CONSTANT -1"},
          {"emissionmaxparticles", "8"},
          {"emissionrate", "CONSTANT 1"},
          {"emissionstoptime", "CONSTANT -1"},
          {"emissionlifetime", "CONSTANT -1"},
          {"emissionposition", "POINT 0 0 0"},
          {"particlelifetime", "CONSTANT 1"},
          {"particlestartvelocity", "POINT 0 0 0"},
          {"particlestartposition", "POINT 0 0 0"},
          {"particlestartsize", "CONSTANT 1"},
          {"particleendsize", "CONSTANT 1"},
          {"particlestartalpha", "CONSTANT 1"},
          {"particleendalpha", "CONSTANT 1"},
          {"particlestartcolor", "POINT 1 1 1"},
          {"particleendcolor", "POINT 1 1 1"},
          {"particlespriteelasticity", "CONSTANT 0"},
          {"particlespriterotation", "CONSTANT 0"},
          {"particlespritestartrotationspeed", "CONSTANT 0"},
          {"particlespriteendrotationspeed", "CONSTANT 0"},
          {"gravity", "0"},
          {"wind", "0 0 0"},
          {"textureframerate", "0"},
          {"textureframes", "1"},
          {"textureanimation", "LOOP"},
          {"textureview", "CAMERAUP"},
          {"emissionlimitkill", "NONE"},
          {"systemlimitkill", "NONE"},
          {"particleupdatealways", "false"},
          {"texturename", "spark.tga"},
          {"shadername", "particles.fx"},
      } {}

ParticleText& ParticleText::set(const std::string& key, const std::string& value) {
  for (auto& setting : m_settings) {
    // An existing key is replaced in place, so set never creates a duplicate key.
    if (setting.first == key) {
      setting.second = value;
      return *this;
    }
  }
  // Unknown keys are appended after all existing entries.
  m_settings.emplace_back(key, value);
  return *this;
}

ParticleText& ParticleText::remove(const std::string& key) {
  for (auto it = m_settings.begin(); it != m_settings.end(); ++it) {
    if (it->first == key) {
      // Stopping right after erase matters because the iterator is invalid once erased; a key that
      // is absent leaves the list unchanged.
      m_settings.erase(it);
      break;
    }
  }
  return *this;
}

std::string ParticleText::text() const {
  std::string text;
  for (const auto& setting : m_settings) {
    // Values are written verbatim, e.g. "gravity = 0".
    text += setting.first + " = " + setting.second + "\n";
  }
  return text;
}

}  // namespace vxtest
