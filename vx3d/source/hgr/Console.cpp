/*
 * Queues text as per-character cells and images as texture rectangles, then draws them as
 * screen-space quads through the console's shader. Text flows from printf, which formats into a
 * fixed buffer, to put, which decodes UTF-8 into cells and advances the cursor shared with later
 * printf calls. At draw time, drawText groups the cells by font page and writes two triangles per
 * cell. Images are drawn one at a time, each with its own texture. Every draw binds the page or
 * image texture as "BASEMAP" and renders through each shader pass.
 */
#include "hgr/Console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gr/Context.h"
#include "gr/Primitive.h"
#include "gr/ShaderPasses.h"
#include "lang/Character.h"
#include "lang/Exception.h"
#include "lang/UTFConverter.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// Colour channels on a 0..255 scale, for the 8-bit diffuse format below.
const math::float4 WHITE(255.f, 255.f, 255.f, 255.f);
// The depth and reciprocal w of the pre-transformed corners.
constexpr float DEPTH = 1e-4f;
constexpr float RHW = 1.f;

// Must match the three attributes writeQuad fills: transformed position, diffuse colour and one
// texture coordinate set.
gr::VertexFormat quadFormat() {
  gr::VertexFormat format;
  format.addTransformedPosition(gr::VertexFormat::V4_32);
  format.addDiffuse(gr::VertexFormat::V4_8);
  format.addTextureCoordinate(gr::VertexFormat::V2_32);
  return format;
}

// Writes two triangles from (x0, y0) to (x1, y1) with texture coordinates from (u0, v0)
// to (u1, v1) at vertex first.
void writeQuad(gr::Primitive* primitive, int first, float x0, float y0, float x1, float y1,
               float u0, float v0, float u1, float v1) {
  // Two triangles sharing the diagonal from (x1, y0) to (x0, y1). The caller must have room for
  // six vertices from first.
  const math::float4 positions[6] = {
      math::float4(x0, y0, DEPTH, RHW), math::float4(x1, y0, DEPTH, RHW),
      math::float4(x0, y1, DEPTH, RHW), math::float4(x1, y0, DEPTH, RHW),
      math::float4(x1, y1, DEPTH, RHW), math::float4(x0, y1, DEPTH, RHW),
  };
  const math::float4 uv[6] = {
      math::float4(u0, v0, 0, 0), math::float4(u1, v0, 0, 0), math::float4(u0, v1, 0, 0),
      math::float4(u1, v0, 0, 0), math::float4(u1, v1, 0, 0), math::float4(u0, v1, 0, 0),
  };
  const math::float4 colours[6] = {WHITE, WHITE, WHITE, WHITE, WHITE, WHITE};
  primitive->setVertexTransformedPositions(first, positions, 6);
  primitive->setVertexDiffuseColors(first, colours, 6);
  primitive->setVertexTextureCoordinates(first, 0, uv, 6);
}

// The byte length of the valid UTF-8 sequence at text, with its code point, or 0 when
// the byte there starts none (a stray continuation byte, a lead byte of more than four
// bytes, a sequence cut short or broken by a byte that does not continue it).
int decodeUTF8(const char* text, const char* end, int* code) {
  // Built once on the first call and reused afterwards.
  static const lang::UTFConverter utf8(lang::UTFConverter::UTF8);
  int used = 0;
  if (!utf8.decode(text, end, &used, code) || used < 1) {
    return 0;
  }
  // Whatever the converter accepted, each byte after the first must be a continuation byte, with
  // top bits 10 (byte & 0xC0 == 0x80); otherwise the lead byte counts as undecodable.
  for (int i = 1; i < used; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      return 0;
    }
  }
  return used;
}

gr::Shader* shaderOf(gr::Context* context, const lang::String& name) {
  if (!context) {
    // Runs in the constructor's initializer list, so a null context throws before the console
    // exists.
    lang::throwError(lang::Exception(lang::Format("Console \"{0}\" needs a context", name)));
  }
  return context->createShader(name, 0);
}

void requireTexture(const gr::Texture* texture) {
  if (!texture) {
    lang::throwError(lang::Exception(lang::Format("Console image without a texture")));
  }
}

}  // namespace

