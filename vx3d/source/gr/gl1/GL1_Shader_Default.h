#pragma once

// The one kind of fixed-function shader. Its flag bits choose what its pass sets:
// colour material and the diffuse colour (FLAG_COLOR_MATERIAL), lighting with one light
// (FLAG_LIGHTING), the unit 0 and unit 1 textures (FLAG_TEXTURE), no depth test or
// writes (FLAG_NO_DEPTH) and no face culling (FLAG_NO_CULLING); blend factors, flags,
// priority and sort mode live in a record that a template shares with all its clones.
//
// Parameters: textures "BASEMAP" (unit 0) and "BASEMAP1" (unit 1, used as an alpha
// mask), kept without a reference; vectors LIGHTP0..7, LIGHTC0..7, CAMERAP (only while
// the sort mode is not SORT_NONE), "AMBIENTC", "DIFFUSEC", "SPECULARC", "SCALEBIAS";
// floats "LINE_WIDTH", "ALPHA_FACTOR"; matrices WORLDTM, VIEWTM and PROJTM go to the
// context. Everything else is ignored.

#include <GL/glew.h>

#include "gr/gl1/GL1_Shader.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "math/float4.h"

namespace gr {

class GL1_Context;

class GL1_Shader_Default : public GL1_Shader {
 public:
  enum Flags {
    FLAG_COLOR_MATERIAL = 0x1000,
    FLAG_LIGHTING = 0x2000,
    FLAG_TEXTURE = 0x4000,
    FLAG_NO_DEPTH = 0x8000,
    FLAG_NO_CULLING = 0x10000,
  };

  // What a template and its clones have in common.
  class Shared : public lang::Object {
   public:
    Shared(GL1_Context* context, int flags)
        : context(context),
          flags(flags),
          priority(0),
          blendSrc(GL_ONE),
          blendDst(GL_ZERO),
          sort(SORT_NONE) {}

    GL1_Context* context;
    int flags;
    int priority;
    GLenum blendSrc;
    GLenum blendDst;
    SortType sort;
  };

  GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags);

  // The blend factors of the template and all its clones; (GL_ONE, GL_ZERO) is no blending.
  void setBlend(int source, int destination);
  GLenum blendSource() const { return m_shared->blendSrc; }
  GLenum blendDestination() const { return m_shared->blendDst; }

  // A new shader with the same parameters, sharing this one's common record.
  Shader* clone() const override;
  void setTexture(const char* name, BaseTexture* texture) override;
  using GL1_Shader::setTexture;
  void setMatrix(ParamType param, const math::float4x4& value) override;
  using GL1_Shader::setMatrix;
  void setVector(ParamType param, const math::float4& value) override;
  void setVector(const char* name, const math::float4& value) override;
  void setFloat(const char* name, float value) override;
  using GL1_Shader::setFloat;
  // Flushes the context's 2D batcher; one pass.
  int begin() override;
  // Applies the settings to OpenGL; the pass number is not used.
  void beginPass(int pass) override;
  void endPass() override {}
  void end() override {}
  void setName(const lang::String& name) override { m_name = name; }
  void setSort(SortType sort) override { m_shared->sort = sort; }
  int priority() const override { return m_shared->priority; }
  SortType sort() const override { return m_shared->sort; }
  const lang::String& name() const override { return m_name; }
  int flags() const override { return m_shared->flags; }

  // The values the pass uses, for tests.
  BaseTexture* texture(int unit) const { return unit == 0 ? m_texture0 : m_texture1; }
  float lineWidth() const { return m_lineWidth; }
  float alphaFactor() const { return m_alphaFactor; }
  const math::float4& diffuseColor() const { return m_diffuse; }
  const math::float4& lightPosition() const { return m_lightPosition; }

 private:
  lang::Ptr<Shared> m_shared;
  BaseTexture* m_texture0;
  BaseTexture* m_texture1;
  math::float4 m_lightPosition;
  math::float4 m_lightColor;
  math::float4 m_ambient;
  math::float4 m_diffuse;
  math::float4 m_specular;
  math::float4 m_scaleBias;
  float m_lineWidth;
  float m_alphaFactor;
  lang::String m_name;
};

// Creates the twelve built-in templates and adds them to the context.
void createShaders(GL1_Context* context);

}  // namespace gr
