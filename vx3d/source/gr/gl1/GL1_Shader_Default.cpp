/*
 * Implements the fixed-function shader: parameters are stored in the shader or passed on to the
 * context, and beginPass turns them into OpenGL state through the GL1_State cache. A template and
 * its clones share one Shared record, so blend factors, flags, priority and sort set on any of
 * them change all of them. begin flushes the 2D batcher; beginPass then sets colour, texture
 * units, culling, blending, depth and lighting, with the model-view matrix last. createShaders
 * builds the twelve templates from a table of flags and blend factors that pairs row for row with
 * GL1_SHADER_NAMES.
 */
#include "gr/gl1/GL1_Shader_Default.h"

#include <cstring>
#include <iterator>

#include "gr/GL1ShaderNames.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_State.h"
#include "gr/gl1/GL1_Texture.h"

namespace gr {

namespace {

const GLfloat kZero[4] = {0, 0, 0, 0};

// The cast assumes every texture given to these shaders is a GL1_Texture.
GLuint textureNameOf(BaseTexture* texture) {
  return static_cast<GL1_Texture*>(texture)->textureName();
}

}  // namespace

// A scale-bias of (1, 0, 0, 0) is scale 1 with no bias, so applyModelViewMatrix loads the plain
// model-view.
GL1_Shader_Default::GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags)
    : m_shared(new Shared(context, flags)),
      m_texture0(nullptr),
      m_texture1(nullptr),
      // A light from the viewer, white light and diffuse colour, no ambient or specular
      // light: a template draws sensibly before its user sets the vectors.
      m_lightPosition(0, 0, 1, 0),
      m_lightColor(1, 1, 1, 1),
      m_ambient(0, 0, 0, 1),
      m_diffuse(1, 1, 1, 1),
      m_specular(0, 0, 0, 1),
      m_scaleBias(1, 0, 0, 0),
      m_lineWidth(1),
      m_alphaFactor(1),
      m_name(name) {}

// Writes the shared record, so the template and every clone of it blend the same way.
void GL1_Shader_Default::setBlend(int source, int destination) {
  m_shared->blendSrc = GLenum(source);
  m_shared->blendDst = GLenum(destination);
}

// The constructor makes a fresh Shared record, which is replaced at once by this shader's, so the
// clone shares it; the per-shader values are copied one by one.
Shader* GL1_Shader_Default::clone() const {
  GL1_Shader_Default* copy = new GL1_Shader_Default(m_shared->context, m_name, m_shared->flags);
  copy->m_shared = m_shared;
  copy->m_texture0 = m_texture0;
  copy->m_texture1 = m_texture1;
  copy->m_lightPosition = m_lightPosition;
  copy->m_lightColor = m_lightColor;
  copy->m_ambient = m_ambient;
  copy->m_diffuse = m_diffuse;
  copy->m_specular = m_specular;
  copy->m_scaleBias = m_scaleBias;
  copy->m_lineWidth = m_lineWidth;
  copy->m_alphaFactor = m_alphaFactor;
  return copy;
}

// Textures are kept as raw pointers, so they must outlive the shader's use of them; a null name or
// any other name is ignored.
void GL1_Shader_Default::setTexture(const char* name, BaseTexture* texture) {
  if (!name) {
    return;
  }
  if (std::strcmp(name, "BASEMAP") == 0) {
    m_texture0 = texture;
  } else if (std::strcmp(name, "BASEMAP1") == 0) {
    m_texture1 = texture;
  }
}

// World and view live in the context, not in the shader, so setting them on one shader changes the
// matrices that every shader's pass uses. Other matrix parameters are ignored.
void GL1_Shader_Default::setMatrix(ParamType param, const math::float4x4& value) {
  switch (param) {
    case WORLDTM:
      m_shared->context->setWorldMatrix(value);
      break;
    case VIEWTM:
      m_shared->context->setViewMatrix(value);
      break;
    case PROJTM:
      m_shared->context->setProjection(value);
      break;
    default:
      break;
  }
}