Console::Console(gr::Context* context, gr::Texture* font, int charWidth, int charHeight,
                 int charSpacing, const lang::String& shaderName)
    : m_shader(shaderOf(context, shaderName)),
      m_charWidth(charWidth),
      m_charHeight(charHeight),
      m_charSpacing(charSpacing),
      m_cursorX(0.f),
      m_cursorY(0.f) {
  setClassId(NODE_CONSOLE);
  // The font becomes page 0.
  m_pages.add(font);
}

// The page scratch list is not copied: drawText rebuilds it on each call.
Console::Console(const Console& other)
    : Visual(other),
      m_shader(other.m_shader),
      m_charWidth(other.m_charWidth),
      m_charHeight(other.m_charHeight),
      m_charSpacing(other.m_charSpacing),
      m_cursorX(other.m_cursorX),
      m_cursorY(other.m_cursorY),
      m_text(other.m_text),
      m_pages(other.m_pages),
      m_images(other.m_images) {}

Node* Console::clone() const {
  return new Console(*this);
}

void Console::clear() {
  m_text.clear();
  m_images.clear();
  m_cursorX = 0.f;
  m_cursorY = 0.f;
}

void Console::addPage(gr::Texture* texture, int index) {
  if (index < 0 || index > MAX_PAGE) {
    lang::throwError(lang::Exception(
        lang::Format("Console page {0} is outside 0..{1}", index, double(MAX_PAGE))));
  }
  // Asking for index 3 with one page grows the list to four, leaving pages 1 and 2 empty. pageOf
  // returns null for those, so their characters are skipped.
  if (m_pages.size() <= index) {
    m_pages.resize(index + 1, lang::Ptr<gr::Texture>());
  }
  m_pages[index] = texture;
}

void Console::printf(int x, int y, const char* format, ...) {
  char buffer[FORMAT_BUFFER_SIZE];
  va_list arguments;
  va_start(arguments, format);
  // Text longer than the buffer is cut at its end.
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  // The text goes through put, so it is decoded and laid out the same way as direct calls.
  put(float(x), float(y), buffer);
}

void Console::printf(const char* format, ...) {
  char buffer[FORMAT_BUFFER_SIZE];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  put(m_cursorX, m_cursorY, buffer);
}

void Console::put(float x, float y, const char* text) {
  // The cursor moves to the start point even for empty text.
  m_cursorX = x;
  m_cursorY = y;
  const float advance = float(m_charWidth + m_charSpacing);
  const char* end = text + std::strlen(text);
  while (text < end) {
    int code = 0;
    const int used = decodeUTF8(text, end, &code);
    // Every decode step adds a cell at the current cursor, with code 0 unless a visible character
    // fills it below. Code-0 cells are never drawn.
    m_text.add(TextChar{m_cursorX, m_cursorY, 0});
    if (used == 0) {
      ++text;
      continue;
    }
    text += used;
    if (lang::Character::isWhitespace(code)) {
      if (code == '\n') {
        m_cursorX = x;
        m_cursorY += float(m_charHeight);
      } else {
        m_cursorX += advance;
      }
    } else {
      m_text[m_text.size() - 1].code = code;
      m_cursorX += advance;
    }
  }
}

void Console::drawImage(int x, int y, gr::Texture* texture) {
  // Checked before texture's size is read.
  requireTexture(texture);
  stretchImage(x, y, texture->width(), texture->height(), texture);
}

void Console::drawImage(int x, int y, const gr::Rect& source, gr::Texture* texture) {
  stretchImage(x, y, source.width(), source.height(), source, texture);
}

void Console::stretchImage(int x, int y, int width, int height, const gr::Rect& source,
                           gr::Texture* texture) {
  requireTexture(texture);
  Image image;
  image.x = float(x);
  image.y = float(y);
  image.texture = texture;
  image.left = float(source.left());
  image.top = float(source.top());
  image.right = float(source.right());
  image.bottom = float(source.bottom());
  image.width = float(width);
  image.height = float(height);
  m_images.add(image);
}

void Console::stretchImage(int x, int y, int width, int height, gr::Texture* texture) {
  requireTexture(texture);
  // The source rectangle covers the whole texture.
  stretchImage(x, y, width, height, gr::Rect(0, 0, texture->width(), texture->height()), texture);
}

