/*
 * Keeps an effect's techniques and every parameter value in plain lists, and turns values into
 * OpenGL uniforms only when a pass begins. Setters find or append a named slot, and the by-number
 * setters also cache that slot's index, so a list's order is fixed once a name is first set; for
 * textures that order is also the unit order. beginPass resolves each parameter's uniform location
 * once per program through bindingOf, whose Binding lists grow index for index with the parameter
 * lists. It then pushes every value through GL_Shader_Platform, which skips repeats. Callers run
 * begin, then beginPass and endPass for each pass.
 */
#include "gr/gl/GL_Shader.h"

#include <cstring>

#include "gr/gl/GL_Context.h"
#include "gr/gl/GL_EffectParser.h"
#include "gr/gl/GL_Pass.h"
#include "gr/gl/GL_Texture.h"
#include "lang/Format.h"
#include "lang/Integer.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace gr {

namespace {

// Maps a null name to the empty string, so strcmp in find never receives a null pointer.
const char* orEmpty(const char* name) {
  return name ? name : "";
}

}  // namespace

GL_Shader::GL_Shader(GL_Context* context, const lang::String& name, const lang::String& path,
                     int flags)
    : m_context(context),
      m_name(name),
      m_filePath(path),
      m_flags(flags),
      m_sort(SORT_NONE),
      m_priority(0),
      m_selected(0),
      m_currentPass(nullptr),
      m_enabled(false) {
  // Indices are reset before the effect is read because the parser is handed this object, and the
  // by-number slots treat -1 as not yet placed. m_enabled becomes true only after readEffect
  // returns; if it throws, the constructor throws with it.
  clearIndices();
  GL_EffectParser::readEffect(context, name, path, this);
  m_enabled = true;
}

// m_currentPass starts null because the copy is not inside a pass. m_bindings starts empty and is
// rebuilt per program by bindingOf on the copy's first beginPass.
GL_Shader::GL_Shader(const GL_Shader& other)
    : Shader(other),
      m_context(other.m_context),
      m_name(other.m_name),
      m_filePath(other.m_filePath),
      m_flags(other.m_flags),
      m_sort(other.m_sort),
      m_priority(other.m_priority),
      m_selected(other.m_selected),
      m_currentPass(nullptr),
      m_enabled(other.m_enabled),
      m_floats(other.m_floats),
      m_vectors(other.m_vectors),
      m_matrices(other.m_matrices),
      m_matrixArrays(other.m_matrixArrays),
      m_textures(other.m_textures) {
  // Raw copies of the index caches stay valid because the parameter lists above were copied in the
  // same order.
  std::memcpy(m_floatIndex, other.m_floatIndex, sizeof(m_floatIndex));
  std::memcpy(m_vectorIndex, other.m_vectorIndex, sizeof(m_vectorIndex));
  std::memcpy(m_matrixIndex, other.m_matrixIndex, sizeof(m_matrixIndex));
  // Each technique is copied into a new object, so the copy's technique list and selection are its
  // own.
  for (const lang::Ptr<GL_Technique>& technique : other.m_techniques) {
    m_techniques.add(lang::Ptr<GL_Technique>(new GL_Technique(*technique)));
  }
}

GL_Shader::~GL_Shader() {}

Shader* GL_Shader::clone() const {
  return new GL_Shader(*this);
}

// Techniques

void GL_Shader::setTechnique(const char* name) {
  // A null or empty name falls back to "Default". The first technique with a matching name wins,
  // so later techniques with the same name are never chosen.
  const char* wanted = name && *name ? name : "Default";
  for (int i = 0; i < m_techniques.size(); ++i) {
    if (m_techniques[i]->name() == wanted) {
      m_selected = i;
      m_enabled = true;
      return;
    }
  }
  // With no match, selected() returns null and begin returns 0 passes. Until a known name is set,
  // beginPass throws.
  m_selected = -1;
  m_enabled = false;
}

