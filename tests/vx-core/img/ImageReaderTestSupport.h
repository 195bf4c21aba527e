#pragma once

// Shared pieces of the image reader tests: a temporary folder for image files made by
// the tests, a little-endian byte builder, reading a whole file to A8R8G8B8, and
// checking how files a reader must refuse fail.

#include "img/ImageReader.h"
#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace imgtest {

using Bytes = std::vector<uint8_t>;

// Appends little-endian numbers and raw bytes.
class ByteBuilder {
 public:
  ByteBuilder& u8(unsigned v) {
    bytes.push_back(uint8_t(v));
    return *this;
  }
  ByteBuilder& u16(unsigned v) { return u8(v).u8(v >> 8); }
  ByteBuilder& u32(unsigned v) { return u16(v).u16(v >> 16); }
  ByteBuilder& raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  ByteBuilder& zeros(int n) {
    bytes.insert(bytes.end(), size_t(n), 0);
    return *this;
  }
  size_t size() const { return bytes.size(); }

  Bytes bytes;
};

inline std::string messageOf(const lang::Throwable& e) {
  return e.getMessage().format().c_str();
}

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
  void SetUp() override {
    char pattern[] = "/tmp/vx-img-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }

  void TearDown() override {
    for (const std::string& path : written) {
      std::remove(path.c_str());
    }
    rmdir(folder.c_str());
  }

  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!bytes.empty()) {
      std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
    written.push_back(path);
    return path;
  }

  // The path of a file to be written by other code (libpng), removed afterwards.
  std::string pathOf(const std::string& name) {
    const std::string path = folder + "/" + name;
    written.push_back(path);
    return path;
  }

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

  std::string folder;
  std::vector<std::string> written;
};

}  // namespace imgtest
