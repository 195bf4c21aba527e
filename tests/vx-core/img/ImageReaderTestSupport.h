#pragma once

// Shared pieces of the image reader tests: a fixture with a temporary folder for image
// files made by the tests, reading a whole file to A8R8G8B8, and checking how files a
// reader must refuse fail.

#include "img/ImageReader.h"
#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Throwable.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace imgtest {

using vxtest::ByteBuilder;
using vxtest::Bytes;
using vxtest::messageOf;

// The pattern with every "{0}" replaced by text.
inline std::string named(std::string pattern, const std::string& text) {
  for (size_t at = pattern.find("{0}"); at != std::string::npos;
       at = pattern.find("{0}", at + text.size())) {
    pattern.replace(at, 3, text);
  }
  return pattern;
}

// A file that a reader must refuse, and how it fails.
struct Refusal {
  const char* what;
  Bytes file;
  std::string message;     // {0} stands for the file's path
  bool corrupted = false;  // io::DataCorruptedException rather than a plain io::IOException
};

// A folder of its own for each test, removed with everything in it afterwards.
class ImageFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) {
    return folder.write(name, bytes);
  }

  // The path of a file to be written by other code (libpng).
  std::string pathOf(const std::string& name) { return folder / name; }

  struct Image {
    gr::SurfaceFormat format;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // A8R8G8B8, top row first
  };

  // Reads the first surface of a file as A8R8G8B8.
  static Image readArgb(const std::string& path, io::FileFormat kind) {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, kind);
    Image image;
    image.format = reader.format();
    image.width = reader.surfaceWidth();
    image.height = reader.surfaceHeight();
    image.argb.assign(size_t(image.width) * image.height, 0);
    reader.readSurface(image.argb.data(), image.width * 4, image.width, image.height,
                       gr::SurfaceFormat::A8R8G8B8, nullptr, gr::SurfaceFormat::UNKNOWN);
    return image;
  }

  // The message of the exception of type E that reading the file throws, or "".
  template <class E>
  static std::string failureOf(const std::string& path, io::FileFormat kind) {
    try {
      readArgb(path, kind);
    } catch (const E& e) {
      return messageOf(e);
    }
    return "";
  }

  // Writes each case's file as name and reads it as kind, which must fail as the case
  // says.
  void expectRefused(const std::string& name, io::FileFormat kind,
                     const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string path = write(name, c.file);
      std::string message;
      bool corrupted = false;
      try {
        readArgb(path, kind);
      } catch (const io::DataCorruptedException& e) {
        message = messageOf(e);
        corrupted = true;
      } catch (const io::IOException& e) {
        message = messageOf(e);
      }
      EXPECT_EQ(named(c.message, path), message);
      EXPECT_EQ(c.corrupted, corrupted);
    }
  }

  vxtest::TempFolder folder;
};

}  // namespace imgtest