bool GL_Shader::hasTechnique(const char* name) {
  if (!name || !*name) {
    return false;
  }
  for (const lang::Ptr<GL_Technique>& technique : m_techniques) {
    if (technique->name() == name) {
      return true;
    }
  }
  return false;
}

GL_Technique* GL_Shader::selected() const {
  // The bounds check covers -1 from setTechnique, and also an index left behind after reset or
  // reload changed the list.
  if (m_selected < 0 || m_selected >= m_techniques.size()) {
    return nullptr;
  }
  return m_techniques[m_selected];
}

void GL_Shader::addTechnique(GL_Technique* technique) {
  m_techniques.add(lang::Ptr<GL_Technique>(technique));
}

void GL_Shader::clearIndices() {
  for (int i = 0; i < PARAM_COUNT; ++i) {
    m_floatIndex[i] = -1;
    m_vectorIndex[i] = -1;
    m_matrixIndex[i] = -1;
  }
}

// m_selected returns to 0, so the first technique added next is the one selected; until then
// selected() returns null.
void GL_Shader::reset() {
  m_enabled = false;
  m_bindings.clear();
  m_techniques.clear();
  m_selected = 0;
}

// Bindings go with the techniques because each holds a reference to an old pass's program and its
// locations; kept, they would keep those programs alive and never match the new ones. m_selected
// is kept, so after a reload with fewer techniques selected() can return null.
void GL_Shader::reload(GL_Context* context) {
  m_context = context;
  m_bindings.clear();
  m_techniques.clear();
  GL_EffectParser::readEffect(context, m_name, m_filePath, this);
  m_enabled = true;
}

void GL_Shader::addProperty(const lang::String& key, const lang::String& value) {
  const lang::String lowerKey = key.toLowerCase();
  // Only the low 8 bits survive, read as a signed byte: a priority of 200 is stored as -56, and
  // 300 as 44.
  if (lowerKey == "priority") {
    // Kept as a signed 8-bit number: larger values keep their low 8 bits.
    m_priority = int8_t(uint8_t(unsigned(lang::Integer::parse(value.c_str())) & 0xFFu));
    return;
  }
  if (lowerKey == "sort") {
    // The position in this table is cast straight to SortType, so the table's order has to follow
    // the enum's. Values are compared in lower case.
    static const char* const modes[] = {"none", "backtofront", "fronttoback", "insideout",
                                        "outsidein"};
    const lang::String lowerValue = value.toLowerCase();
    for (int i = 0; i < 5; ++i) {
      if (lowerValue == modes[i]) {
        m_sort = SortType(i);
        return;
      }
    }
    lang::throwError(GraphicsException(lang::Format("Unknown sort mode {0}", value)));
  }
  // Any key other than the two above ends here.
  lang::throwError(GraphicsException(lang::Format("Unknown property for shader: {0}", key)));
}

// Parameters

template <class V>
GL_Shader::Param<V>* GL_Shader::find(lang::Array<Param<V> >& params, const char* name) {
  // A linear search with an exact, case-sensitive comparison.
  for (Param<V>& param : params) {
    if (std::strcmp(param.name.c_str(), name) == 0) {
      return &param;
    }
  }
  return nullptr;
}

template <class V>
V& GL_Shader::slot(lang::Array<Param<V> >& params, const char* name) {
  if (Param<V>* param = find(params, name)) {
    return param->value;
  }
  // A missing name is appended at the end, so the list grows but never reorders. The reference is
  // taken after the add, since the add may move earlier elements.
  Param<V> added;
  added.name = lang::String(name);
  params.add(added);
  return params[params.size() - 1].value;
}

template <class V>
V& GL_Shader::slot(lang::Array<Param<V> >& params, int* indices, ParamType param) {
  // Parameter numbers outside the cached range go through the uncached by-name path.
  if (param < 0 || param >= PARAM_COUNT) {
    return slot(params, toString(param));
  }
  int& index = indices[param];
  // On first use the slot is found or appended by name, and its position is remembered. For
  // example, with two floats stored, a new parameter lands at index 2 and indices[param] becomes
  // 2. A name already set through the by-name setter is found instead, so both setter forms share
  // one slot.
  if (index < 0) {
    slot(params, toString(param));
    index = int(find(params, toString(param)) - params.data());
  }
  return params[index].value;
}