void Console::render(gr::Context* context, Camera*, int priority) {
  // The camera draws each distinct priority once, so the console draws once per frame.
  if (priority == m_shader->priority()) {
    render(context);
  }
}

void Console::render(gr::Context* context) {
  drawText(context);
  drawImages(context);
}

gr::Texture* Console::pageOf(int code) const {
  // Each page covers 256 codes, so 65 is on page 0 and 945 on page 3. An empty page slot yields
  // null.
  const int page = code >> 8;
  return page < m_pages.size() ? m_pages[page].ptr() : nullptr;
}

void Console::drawText(gr::Context* context) {
  if (m_text.size() == 0) {
    return;
  }
  // Distinct pages in order of first use, leaving out code-0 cells and missing pages. Returning
  // below when none is found avoids requesting a primitive.
  m_pagesUsed.clear();
  for (const TextChar& c : m_text) {
    if (c.code > 0 && pageOf(c.code) && m_pagesUsed.indexOf(c.code >> 8) < 0) {
      m_pagesUsed.add(c.code >> 8);
    }
  }
  if (m_pagesUsed.size() == 0) {
    return;
  }
  lang::Ptr<gr::Primitive> primitive =
      context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, quadFormat(), 6 * m_text.size(), 0);
  primitive->setShader(m_shader);
  for (int page : m_pagesUsed) {
    gr::Texture* texture = m_pages[page];
    const float textureWidth = float(texture->width());
    const float textureHeight = float(texture->height());
    const float cellWidth = float(m_charWidth) / textureWidth;
    const float cellHeight = float(m_charHeight) / textureHeight;
    int vertices = 0;
    {
      // The lock covers only the writes and is released before drawing.
      gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
      for (const TextChar& c : m_text) {
        if (c.code <= 0 || (c.code >> 8) != page) {
          continue;
        }
        // The low four bits pick the column and the next four the row, giving a 16 x 16 grid per
        // page. Code 0x41 is column 1, row 4; with charWidth 8 on a 128-texel texture, u = 0.0625,
        // which is also one cell's width.
        const float column = float(c.code & 15);
        const float row = float((c.code >> 4) & 15);
        const float x = c.x + 0.5f;
        const float y = c.y + 0.5f;
        const float u = column * float(m_charWidth) / textureWidth;
        const float v = row * float(m_charHeight) / textureHeight;
        writeQuad(primitive, vertices, x, y, x + float(m_charWidth), y + float(m_charHeight), u, v,
                  u + cellWidth, v + cellHeight);
        vertices += 6;
      }
      primitive->setVertexRangeBegin(0);
      primitive->setVertexRangeEnd(vertices);
    }
    if (vertices > 0) {
      draw(primitive, texture);
    }
  }
}

void Console::drawImages(gr::Context* context) {
  if (m_images.size() == 0) {
    return;
  }
  lang::Ptr<gr::Primitive> primitive =
      context->getDynamicPrimitive(gr::Primitive::PRIM_TRI, quadFormat(), 6 * m_images.size(), 0);
  primitive->setShader(m_shader);
  for (const Image& image : m_images) {
    const float textureWidth = float(image.texture->width());
    const float textureHeight = float(image.texture->height());
    {
      gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
      // Texel coordinates are divided by the texture size: source (0, 0, 64, 32) on a 128 x 64
      // texture gives u and v from 0 to 0.5.
      writeQuad(primitive, 0, image.x, image.y, image.x + image.width, image.y + image.height,
                image.left / textureWidth, image.top / textureHeight, image.right / textureWidth,
                image.bottom / textureHeight);
      primitive->setVertexRangeBegin(0);
      primitive->setVertexRangeEnd(6);
    }
    draw(primitive, image.texture);
  }
}

void Console::draw(gr::Primitive* primitive, gr::Texture* texture) {
  if (!texture) {
    return;
  }
  m_shader->setTexture("BASEMAP", texture);
  // The lambda renders the primitive for each pass of the shader.
  gr::drawPasses(m_shader, [primitive] { primitive->render(); });
}

void Console::getShaders(lang::Array<gr::Shader*>& shaders) {
  shaders.add(m_shader);
}

void Console::computeBound() {
  // An infinite bound is unbounded to the camera, so the console skips the frustum test.
  setBoundInfinity();
}

}  // namespace hgr
