#pragma once

// The OpenGL 2.0 shader: an effect read from an effect file, with its techniques and
// passes, its priority and sort mode, the selected technique, and every parameter value
// the engine has set. Values are kept here and sent to the pass's program each time a
// pass begins, so one set of values serves every pass and technique, and setting a value
// never touches OpenGL.
//
// Texture parameters hold counted references: a texture stays alive while a shader may
// still bind it, so a pass never binds the name of a texture that was released (and
// whose OpenGL name may since belong to another texture).

#include <cstdint>

#include "gr/BaseTexture.h"
#include "gr/Shader.h"
#include "gr/gl/GL_Shader_Platform.h"
#include "gr/gl/GL_Technique.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float4.h"
#include "math/std/float4x4.h"

namespace gr {

class GL_Context;
class GL_Pass;
class GL_Shader_Platform;

class GL_Shader : public Shader {
 public:
  // A shader binds textures to units 0..7, in the order their names were first set.
  static constexpr int MAX_TEXTURES = 8;

  // Reads the effect at path (GL_EffectParser::readEffect) and enables the shader with its
  // first technique selected; the effect errors pass on.
  GL_Shader(GL_Context* context, const lang::String& name, const lang::String& path, int flags);
  // Everything copied; each technique copied with its passes cloned, which share their
  // programs with this shader's.
  GL_Shader(const GL_Shader& other);
  ~GL_Shader() override;

  Shader* clone() const override;
  // The first technique of that name (exact); a null or empty name means "Default". No
  // such technique disables the shader.
  void setTechnique(const char* name) override;
  bool hasTechnique(const char* name) override;
  void setTexture(ParamType param, BaseTexture* texture) override;
  // Throws gr::GraphicsException when a ninth texture name is set.
  void setTexture(const char* name, BaseTexture* texture) override;
  void setMatrix(ParamType param, const math::float4x4& value) override;
  void setMatrix(const char* name, const math::float4x4& value) override;
  void setMatrixArray(ParamType param, math::float4x4** matrices, int count) override;
  void setVector(ParamType param, const math::float4& value) override;
  void setVector(const char* name, const math::float4& value) override;
  void setFloat(ParamType param, float value) override;
  void setFloat(const char* name, float value) override;
  BaseTexture* getTexture(const char* name) override;
  math::float4x4 getMatrix(const char* name) override;
  math::float4 getVector(const char* name) override;
  float getFloat(const char* name) override;
  // 0 when disabled; otherwise flushes the context's 2D batcher and gives the number of
  // passes of the selected technique.
  int begin() override;
  // Throws gr::GraphicsException for a pass the selected technique does not have.
  void beginPass(int pass) override;
  void endPass() override;
  void end() override {}
  void setName(const lang::String& name) override { m_name = name; }
  void setSort(SortType sort) override { m_sort = sort; }
  int priority() const override { return m_priority; }
  SortType sort() const override { return m_sort; }
  bool enabled() const override { return m_enabled; }
  const lang::String& name() const override { return m_name; }

  // Drops the techniques and reads the effect file again; parameters, the selected
  // technique and the sort mode and priority (unless the file sets them) stay.
  void reload(GL_Context* context);
  // Disabled, no techniques, index 0 selected; parameters stay.
  void reset();
  void addTechnique(GL_Technique* technique);
  // An effect property: "priority" or "sort", keys in any case. Throws
  // gr::GraphicsException "Unknown property for shader: {0}" or "Unknown sort mode {0}".
  void addProperty(const lang::String& key, const lang::String& value);
  void setMatrixArray(const char* name, math::float4x4** matrices, int count);
  void setFilePath(const lang::String& path) { m_filePath = path; }
  void validateHandles() {}

  const lang::String& filePath() const { return m_filePath; }
  int flags() const { return m_flags; }
  // The selected technique's index, -1 when none is.
  int selectedTechnique() const { return m_selected; }
  int techniqueCount() const { return m_techniques.size(); }
  GL_Technique* technique(int index) const { return m_techniques[index]; }
  // The pass between beginPass and endPass, else null.
  GL_Pass* currentPass() const { return m_currentPass; }
  // Texture parameter names in unit order.
  int textureCount() const { return m_textures.size(); }
  const lang::String& textureName(int unit) const { return m_textures[unit].name; }

 private:
  template <class V>
  struct Param {
    lang::String name;
    V value;
  };

  GL_Shader& operator=(const GL_Shader&) = delete;

  GL_Technique* selected() const;
  void clearIndices();

  // Where each parameter goes in one pass's program, resolved by name once per
  // parameter (-1: the program has no such uniform). Parameters are never removed, so
  // the lists only grow, index for index with the parameter lists.
  struct Binding {
    lang::Ptr<GL_Shader_Platform> program;
    lang::Array<int> floats;
    lang::Array<int> vectors;
    lang::Array<int> matrices;
    lang::Array<int> textures;
    lang::Array<int> matrixArrays;
  };

  template <class V>
  static Param<V>* find(lang::Array<Param<V> >& params, const char* name);
  template <class V>
  static V& slot(lang::Array<Param<V> >& params, const char* name);
  // slot by parameter number, its index kept in indices after the first look-up.
  template <class V>
  static V& slot(lang::Array<Param<V> >& params, int* indices, ParamType param);
  template <class V>
  static void resolve(lang::Array<int>& locations, const lang::Array<Param<V> >& params,
                      const GL_Shader_Platform* program);
  Binding& bindingOf(GL_Shader_Platform* program);

  GL_Context* m_context;
  lang::Array<lang::Ptr<GL_Technique> > m_techniques;
  lang::String m_name;
  lang::String m_filePath;
  int m_flags;
  SortType m_sort;
  int8_t m_priority;
  // Widened from the 8-bit index of old so that any technique of a file can be chosen.
  int m_selected;
  GL_Pass* m_currentPass;
  bool m_enabled;
  lang::Array<Param<float> > m_floats;
  lang::Array<Param<math::float4> > m_vectors;
  lang::Array<Param<math::float4x4> > m_matrices;
  lang::Array<Param<lang::Array<math::float4x4> > > m_matrixArrays;
  lang::Array<Param<lang::Ptr<BaseTexture> > > m_textures;
  // Indices into the lists above by parameter number; -1 until first set.
  int m_floatIndex[PARAM_COUNT];
  int m_vectorIndex[PARAM_COUNT];
  int m_matrixIndex[PARAM_COUNT];
  lang::Array<Binding> m_bindings;
};

}  // namespace gr
