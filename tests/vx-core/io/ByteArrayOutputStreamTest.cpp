/*
 * Checks io::ByteArrayOutputStream in its two modes. In the first it grows an array it owns, which
 * reset empties for reuse. In the second it writes into a caller's array, which then keeps the
 * written bytes after the stream is destroyed.
 */
#include "io/ByteArrayOutputStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using io::ByteArrayOutputStream;

std::string contents(const lang::Array<unsigned char>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
}

TEST(ByteArrayOutputStreamTest, AppendsToItsOwnArray) {
  ByteArrayOutputStream out(100);
  EXPECT_EQ(0, out.size());
  out.write("abc", 3);
  out.write("", 0);
  out.write("de", 2);
  EXPECT_EQ(5, out.size());
  EXPECT_EQ("abcde", std::string(reinterpret_cast<const char*>(out.data()), 5));
  EXPECT_STREQ("ByteArrayOutputStream", out.toString().c_str());
  out.reset();
  EXPECT_EQ(0, out.size());
  out.write("z", 1);
  EXPECT_EQ(1, out.size());
}

TEST(ByteArrayOutputStreamTest, WritesIntoCallersArrayAndLeavesItAlive) {
  lang::Array<unsigned char> target;
  target.add('o');
  target.add('l');
  target.add('d');
  {
    ByteArrayOutputStream out(&target);
    // Construction empties the caller's array, so "old" is gone before anything is written.
    EXPECT_EQ(0, target.size());
    out.write("new", 3);
  }
  EXPECT_EQ("new", contents(target));
  target.add('!');
  EXPECT_EQ("new!", contents(target));
}

}  // namespace