void GL_Shader::setTexture(ParamType param, BaseTexture* texture) {
  setTexture(toString(param), texture);
}

void GL_Shader::setTexture(const char* name, BaseTexture* texture) {
  name = orEmpty(name);
  // Only a new name counts against MAX_TEXTURES; replacing the texture of a name already set is
  // always allowed.
  if (!find(m_textures, name) && m_textures.size() >= MAX_TEXTURES) {
    lang::throwError(GraphicsException(
        lang::Format("Shader {0} cannot bind texture {1}: a shader binds at most {2} textures",
                     m_name, name, MAX_TEXTURES)));
  }
  slot(m_textures, name) = texture;
}

void GL_Shader::setMatrix(ParamType param, const math::float4x4& value) {
  slot(m_matrices, m_matrixIndex, param) = value;
  // With sorting on, the world matrix is also copied to the context for sorting.
  if (param == WORLDTM && m_sort != SORT_NONE) {
    m_context->sortWorldTransform() = value;
  }
}

void GL_Shader::setMatrix(const char* name, const math::float4x4& value) {
  slot(m_matrices, orEmpty(name)) = value;
}

void GL_Shader::setMatrixArray(ParamType param, math::float4x4** matrices, int count) {
  setMatrixArray(toString(param), matrices, count);
  // Bone matrices are copied for sorting in every sort mode except none and inside-out.
  if (param == BONEWORLDTM && m_sort != SORT_NONE && m_sort != SORT_INSIDEOUT) {
    lang::Array<math::float4x4>& bones = m_context->sortBoneMatrices();
    bones.resize(count, math::float4x4(1.0f));
    for (int i = 0; i < count; ++i) {
      bones[i] = *matrices[i];
    }
  }
}

void GL_Shader::setMatrixArray(const char* name, math::float4x4** matrices, int count) {
  // A negative count stores an empty array. Otherwise matrices must hold count valid pointers.
  if (count < 0) {
    count = 0;
  }
  lang::Array<math::float4x4>& stored = slot(m_matrixArrays, orEmpty(name));
  stored.resize(count, math::float4x4(1.0f));
  for (int i = 0; i < count; ++i) {
    stored[i] = *matrices[i];
  }
}

void GL_Shader::setVector(ParamType param, const math::float4& value) {
  slot(m_vectors, m_vectorIndex, param) = value;
  if (param == CAMERAP && m_sort != SORT_NONE) {
    m_context->sortCameraPosition() = value;
  }
}

void GL_Shader::setVector(const char* name, const math::float4& value) {
  slot(m_vectors, orEmpty(name)) = value;
}

void GL_Shader::setFloat(ParamType param, float value) {
  slot(m_floats, m_floatIndex, param) = value;
}

void GL_Shader::setFloat(const char* name, float value) {
  slot(m_floats, orEmpty(name)) = value;
}

BaseTexture* GL_Shader::getTexture(const char* name) {
  const Param<lang::Ptr<BaseTexture> >* param = find(m_textures, orEmpty(name));
  return param ? param->value.ptr() : nullptr;
}

math::float4x4 GL_Shader::getMatrix(const char* name) {
  const Param<math::float4x4>* param = find(m_matrices, orEmpty(name));
  // A missing matrix reads as all zeros, not as identity.
  return param ? param->value : math::float4x4(0.0f);
}

math::float4 GL_Shader::getVector(const char* name) {
  const Param<math::float4>* param = find(m_vectors, orEmpty(name));
  return param ? param->value : math::float4(0, 0, 0, 0);
}

float GL_Shader::getFloat(const char* name) {
  const Param<float>* param = find(m_floats, orEmpty(name));
  return param ? param->value : 0.0f;
}

