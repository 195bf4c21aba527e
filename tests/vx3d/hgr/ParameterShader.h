#pragma once

// A recording shader of a chosen priority that also keeps what the scene library sets on
// it: the names of the parameters in the order they were set ("LIGHTP1", "SCALEBIAS"),
// vectors by number, the bone matrix array, the techniques selected and how often begin
// and end ran.

#include <map>
#include <string>
#include <vector>

#include "support/gr/RecordingContext.h"

namespace vxtest {

class ParameterShader : public RecordingShader {
 public:
  ParameterShader(RecordingContext* context, const char* name, int priority)
      : RecordingShader(context, name), m_priority(priority) {}

  int priority() const override { return m_priority; }

  void setTechnique(const char* name) override {
    techniques.push_back(name);
    RecordingShader::setTechnique(name);
  }
  void setMatrix(ParamType param, const math::float4x4& value) override {
    sets.push_back(toString(param));
    RecordingShader::setMatrix(param, value);
  }
  void setMatrixArray(ParamType param, math::float4x4** matrices, int count) override {
    sets.push_back(toString(param));
    matrixArray.clear();
    for (int i = 0; i < count; ++i) {
      matrixArray.push_back(*matrices[i]);
    }
  }
  void setVector(ParamType param, const math::float4& value) override {
    sets.push_back(toString(param));
    vectors[param] = value;
    RecordingShader::setVector(param, value);
  }
  void setVector(const char* name, const math::float4& value) override {
    sets.push_back(name);
    RecordingShader::setVector(name, value);
  }
  void setFloat(ParamType param, float value) override {
    sets.push_back(toString(param));
    RecordingShader::setFloat(param, value);
  }
  int begin() override {
    ++begins;
    return RecordingShader::begin();
  }
  void end() override {
    ++ends;
    RecordingShader::end();
  }

  // Whether a parameter of that name was set.
  bool wasSet(const std::string& name) const {
    for (const std::string& set : sets) {
      if (set == name) {
        return true;
      }
    }
    return false;
  }

  std::vector<std::string> sets;
  std::map<int, math::float4> vectors;
  std::vector<math::float4x4> matrixArray;
  std::vector<std::string> techniques;
  int begins = 0;
  int ends = 0;

 private:
  int m_priority;
};

}  // namespace vxtest
