/*
 * Tests io::FileOutputStream. Opening replaces a file's contents, close may be called twice, and
 * the destructor closes too. Each failure throws a named exception whose message holds the path.
 */
#include "io/FileOutputStream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using io::FileOutputStream;

TEST(FileOutputStreamTest, CreatesAndReplacesFiles) {
  vxtest::TempFolder folder;
  const std::string path = folder / "out.bin";
  // Longer than what is written next, so the result shows the old contents were cut rather than
  // overwritten in place.
  vxtest::writeFile(path, "old contents that are longer");
  {
    FileOutputStream out(path.c_str());
    EXPECT_EQ(path, out.toString().c_str());
    out.write("new", 3);
    out.write("", 0);
    out.write("!", 1);
    // A second close does nothing and does not throw.
    out.close();
    out.close();
  }
  EXPECT_EQ("new!", vxtest::readFile(path));

  {
    FileOutputStream out(path.c_str());
    // With no close call, leaving the scope must still put the bytes on disk before readFile.
    out.write("destructor", 10);
  }
  EXPECT_EQ("destructor", vxtest::readFile(path));
}

TEST(FileOutputStreamTest, FailuresThrow) {
  vxtest::TempFolder folder;
  const std::string missing = folder / "no/such/dir/x.lua";
  const std::string big(100000, 'x');
  const vxtest::FailureCase cases[] = {
      {"folder does not exist", [&] { FileOutputStream out(missing.c_str()); },
       "FileNotFoundException", "Failed to open " + missing + " for writing"},
      // The device is always full: a write larger than the C library's buffer fails at
      // once, a small one when the stream is flushed on closing.
      {"short write",
       [&] {
         FileOutputStream out("/dev/full");
         out.write(big.data(), int(big.size()));
       },
       "IOException", "Failed to write 100000 bytes to /dev/full"},
      {"failed flush on close",
       [&] {
         FileOutputStream out("/dev/full");
         out.write("abc", 3);
         out.close();
       },
       "IOException", "Failed to close /dev/full with errno 28"},
      {"write after close",
       [&] {
         // A write after close throws an IOException with the count and the path.
         FileOutputStream out((folder / "closed.txt").c_str());
         out.close();
         out.write("x", 1);
       },
       "IOException", "Failed to write 1 bytes to " + (folder / "closed.txt")},
  };
  vxtest::expectFailures(cases);
}

}  // namespace