// Drawing

int GL_Shader::begin() {
  if (!m_enabled) {
    return 0;
  }
  // Queued 2D draws are flushed before any pass of this shader binds its program and uniforms.
  m_context->getBatcher()->flush();
  const GL_Technique* technique = selected();
  return technique ? technique->passes().size() : 0;
}

void GL_Shader::beginPass(int pass) {
  GL_Technique* technique = selected();
  if (!technique || pass < 0 || pass >= technique->passes().size()) {
    lang::throwError(
        GraphicsException(lang::Format("Shader {0} has no pass {1}", m_name, double(pass))));
  }
  // The pass is recorded before it begins, so endPass can still end it if a later upload throws.
  m_currentPass = technique->passes()[pass];
  m_currentPass->begin();
  GL_Shader_Platform* program = m_currentPass->program();
  // This resolves locations for any parameters added since the program was last used, so each loop
  // below can index the binding list and the parameter list with the same i. Every value is sent
  // on each pass, and the program drops the unchanged ones.
  Binding& binding = bindingOf(program);
  for (int i = 0; i < m_floats.size(); ++i) {
    program->setFloat(binding.floats[i], m_floats[i].value);
  }
  for (int i = 0; i < m_vectors.size(); ++i) {
    program->setVector(binding.vectors[i], m_vectors[i].value);
  }
  for (int i = 0; i < m_matrices.size(); ++i) {
    program->setMatrix(binding.matrices[i], m_matrices[i].value);
  }
  for (int unit = 0; unit < m_textures.size(); ++unit) {
    // Textures of another back end bind nothing.
    GL_Texture* texture = dynamic_cast<GL_Texture*>(m_textures[unit].value.ptr());
    // A null from the cast still claims its unit, and the program binds texture name 0 there.
    program->setTexture(binding.textures[unit], texture, unit);
  }
  for (int i = 0; i < m_matrixArrays.size(); ++i) {
    const lang::Array<math::float4x4>& matrices = m_matrixArrays[i].value;
    program->setMatrixArray(binding.matrixArrays[i], matrices.data(), matrices.size());
  }
}

template <class V>
void GL_Shader::resolve(lang::Array<int>& locations, const lang::Array<Param<V> >& params,
                        const GL_Shader_Platform* program) {
  // Only the new tail is resolved: a binding holding 3 float locations against 5 floats looks up
  // entries 3 and 4.
  for (int i = locations.size(); i < params.size(); ++i) {
    locations.add(program->getUniformLocation(params[i].name.c_str()));
  }
}

GL_Shader::Binding& GL_Shader::bindingOf(GL_Shader_Platform* program) {
  Binding* binding = nullptr;
  // A linear search by program pointer.
  for (Binding& known : m_bindings) {
    if (known.program == program) {
      binding = &known;
      break;
    }
  }
  // A program seen for the first time gets an empty Binding, which the resolve calls below fill in
  // completely. The returned reference stays good only until another program is added.
  if (!binding) {
    Binding added;
    added.program = program;
    m_bindings.add(added);
    binding = &m_bindings[m_bindings.size() - 1];
  }
  resolve(binding->floats, m_floats, program);
  resolve(binding->vectors, m_vectors, program);
  resolve(binding->matrices, m_matrices, program);
  resolve(binding->textures, m_textures, program);
  resolve(binding->matrixArrays, m_matrixArrays, program);
  return *binding;
}

void GL_Shader::endPass() {
  // The pass is detached before end runs, so a throwing end leaves no current pass, and a second
  // endPass does nothing.
  GL_Pass* pass = m_currentPass;
  m_currentPass = nullptr;
  if (!pass) {
    return;
  }
  try {
    pass->end();
  } catch (const GraphicsException& e) {
    lang::throwError(GraphicsException(lang::Format(
        "Rendering material \"{0}\" failed!\nReason: {1}\n", m_name, e.getMessage().format())));
  }
}

}  // namespace gr
