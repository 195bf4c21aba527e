#pragma once

// A visual that draws screen-space text and images on top of a scene. Text is laid out
// in fixed-size character cells taken from font page textures (page p holds the codes
// p * 256 .. p * 256 + 255 in a 16 x 16 grid of cells); images are stretched texture
// rectangles. Queued text and images stay until clear, and every render draws them all.
// Its bound is infinite, so the camera never culls it.

#include "gr/Rect.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace gr {
class Primitive;
}

namespace hgr {

class Console : public Visual {
 public:
  // One character cell: top-left corner in screen pixels and the Unicode code point (0
  // for white space and for bytes that do not decode).
  struct TextChar {
    float x;
    float y;
    int code;
  };

  // One image: top-left corner and drawn size in screen pixels, the source rectangle in
  // texels (left, top, right, bottom).
  struct Image {
    float x;
    float y;
    lang::Ptr<gr::Texture> texture;
    float left;
    float top;
    float right;
    float bottom;
    float width;
    float height;
  };

  // The longest formatted text of printf, in bytes; longer text is cut there.
  static constexpr int FORMAT_BUFFER_SIZE = 2000;
  // The last page index: the page of the highest Unicode code point, 0x10FFFF.
  static constexpr int MAX_PAGE = 0x10FFFF / 256;

  // The shader comes from the context (its exception passes on; a null context throws
  // lang::Exception); the font texture becomes page 0.
  Console(gr::Context* context, gr::Texture* font, int charWidth, int charHeight, int charSpacing,
          const lang::String& shaderName);
  // Shares the shader and the textures; copies metrics, cursor, text, pages and images.
  Console(const Console& other);

  Node* clone() const override;

  // Empties text and images and puts the cursor at (0, 0); the pages stay.
  void clear();
  // Stores the texture as page index (0..MAX_PAGE, else lang::Exception), growing the
  // page list with empty pages as needed.
  void addPage(gr::Texture* texture, int index);

  // Formats with the standard printf rules and puts the text at (x, y).
  void printf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
  // The same at the cursor.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Lays UTF-8 text out from (x, y): each decoded character takes a cell and moves the
  // cursor right by width + spacing; a line feed returns to x one line down. A byte that
  // does not start a valid sequence is kept as code 0 without moving the cursor.
  void put(float x, float y, const char* text);

  // Images; a null texture throws lang::Exception.
  void drawImage(int x, int y, gr::Texture* texture);
  void drawImage(int x, int y, const gr::Rect& source, gr::Texture* texture);
  void stretchImage(int x, int y, int width, int height, const gr::Rect& source,
                    gr::Texture* texture);
  void stretchImage(int x, int y, int width, int height, gr::Texture* texture);

  // Draws everything when the priority is the shader's.
  void render(gr::Context* context, Camera* camera, int priority) override;
  // Draws the text, page by page, then the images.
  void render(gr::Context* context);
  // Draws the primitive with the texture as "BASEMAP" through every pass; nothing
  // without a texture.
  void draw(gr::Primitive* primitive, gr::Texture* texture);
  void getShaders(lang::Array<gr::Shader*>& shaders) override;
  // Infinite: the console is never culled.
  void computeBound() override;

  int charWidth() const { return m_charWidth; }
  int charHeight() const { return m_charHeight; }
  int charSpacing() const { return m_charSpacing; }
  float cursorX() const { return m_cursorX; }
  float cursorY() const { return m_cursorY; }
  const lang::Array<TextChar>& text() const { return m_text; }
  const lang::Array<Image>& images() const { return m_images; }
  int pages() const { return m_pages.size(); }
  gr::Texture* getPage(int index) const { return m_pages[index]; }
  gr::Shader* shader() const { return m_shader; }

 private:
  // The page texture of a code, or null when the page is missing.
  gr::Texture* pageOf(int code) const;
  void drawText(gr::Context* context);
  void drawImages(gr::Context* context);

  lang::Ptr<gr::Shader> m_shader;
  int m_charWidth;
  int m_charHeight;
  int m_charSpacing;
  float m_cursorX;
  float m_cursorY;
  lang::Array<TextChar> m_text;
  lang::Array<lang::Ptr<gr::Texture> > m_pages;
  lang::Array<Image> m_images;
  // Scratch of render: the pages in the order of their first use.
  lang::Array<int> m_pagesUsed;
};

}  // namespace hgr
