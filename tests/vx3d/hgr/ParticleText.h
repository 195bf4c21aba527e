#pragma once

// The text of a particle description file for tests: a valid description whose
// settings can be changed or dropped one at a time, key by key.
//
//   ParticleText text;
//   text.set("textureframes", "8").remove("wind");
//   folder.write("fire.prs", text.text());

#include <string>
#include <utility>
#include <vector>

namespace vxtest {

class ParticleText {
 public:
  // One emission at the origin that emits one particle per second for ever; particles
  // live 1 s, size 1, with no rotation, elasticity, gravity or wind; one texture frame.
  ParticleText();

  // Replaces the value of a key, or appends the key when it is missing.
  ParticleText& set(const std::string& key, const std::string& value);
  ParticleText& remove(const std::string& key);
  // Lines "key = value" in order.
  std::string text() const;

 private:
  std::vector<std::pair<std::string, std::string>> m_settings;
};

}  // namespace vxtest
