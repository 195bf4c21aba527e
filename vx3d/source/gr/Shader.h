#pragma once

// A shader of a context: an effect (OpenGL 2.0) or a record of fixed-function pipeline
// settings, with parameters set by name or by the engine's parameter numbers. Drawing
// runs begin, then for each pass i below its result beginPass(i), the draws, endPass,
// and finally end. begin flushes the context's 2D batcher first.

#include "gr/ContextObject.h"
#include "lang/String.h"
#include "math/float4.h"
#include "math/std/float4x4.h"

namespace gr {

class BaseTexture;

class Shader : public ContextObject {
 public:
  // The order in which the shader wants a primitive's triangles drawn.
  enum SortType {
    SORT_NONE = 0,
    SORT_BACKTOFRONT = 1,
    SORT_FRONTTOBACK = 2,
    SORT_INSIDEOUT = 3,
    SORT_OUTSIDEIN = 4,
  };

  // Parameters the engine fills in by number rather than by name.
  enum ParamType : int {
    NONE = 0,
    CAMERAP,
    WORLDTM,
    VIEWTM,
    VIEWTMINV,
    VIEWPROJTM,
    PROJTM,
    TOTALTM,
    BONEWORLDTM,
    TIME,
    LIGHTP0,
    LIGHTP1,
    LIGHTP2,
    LIGHTP3,
    LIGHTP4,
    LIGHTP5,
    LIGHTP6,
    LIGHTP7,
    LIGHTC0,
    LIGHTC1,
    LIGHTC2,
    LIGHTC3,
    LIGHTC4,
    LIGHTC5,
    LIGHTC6,
    LIGHTC7,
    PARAM_COUNT
  };

  // Text forms of ParamType in value order ("NONE", "CAMERAP", ... "LIGHTC7").
  static const char* const PARAM_NAMES[PARAM_COUNT];

  // A new shader object of the same effect.
  virtual Shader* clone() const = 0;
  virtual void setTechnique(const char* name) = 0;
  virtual bool hasTechnique(const char* name) = 0;
  virtual void setTexture(ParamType param, BaseTexture* texture) = 0;
  virtual void setTexture(const char* name, BaseTexture* texture) = 0;
  virtual void setMatrix(ParamType param, const math::float4x4& value) = 0;
  virtual void setMatrix(const char* name, const math::float4x4& value) = 0;
  virtual void setMatrixArray(ParamType param, math::float4x4** matrices, int count) = 0;
  virtual void setVector(ParamType param, const math::float4& value) = 0;
  virtual void setVector(const char* name, const math::float4& value) = 0;
  virtual void setFloat(ParamType param, float value) = 0;
  virtual void setFloat(const char* name, float value) = 0;
  // A name never set gives null, the zero matrix, the zero vector and 0.
  virtual BaseTexture* getTexture(const char* name) = 0;
  virtual math::float4x4 getMatrix(const char* name) = 0;
  virtual math::float4 getVector(const char* name) = 0;
  virtual float getFloat(const char* name) = 0;
  // The number of passes to run; 0 when the shader is disabled.
  virtual int begin() = 0;
  virtual void beginPass(int pass) = 0;
  virtual void endPass() = 0;
  virtual void end() = 0;
  virtual void setName(const lang::String& name) = 0;
  virtual void setSort(SortType sort) = 0;
  virtual int priority() const = 0;
  virtual SortType sort() const = 0;
  virtual bool enabled() const = 0;
  virtual const lang::String& name() const = 0;

  // The PARAM_NAMES entry; values outside the table give "NONE".
  static const char* toString(ParamType param);
  // The first PARAM_NAMES entry equal to name (case-sensitive); NONE otherwise,
  // and for a null name.
  static ParamType toParamType(const char* name);
};

}  // namespace gr