// All eight light slots write the one light, GL_LIGHT0, so the last value set wins. The camera
// position only feeds triangle sorting, so it reaches the context only while sorting is on.
void GL1_Shader_Default::setVector(ParamType param, const math::float4& value) {
  if (param >= LIGHTP0 && param <= LIGHTP7) {
    m_lightPosition = value;
  } else if (param >= LIGHTC0 && param <= LIGHTC7) {
    m_lightColor = value;
  } else if (param == CAMERAP && m_shared->sort != SORT_NONE) {
    m_shared->context->setCameraPosition(value);
  }
}

void GL1_Shader_Default::setVector(const char* name, const math::float4& value) {
  if (!name) {
    return;
  }
  if (std::strcmp(name, "AMBIENTC") == 0) {
    m_ambient = value;
  } else if (std::strcmp(name, "DIFFUSEC") == 0) {
    m_diffuse = value;
  } else if (std::strcmp(name, "SPECULARC") == 0) {
    m_specular = value;
  } else if (std::strcmp(name, "SCALEBIAS") == 0) {
    m_scaleBias = value;
  }
}

void GL1_Shader_Default::setFloat(const char* name, float value) {
  if (!name) {
    return;
  }
  if (std::strcmp(name, "LINE_WIDTH") == 0) {
    m_lineWidth = value;
  } else if (std::strcmp(name, "ALPHA_FACTOR") == 0) {
    m_alphaFactor = value;
  }
}

// Queued 2D draws are sent out before this pass changes the OpenGL state under them; the shader
// has one pass.
int GL1_Shader_Default::begin() {
  m_shared->context->getBatcher()->flush();
  return 1;
}

void GL1_Shader_Default::beginPass(int) {
  const Shared& shared = *m_shared;
  const int flags = shared.flags;
  // Premultiplied blending adds the source unscaled over a kept destination, so the colour must be
  // faded as well as the alpha. With an alpha factor of 0.5, (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) gets
  // colour (0.5, 0.5, 0.5, 0.5), but (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) gets (1, 1, 1, 0.5).
  const bool premultiplied = shared.blendSrc == GL_ONE && shared.blendDst != GL_ZERO;

  // 1. The current colour, which the texture of unit 0 modulates.
  if (flags & FLAG_COLOR_MATERIAL) {
    GL1_State::enable(GL_COLOR_MATERIAL);
    // Example: diffuse (1, 0, 0, 0.8) with factor 0.5 under premultiplied blending gives colour
    // (0.5, 0, 0, 0.4).
    const float a = m_diffuse.w * m_alphaFactor;
    const float k = premultiplied ? m_alphaFactor : 1.0f;
    glColor4f(m_diffuse.x * k, m_diffuse.y * k, m_diffuse.z * k, a);
  } else {
    const float c = premultiplied ? m_alphaFactor : 1.0f;
    glColor4f(c, c, c, m_alphaFactor);
    GL1_State::disable(GL_COLOR_MATERIAL);
  }

  // 2. Unit 0: the base texture.
  GL1_State::setActiveTexture(GL_TEXTURE0);
  if (m_texture0 && (flags & FLAG_TEXTURE)) {
    GL1_State::enableTexturing();
    GL1_State::bindTexture(textureNameOf(m_texture0));
  } else {
    GL1_State::bindTexture(0);
    GL1_State::disableTexturing();
  }

  // 3. Unit 1: an alpha mask; the colour passes through unchanged.
  GL1_State::setActiveTexture(GL_TEXTURE1);
  if (m_texture1 && (flags & FLAG_TEXTURE)) {
    GL1_State::enableTexturing();
    GL1_State::bindTexture(textureNameOf(m_texture1));
    // Under GL_COMBINE the RGB is replaced by the previous unit's result, while alpha keeps
    // OpenGL's default combine, which modulates the previous alpha by this texture's alpha.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  } else {
    GL1_State::bindTexture(0);
    GL1_State::disableTexturing();
  }

  // 4, 5. Normals, dithering, line width.
  GL1_State::enable(GL_NORMALIZE);
  GL1_State::disable(GL_DITHER);
  GL1_State::setLineWidth(m_lineWidth);

  // 6. Culling, with the context's front face.
  if (flags & FLAG_NO_CULLING) {
    GL1_State::disable(GL_CULL_FACE);
  } else {
    GL1_State::enable(GL_CULL_FACE);
  }

  // 7. Blending.
  if (shared.blendSrc == GL_ONE && shared.blendDst == GL_ZERO) {
    GL1_State::disable(GL_BLEND);
  } else {
    GL1_State::enable(GL_BLEND);
    GL1_State::setBlendFunc(shared.blendSrc, shared.blendDst);
  }

  // 8. Depth.
  if (flags & FLAG_NO_DEPTH) {
    GL1_State::disable(GL_DEPTH_TEST);
    GL1_State::setDepthMask(false);
  } else {
    GL1_State::enable(GL_DEPTH_TEST);
    // GL_LEQUAL lets a surface drawn again at the same depth pass the test.
    GL1_State::setDepthFunc(GL_LEQUAL);
    GL1_State::setDepthMask(true);
  }

  // 9. Lighting: the light is placed in view space, so the view matrix is loaded first.
  if (flags & FLAG_LIGHTING) {
    GL1_State::enable(GL_LIGHTING);
    GL1_State::enable(GL_LIGHT0);
    shared.context->applyViewMatrix();
    // OpenGL transforms the position by the model-view current at this call; the default w of 0
    // makes it a directional light.
    glLightfv(GL_LIGHT0, GL_POSITION, &m_lightPosition.x);
    glLightfv(GL_LIGHT0, GL_AMBIENT, &m_ambient.x);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, &m_lightColor.x);
    glLightfv(GL_LIGHT0, GL_SPECULAR, kZero);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &m_specular.x);
  } else {
    GL1_State::disable(GL_LIGHTING);
  }

  // 10. Model-view with the position scale and bias.
  shared.context->applyModelViewMatrix(m_scaleBias);
}

