/*
 * A TempFolder owns a fresh directory for one test and removes it, with everything inside, when it
 * goes out of scope. Its operator/ builds the paths that the file helpers write and read. thrownBy
 * runs a callable and turns an escaping engine exception into its class name and formatted
 * message. expectFailures applies thrownBy to each row of a FailureCase table.
 */
#pragma once

// Shared by the io tests: a temporary folder removed with everything in it, file
// helpers, and the kind and message of a thrown engine exception.

#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "io/DataCorruptedException.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/FormatException.h"
#include "lang/OutOfMemoryException.h"

namespace iotest {

class TempFolder {
 public:
  // Uses TMPDIR when it is set and not empty, else /tmp. mkdtemp replaces the XXXXXX in the buffer
  // it is given, so pattern then holds the created name. On failure the test is marked failed but
  // the object is still built.
  TempFolder() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vx-io-XXXXXX";
    char* made = mkdtemp(&pattern[0]);
    if (!made) {
      ADD_FAILURE() << "mkdtemp failed";
    }
    root_ = pattern;
  }

  ~TempFolder() {
    // FTW_DEPTH visits a directory's contents before the directory, so each one is empty when
    // remove reaches it. FTW_PHYS removes symbolic links as links instead of walking into targets
    // that may lie outside the folder.
    nftw(
        root_.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }

  // Not copyable, so two objects never remove the same tree.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return root_; }
  std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::string root_;
};

inline void makeDirectory(const std::string& path) {
  // An ASSERT in a void helper returns only from the helper; the calling test records the failure
  // and goes on.
  ASSERT_EQ(0, mkdir(path.c_str(), 0755));
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file) << path;
  ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
}

inline std::string readFile(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    // A distinct marker, so a comparison tells a missing file apart from an empty one.
    return "<missing>";
  }
  char piece[4096];
  size_t n;
  while ((n = std::fread(piece, 1, sizeof(piece), file)) > 0) {
    bytes.append(piece, n);
  }
  std::fclose(file);
  return bytes;
}

inline bool exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// Bytes 0, 1, 2 ... wrapping at 256.
inline std::string countingBytes(int n) {
  std::string bytes(size_t(n), 0);
  for (int i = 0; i < n; ++i) {
    bytes[size_t(i)] = char(i & 0xFF);
  }
  return bytes;
}

inline std::string messageOf(const lang::Throwable& e) {
  return e.getMessage().format().c_str();
}

// What f throws: the most derived engine exception class and the rendered message, or
// "none" when it returns.
struct Thrown {
  std::string kind;
  std::string message;
};

template <class F>
Thrown thrownBy(F f) {
  // Handlers are tried in the order written, so a class must come before any class it derives from
  // to be reported by its own name. Exceptions outside lang::Exception are not caught here.
  try {
    f();
  } catch (const io::DataCorruptedException& e) {
    return {"DataCorruptedException", messageOf(e)};
  } catch (const io::FileNotFoundException& e) {
    return {"FileNotFoundException", messageOf(e)};
  } catch (const io::IOException& e) {
    return {"IOException", messageOf(e)};
  } catch (const lang::OutOfMemoryException& e) {
    return {"OutOfMemoryException", messageOf(e)};
  } catch (const lang::FormatException& e) {
    return {"FormatException", messageOf(e)};
  } catch (const lang::Exception& e) {
    return {"Exception", messageOf(e)};
  }
  return {"none", ""};
}

// One row of a table of failing calls: what runs, and the exception it must give.
struct FailureCase {
  const char* label;
  std::function<void()> run;
  const char* kind;
  std::string message;
};

// Takes the array by reference so that N is deduced from its length.
template <size_t N>
void expectFailures(const FailureCase (&cases)[N]) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Thrown thrown = thrownBy(c.run);
    EXPECT_EQ(c.kind, thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

}  // namespace iotest
