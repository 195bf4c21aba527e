/*
 * Checks io::DataOutputStream and io::DataInputStream as a pair over in-memory streams. Values are
 * written through a ByteArrayOutputStream and the bytes compared as hex, then fed through a
 * ByteArrayInputStream and read back by type. Multi-byte values are big-endian, and UTF strings
 * carry a two-byte length prefix. Every bad or short read is an IOException whose message names
 * the underlying stream, and one case reads a real file to see its path in that message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/DataInputStream.h"
#include "io/DataOutputStream.h"
#include "io/FileInputStream.h"
#include "support/ByteBuilder.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

using io::DataInputStream;
using io::DataOutputStream;

// Formats each byte as two uppercase hex digits separated by single spaces, e.g. "ab" becomes "61
// 62"; piece holds a space, two digits and the terminator, so four chars suffice.
std::string hex(const std::string& bytes) {
  std::string text;
  char piece[4];
  for (unsigned char c : bytes) {
    std::snprintf(piece, sizeof(piece), "%s%02X", text.empty() ? "" : " ", c);
    text += piece;
  }
  return text;
}

// The bytes that writing through a data stream produces.
std::string written(const std::function<void(DataOutputStream&)>& write) {
  lang::Array<unsigned char> bytes;
  io::ByteArrayOutputStream sink(&bytes);
  DataOutputStream out(&sink);
  write(out);
  // The stream's own count must match the bytes that reached the array, so every case also checks
  // bytesWritten.
  EXPECT_EQ(bytes.size(), out.bytesWritten());
  return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
}

TEST(DataOutputStreamTest, WritesBigEndianBytes) {
  // Each case names a write and the hex it must produce. Narrow writes keep only the low bits:
  // 65537 is 0x10001, so writeShort emits 00 01, and 511 is 0x1FF, so writeByte emits FF. writeUTF
  // prefixes the byte count, 2 for C3 A9, while writeChars writes the raw bytes with no length.
  const struct {
    const char* label;
    std::function<void(DataOutputStream&)> write;
    const char* bytes;
  } cases[] = {
      {"int 1", [](DataOutputStream& o) { o.writeInt(1); }, "00 00 00 01"},
      {"int -2", [](DataOutputStream& o) { o.writeInt(-2); }, "FF FF FF FE"},
      {"short 65537", [](DataOutputStream& o) { o.writeShort(65537); }, "00 01"},
      {"short -2", [](DataOutputStream& o) { o.writeShort(-2); }, "FF FE"},
      {"byte 511", [](DataOutputStream& o) { o.writeByte(511); }, "FF"},
      {"char", [](DataOutputStream& o) { o.writeChar('a'); }, "61"},
      {"booleans", [](DataOutputStream& o) { o.writeBoolean(true), o.writeBoolean(false); },
       "01 00"},
      {"float 1", [](DataOutputStream& o) { o.writeFloat(1.0f); }, "3F 80 00 00"},
      {"double 1", [](DataOutputStream& o) { o.writeDouble(1.0); }, "3F F0 00 00 00 00 00 00"},
      {"empty UTF", [](DataOutputStream& o) { o.writeUTF(""); }, "00 00"},
      {"UTF abc", [](DataOutputStream& o) { o.writeUTF("abc"); }, "00 03 61 62 63"},
      {"UTF e-acute", [](DataOutputStream& o) { o.writeUTF("\xC3\xA9"); }, "00 02 C3 A9"},
      {"chars", [](DataOutputStream& o) { o.writeChars("ab"); }, "61 62"},
  };
  for (const auto& c : cases) {
    // The label tags any failure so the case can be told apart inside the loop.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.bytes, hex(written(c.write)));
  }
}

TEST(DataOutputStreamTest, RefusesStringsThatCouldNotBeReadBack) {
  // 32767 is the largest length the prefix can hold, since readUTF rejects a prefix with its top
  // bit set, so this string round-trips in 2 + 32767 = 32769 bytes.
  const std::string longest(32767, 'x');
  const std::string bytes = written([&](DataOutputStream& o) { o.writeUTF(longest.c_str()); });
  ASSERT_EQ(32769u, bytes.size());
  io::ByteArrayInputStream source(bytes.data(), int(bytes.size()));
  EXPECT_EQ(longest, DataInputStream(&source).readUTF().c_str());

  // One byte more must be refused before anything is written, leaving the sink empty.
  const std::string tooLong(32768, 'x');
  lang::Array<unsigned char> sinkBytes;
  io::ByteArrayOutputStream sink(&sinkBytes);
  DataOutputStream out(&sink);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { out.writeUTF(tooLong.c_str()); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Too long UTF-8 string to write to ByteArrayOutputStream", thrown.message);
  EXPECT_EQ(0, sinkBytes.size());
}

TEST(DataInputStreamTest, ReadsValuesBack) {
  const std::string bytes = written([](DataOutputStream& o) {
    o.writeBoolean(true);
    o.writeByte(200);
    o.writeChar(char(-5));
    o.writeShort(-300);
    o.writeInt(-123456789);
    o.writeFloat(-2.5f);
    o.writeDouble(1e300);
    o.writeUTF("h\xC3\xA9llo");
    o.writeChars("raw");
  });
  io::ByteArrayInputStream source(bytes.data(), int(bytes.size()));
  DataInputStream in(&source);
  EXPECT_TRUE(in.readBoolean());
  // readByte gives the byte unsigned (200), while readChar sign-extends it, so char(-5) comes back
  // as -5.
  EXPECT_EQ(200, in.readByte());
  EXPECT_EQ(-5, in.readChar());
  EXPECT_EQ(-300, in.readShort());
  EXPECT_EQ(-123456789, in.readInt());
  EXPECT_EQ(-2.5f, in.readFloat());
  EXPECT_EQ(1e300, in.readDouble());
  EXPECT_STREQ("h\xC3\xA9llo", in.readUTF().c_str());
  EXPECT_STREQ("raw", in.readChars(3).c_str());
  // bytesRead counts every byte consumed, matching the total written, and the source is then
  // exhausted.
  EXPECT_EQ(int(bytes.size()), in.bytesRead());
  EXPECT_EQ(0, in.available());
}

TEST(DataInputStreamTest, InterpretsTheSameByteByType) {
  io::ByteArrayInputStream source("\xFF\xFF\xFF\xFF\xFE", 5);
  DataInputStream in(&source);
  // The same FF byte is 255 to readByte, -1 to readChar and true to readBoolean, and FF FE as a
  // short is -2.
  EXPECT_EQ(255, in.readByte());
  EXPECT_EQ(-1, in.readChar());
  EXPECT_TRUE(in.readBoolean());
  EXPECT_EQ(-2, in.readShort());
}

TEST(DataInputStreamTest, CountsBytesRead) {
  io::ByteArrayInputStream source("\0\1\0\0\0\2", 6);
  DataInputStream in(&source);
  in.readShort();
  in.readInt();
  // Two bytes for the short plus four for the int make 6.
  EXPECT_EQ(6, in.bytesRead());
}

TEST(DataInputStreamTest, ReadsUTFIntoCallerBuffers) {
  // Four UTF records hold "abc", "abcd", "hello" and an empty string: 5 + 6 + 7 + 2 = 20 bytes.
  io::ByteArrayInputStream source("\0\3abc\0\4abcd\0\5hello\0\0", 20);
  DataInputStream in(&source);
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // A four-byte buffer holds the three characters plus the terminator that readUTF writes.
  in.readUTF(buffer, 4);
  EXPECT_STREQ("abc", buffer);

  // "abcd" needs 5 bytes with its terminator, so the buffer read throws. The test then skips the 4
  // data bytes itself, which shows the length prefix was already consumed.
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { in.readUTF(buffer, 4); });
  EXPECT_EQ("IOException", thrown.kind);
  EXPECT_EQ("Too small buffer (4) for UTF-8 data in ByteArrayInputStream.", thrown.message);
  in.skip(4);

  lang::Array<char> target;
  // The array form sizes itself to the text plus a terminator, so "hello" gives 6 elements with a
  // zero last.
  in.readUTF(target);
  ASSERT_EQ(6, target.size());
  EXPECT_STREQ("hello", target.data());
  EXPECT_EQ(0, target[5]);
  EXPECT_STREQ("", in.readUTF().c_str());
  EXPECT_EQ(0, in.available());
}

TEST(DataInputStreamTest, ReadCharsKeepsEveryByte) {
  // readChars(300) must return the 300 bytes unchanged, whatever their values; zero and negative
  // counts give empty text.
  const std::string bytes = vxtest::countingBytes(300);
  io::ByteArrayInputStream source(bytes.data(), 300);
  DataInputStream in(&source);
  const lang::String text = in.readChars(300);
  EXPECT_EQ(bytes, std::string(text.c_str(), size_t(text.length())));
  EXPECT_EQ(0, in.readChars(0).length());
  EXPECT_EQ(0, in.readChars(-4).length());
}

TEST(DataInputStreamTest, BadDataThrows) {
  // A prefix with its top bit set (0x8000) is rejected as invalid by all three readUTF forms. Data
  // shorter than its length or type reports end of file, as does readFully with a negative count.
  const struct {
    const char* label;
    std::string bytes;
    std::function<void(DataInputStream&)> read;
    const char* message;
  } cases[] = {
      {"UTF length with top bit", std::string("\x80\0", 2),
       [](DataInputStream& in) { in.readUTF(); }, "Invalid UTF-8 data in ByteArrayInputStream."},
      {"UTF length with top bit, buffer", std::string("\x80\0", 2),
       [](DataInputStream& in) {
         char b[8];
         in.readUTF(b, 8);
       },
       "Invalid UTF-8 data in ByteArrayInputStream."},
      {"UTF length with top bit, array", std::string("\x80\0", 2),
       [](DataInputStream& in) {
         lang::Array<char> a;
         in.readUTF(a);
       },
       "Invalid UTF-8 data in ByteArrayInputStream."},
      {"UTF longer than the data", std::string("\0\5abc", 5),
       [](DataInputStream& in) { in.readUTF(); },
       "Unexpected end of file in ByteArrayInputStream."},
      {"int cut short", std::string("\0\0\1", 3), [](DataInputStream& in) { in.readInt(); },
       "Unexpected end of file in ByteArrayInputStream."},
      {"empty double", "", [](DataInputStream& in) { in.readDouble(); },
       "Unexpected end of file in ByteArrayInputStream."},
      {"chars cut short", "ab", [](DataInputStream& in) { in.readChars(3); },
       "Unexpected end of file in ByteArrayInputStream."},
      {"readFully with a negative count", "ab",
       [](DataInputStream& in) {
         char b[4];
         in.readFully(b, -1);
       },
       "Unexpected end of file in ByteArrayInputStream."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    io::ByteArrayInputStream source(c.bytes.data(), int(c.bytes.size()));
    DataInputStream in(&source);
    const vxtest::Thrown thrown = vxtest::thrownBy([&] { c.read(in); });
    EXPECT_EQ("IOException", thrown.kind);
    EXPECT_EQ(c.message, thrown.message);
  }
}

TEST(DataInputStreamTest, EndOfFileNamesTheFile) {
  vxtest::TempFolder folder;
  const std::string path = folder / "cut.bin";
  vxtest::writeFile(path, std::string("\0\0", 2));
  // Reading a real file puts its path in the message where the in-memory cases show
  // ByteArrayInputStream; two bytes are too few for an int.
  io::FileInputStream file(path.c_str());
  DataInputStream in(&file);
  const vxtest::Thrown thrown = vxtest::thrownBy([&] { in.readInt(); });
  EXPECT_EQ("Unexpected end of file in " + path + ".", thrown.message);
}

}  // namespace
