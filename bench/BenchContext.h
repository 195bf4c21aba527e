#pragma once

// The recording graphics context of the tests for resource benchmarks: every image a
// resource file names is a 1024x1024 picture in memory, so the file need not exist and
// only the resource files themselves are measured.

#include "support/gr/RecordingContext.h"

class BenchContext : public vxtest::RecordingContext {
 public:
  BenchContext() : vxtest::RecordingContext(800, 600) {}
  gr::Image* createImage(const lang::String&) override {
    return vxtest::RecordingContext::createImage(1024, 1024, 0, gr::SurfaceFormat::A8R8G8B8,
                                                 nullptr);
  }
  using vxtest::RecordingContext::createImage;
};
