#pragma once

// Drawing fixtures for the resource tests: a recording context whose images log every
// draw call they get, in logical pixels, with the 2D render state's pivot at the time,
// and whose textures have a size the test chooses. The resources under test only ever
// talk to gr::Image::draw, so these logs show their placement exactly; the batcher's
// own records (clip space) are checked by the end-to-end tests through real image files.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gr/Image.h"
#include "lang/Ptr.h"
#include "math/float2.h"
#include "support/gr/RecordingContext.h"

namespace gametest {

struct ImageDraw {
  const gr::Image* image;
  float x, y, width, height;
  // Texture coordinates for the uv form; the source rectangle for the other.
  bool withUV;
  math::float2 uv[4];
  int srcX, srcY, srcWidth, srcHeight;
  // The render state's pivot while the draw ran.
  math::float2 pivot;
};

typedef std::vector<ImageDraw> DrawLog;

// An image of width x height whose texture, when it has one, is textureWidth x
// textureHeight (0 for none).
class LoggedImage : public gr::Image {
 public:
  LoggedImage(gr::Context* context, DrawLog* log, int width, int height, int textureWidth,
              int textureHeight)
      : m_context(context), m_log(log), m_width(width), m_height(height) {
    if (textureWidth > 0) {
      m_texture =
          new vxtest::MemoryTexture(textureWidth, textureHeight, 0, gr::SurfaceFormat::A8R8G8B8);
    }
  }

  void draw(gr::Context*, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight,
            float width, float height) override {
    ImageDraw d = entry(x, y, width, height);
    d.srcX = srcX;
    d.srcY = srcY;
    d.srcWidth = srcWidth;
    d.srcHeight = srcHeight;
    m_log->push_back(d);
  }
  void draw(gr::Context*, float x, float y, float width, float height,
            const math::float2* uv) override {
    ImageDraw d = entry(x, y, width, height);
    d.withUV = true;
    for (int i = 0; i < 4; ++i) {
      d.uv[i] = uv[i];
    }
    m_log->push_back(d);
  }
  void blt(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
           const gr::SurfaceFormat&) override {}
  void clear() override {}
  int width() const override { return m_width; }
  int height() const override { return m_height; }
  gr::SurfaceFormat format() const override { return gr::SurfaceFormat::A8R8G8B8; }
  void getData(void** data, int* pitch) const override {
    *data = nullptr;
    *pitch = 0;
  }
  gr::Texture* getTexture() const override { return m_texture; }

 private:
  ImageDraw entry(float x, float y, float width, float height) const {
    ImageDraw d = {};
    d.image = this;
    d.x = x;
    d.y = y;
    d.width = width;
    d.height = height;
    d.pivot = m_context->getRenderState2D().pivot;
    return d;
  }

  gr::Context* m_context;
  DrawLog* m_log;
  lang::Ptr<vxtest::MemoryTexture> m_texture;
  int m_width;
  int m_height;
};

// Images from files are LoggedImages; the file need not exist. Their sizes come from
// setImageSize (64 x 64 with a 64 x 64 texture unless set).
class LoggingContext : public vxtest::RecordingContext {
 public:
  struct Size {
    int width, height, textureWidth, textureHeight;
  };

  LoggingContext() : vxtest::RecordingContext(800, 600) {}

  void setImageSize(const std::string& path, Size size) { m_sizes[path] = size; }

  gr::Image* createImage(const lang::String& filename) override {
    m_imageFiles.push_back(filename.c_str());
    const auto found = m_sizes.find(filename.c_str());
    const Size s = found != m_sizes.end() ? found->second : Size{64, 64, 64, 64};
    return new LoggedImage(this, &log, s.width, s.height, s.textureWidth, s.textureHeight);
  }
  using vxtest::RecordingContext::createImage;

  // Every file an image was asked for, in order.
  const std::vector<std::string>& imageFiles() const { return m_imageFiles; }

  DrawLog log;

 private:
  std::map<std::string, Size> m_sizes;
  std::vector<std::string> m_imageFiles;
};

}  // namespace gametest
