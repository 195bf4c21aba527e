// Bad input and lost data across the streams: each case gives a clear exception of the
// engine's own family instead of a crash, an overread or a silent loss.

#include <gtest/gtest.h>

#include <string>

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/DataOutputStream.h"
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/FileOutputStream.h"
#include "io/PathName.h"
#include "support/Failures.h"
#include "support/TempFolder.h"

namespace {

// Announces more bytes than it delivers.
class ShortSource : public io::InputStream {
 public:
  // read hands back nothing on every call while available() claims 100 bytes, so a reader that
  // trusts the announced count finds its source ends at once.
  int read(void*, int) override { return 0; }
  bool seek(int, SeekMode) override { return false; }
  int available() const override { return 100; }
  // The name the end-of-file message quotes ("short.bin").
  lang::String toString() const override { return "short.bin"; }
};

// Each case runs its callable and expects the named exception kind and exact message; one run
// checks them all.
TEST(BadInputTest, EachGivesItsException) {
  vxtest::TempFolder folder;
  const std::string data = folder / "data";
  vxtest::makeDirectory(data);
  // b0.bin is the 50-byte bundle the index cases measure against: offset 40 with size 11 reaches
  // byte 51, one past its end, and offset -5 starts before it.
  vxtest::writeFile(data + "/b0.bin", std::string(50, 'b'));
  const std::string index = data + "/index.idx";
  // Both per-user streams are rooted at the temporary folder so that relative names resolve inside
  // it.
  io::AppDataInputStream::setRootPath(folder.path().c_str());
  io::AppDataOutputStream::setRootPath(folder.path().c_str());

  // Each index case rewrites the same index file and parses it with a fresh bundle, so no case's
  // text carries into the next.
  const auto parseIndex = [&](const char* text) {
    vxtest::writeFile(index, text);
    io::FileBundle bundle;
    bundle.parseIndex(index.c_str(), data.c_str());
  };
  const vxtest::FailureCase cases[] = {
      {"memory stream from a short source",
       [] {
         ShortSource source;
         io::ByteArrayInputStream in(source);
       },
       "IOException", "Unexpected end of file in short.bin."},
      {"string too long to read back",
       [] {
         io::ByteArrayOutputStream sink(16);
         io::DataOutputStream out(&sink);
         out.writeUTF(std::string(40000, 'x').c_str());
       },
       "IOException", "Too long UTF-8 string to write to ByteArrayOutputStream"},
      {"short file write",
       [] {
         // /dev/full refuses writes with ENOSPC (errno 28), so a 65536-byte write fails at once.
         io::FileOutputStream out("/dev/full");
         out.write(std::string(65536, 'x').data(), 65536);
       },
       "IOException", "Failed to write 65536 bytes to /dev/full"},
      {"file data lost on closing",
       [] {
         io::FileOutputStream out("/dev/full");
         // This single byte raises nothing when written; the loss shows only when close reports
         // errno 28.
         out.write("x", 1);
         out.close();
       },
       "IOException", "Failed to close /dev/full with errno 28"},
      {"bundle member at a negative offset", [&] { parseIndex("b0.bin,a,-5,1\n"); },
       "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 1: " + data +
           "/a at offset -5 with size 1 lies outside " + data + "/b0.bin of 50 bytes"},
      {"bundle member past the bundle's end",
       [&] { parseIndex("b0.bin,a,0,50\nb0.bin,b,40,11\n"); }, "DataCorruptedException",
       "FileBundle corrupted: " + index + " line 2: " + data +
           "/b at offset 40 with size 11 lies outside " + data + "/b0.bin of 50 bytes"},
      {"bundle index cut short", [&] { parseIndex("b0.bin,a,0"); }, "DataCorruptedException",
       "FileBundle corrupted"},
      {"member name holding the separator",
       [&] {
         // A comma separates the fields of an index line, so a file named "x,y.txt" matched by
         // *.txt is refused rather than listed under a name that would split wrongly.
         vxtest::writeFile(data + "/x,y.txt", "x");
         lang::Array<lang::String> excludes;
         io::FileBundle::generateBundle((folder / "i.idx").c_str(), (folder / "p.bin").c_str(),
                                        (data + "/*.txt").c_str(), (data + "/").c_str(), excludes);
       },
       "IOException",
       "Cannot list \"x,y.txt\" in bundle index " + (folder / "i.idx") +
           ": a name must not be empty or hold a comma or a line break"},
      {"per-user name that is absolute", [] { io::AppDataOutputStream out("/etc/passwd"); },
       "IOException", "Invalid per-user file name \"/etc/passwd\""},
      {"per-user name climbing out", [] { io::AppDataInputStream in("saves/../../secret"); },
       "IOException", "Invalid per-user file name \"saves/../../secret\""},
      {"per-user stream without a root",
       [] {
         // With the output root cleared, the stream reports that no per-user folder is set instead
         // of opening a path.
         io::AppDataOutputStream::setRootPath("");
         io::AppDataOutputStream out("settings.lua");
       },
       "IOException", "Per-user folder not set, cannot open \"settings.lua\""},
      {"path name too long", [] { io::PathName p(lang::String(std::string(300, 'p').c_str())); },
       "IOException", "Too long path name: \"" + std::string(300, 'p') + "\""},
      {"missing data file", [&] { io::FileInputStream in((data + "/none.png").c_str()); },
       "IOException", "Failed to open " + data + "/none.png with errno 2"},
  };
  vxtest::expectFailures(cases);
  // The roots are process-wide, so they are cleared again after the cases for the tests that
  // follow.
  io::AppDataInputStream::setRootPath("");
  io::AppDataOutputStream::setRootPath("");
}

}  // namespace
