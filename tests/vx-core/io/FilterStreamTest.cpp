/*
 * Tests io::FilterInputStream and io::FilterOutputStream wrapped around byte-array streams. The
 * filters forward each call and keep a count of bytes read or written.
 */
#include <gtest/gtest.h>

#include <string>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/FilterInputStream.h"
#include "io/FilterOutputStream.h"

namespace {

using io::InputStream;

TEST(FilterInputStreamTest, CountsFollowTheSourcePosition) {
  io::ByteArrayInputStream source(std::string(20, 'x').c_str(), 20);
  io::FilterInputStream filter(&source);
  char out[20];
  EXPECT_EQ(10, filter.read(out, 10));
  EXPECT_EQ(10, filter.bytesRead());
  EXPECT_TRUE(filter.seek(4, InputStream::SEEK_FROM_START));
  EXPECT_EQ(4, filter.bytesRead());
  EXPECT_TRUE(filter.seek(3, InputStream::SEEK_FROM_CURRENT));
  EXPECT_EQ(7, filter.bytesRead());
  // This seek moves the source to 18 but leaves the count at 7. The skip of 5 then yields the 2
  // bytes left, and the count becomes 9.
  EXPECT_TRUE(filter.seek(-2, InputStream::SEEK_FROM_END));
  EXPECT_EQ(7, filter.bytesRead());
  EXPECT_FALSE(filter.seek(100, InputStream::SeekMode(9)));
  EXPECT_EQ(7, filter.bytesRead());
  EXPECT_EQ(2, filter.skip(5));
  EXPECT_EQ(9, filter.bytesRead());
  EXPECT_EQ(source.available(), filter.available());
  EXPECT_STREQ("ByteArrayInputStream", filter.toString().c_str());
}

// The count is the sum of the lengths asked for, 3 plus 2.
TEST(FilterOutputStreamTest, ForwardsAndCountsWhatWasAskedFor) {
  io::ByteArrayOutputStream sink(16);
  io::FilterOutputStream filter(&sink);
  filter.write("abc", 3);
  filter.write("de", 2);
  EXPECT_EQ(5, filter.bytesWritten());
  EXPECT_EQ(5, sink.size());
  EXPECT_STREQ("ByteArrayOutputStream", filter.toString().c_str());
}

}  // namespace
