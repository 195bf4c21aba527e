#pragma once

// A shader of the fixed-function back end: a record of pipeline settings applied by its
// only pass, not a program. This base answers the operations every such shader answers
// alike: techniques are ignored, getters give nothing back, parameters by number map to
// parameters by name, and the shader is always enabled.

#include "gr/Shader.h"

namespace gr {

class GL1_Shader : public Shader {
 public:
  // The flag bits of the template the shader was cloned from.
  virtual int flags() const = 0;

  void lock(LockType) override {}
  void unlock() override {}
  void setTechnique(const char*) override {}
  bool hasTechnique(const char*) override { return true; }
  void setTexture(ParamType param, BaseTexture* texture) override {
    setTexture(toString(param), texture);
  }
  void setTexture(const char* name, BaseTexture* texture) override = 0;
  void setMatrix(ParamType param, const math::float4x4& value) override = 0;
  void setMatrix(const char*, const math::float4x4&) override {}
  void setMatrixArray(ParamType, math::float4x4**, int) override {}
  void setFloat(ParamType param, float value) override { setFloat(toString(param), value); }
  void setFloat(const char* name, float value) override = 0;
  BaseTexture* getTexture(const char*) override { return nullptr; }
  math::float4x4 getMatrix(const char*) override { return math::float4x4(0.0f); }
  math::float4 getVector(const char*) override { return math::float4(0, 0, 0, 0); }
  float getFloat(const char*) override { return 0; }
  bool enabled() const override { return true; }
};

}  // namespace gr