void createShaders(GL1_Context* context) {
  struct Template {
    int flags;
    GLenum source;
    GLenum destination;
  };
  // One row per name of GL1_SHADER_NAMES, in its order: unlit plain, textured and
  // blended; lit ("diff") plain, textured and blended; the six sprites; the debug lines.
  // "diff-tex-alpha" lacks FLAG_TEXTURE on purpose: it is lit and blended, untextured.
  static const Template kTemplates[] = {
      {0x1000, GL_ONE, GL_ZERO},
      {0x4000, GL_ONE, GL_ZERO},
      {0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {0x3000, GL_ONE, GL_ZERO},
      {0x6000, GL_ONE, GL_ZERO},
      {0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {0x1C000, GL_ONE, GL_ZERO},
      {0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      {0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {0x19000, GL_ONE, GL_ZERO},
      {0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {0x9000, GL_ONE, GL_ZERO},
  };
  // Keeps the template table and the name list the same length at compile time, so each new name
  // needs a new row.
  static_assert(std::size(kTemplates) == std::size(GL1_SHADER_NAMES), "one template per name");
  for (size_t i = 0; i < std::size(kTemplates); ++i) {
    const Template& t = kTemplates[i];
    // Flags decode by the enum: 0x1C000 is FLAG_NO_CULLING | FLAG_NO_DEPTH | FLAG_TEXTURE, and
    // 0xB000 is FLAG_NO_DEPTH | FLAG_LIGHTING | FLAG_COLOR_MATERIAL. Priority and sort stay at the
    // Shared defaults.
    GL1_Shader_Default* shader = new GL1_Shader_Default(context, GL1_SHADER_NAMES[i], t.flags);
    shader->setBlend(int(t.source), int(t.destination));
    // createShader later finds this template by name and hands out clones of it.
    context->addShaderTemplate(shader);
  }
}

}  // namespace gr
