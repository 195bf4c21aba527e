/*
 * Tests exceptions thrown through lang::throwError: which base-class handlers catch which classes,
 * the lang::Format messages they carry, and the text built by internalError and
 * showExceptionDialog. It also tests Debug::stripSourceFilename. render formats the message of any
 * Throwable into a std::string for comparison.
 */
#include "lang/Exception.h"

#include <gtest/gtest.h>

#include <string>

#include "io/DataCorruptedException.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "lang/Debug.h"
#include "lang/FormatException.h"
#include "lang/OutOfMemoryException.h"
#include "lang/ThreadInterruptedException.h"
#include "lang/internalError.h"
#include "lang/throwError.h"
#include "surface/GraphicsException.h"

namespace {

std::string render(const lang::Throwable& e) {
  return e.getMessage().format().c_str();
}

TEST(ExceptionTest, HandlersOfABaseCatchEveryClassBelowIt) {
  try {
    lang::throwError(io::DataCorruptedException(lang::Format("bad {0}", "data")));
    FAIL();
  } catch (const lang::Exception& e) {
    EXPECT_EQ("bad data", render(e));
  }
  EXPECT_THROW(lang::throwError(io::FileNotFoundException(lang::Format("f"))), io::IOException);
  EXPECT_THROW(lang::throwError(gr::GraphicsException(lang::Format("g"))), lang::Exception);
  EXPECT_THROW(lang::throwError(lang::ThreadInterruptedException(lang::Format("t"))),
               lang::Throwable);
  // FormatException is not an IOException, so only the outer handler may catch it.
  bool caughtAsIO = false;
  try {
    try {
      lang::throwError(lang::FormatException(lang::Format("f")));
    } catch (const io::IOException&) {
      caughtAsIO = true;
    }
  } catch (const lang::FormatException&) {
  }
  EXPECT_FALSE(caughtAsIO);
}

TEST(ExceptionTest, CaughtMessageKeepsEveryArgument) {
  // Ten arguments, the most a Format keeps. {9,x} renders 255 as "ff".
  const lang::Format message("{0}{1}{2}{3}{4}{5}{6}{7}{8}{9,x}", "a", 1, "b", 2, "c", 3, "d", 4,
                             "e", 255);
  try {
    lang::throwError(io::IOException(message));
  } catch (const lang::Throwable& e) {
    EXPECT_EQ(10, e.getMessage().arguments());
    EXPECT_TRUE(message.format() == e.getMessage().format());
    EXPECT_EQ("a1b2c3d4eff", render(e));
  }
}

TEST(ExceptionTest, MalformedMessagePatternThrowsFormatException) {
  try {
    // Building the exception already throws on the bad pattern. The FormatException carries the
    // pattern and the position 5, where 'x' stands instead of a digit.
    lang::Exception e(lang::Format("bad {x}"));
    FAIL() << "no exception";
  } catch (const lang::FormatException& e) {
    EXPECT_EQ("Failed to format \"bad {x}\", digit expected at 5", render(e));
    EXPECT_EQ("bad {x}", std::string(e.getMessage().getArgument(0).stringValue().c_str()));
    EXPECT_EQ(5, e.getMessage().getArgument(1).doubleValue());
  }
}

TEST(ExceptionTest, OutOfMemoryHasAnEmptyMessage) {
  try {
    lang::throw_OutOfMemoryException();
  } catch (const lang::OutOfMemoryException& e) {
    EXPECT_EQ("", render(e));
    EXPECT_EQ(0, e.getMessage().arguments());
  }
}

TEST(ExceptionTest, InternalErrorNamesFileLineAndMessage) {
  try {
    lang::internalError("a.txt", 12, "oops");
  } catch (const lang::Exception& e) {
    // The file name and message are copied literally, so braces in them are never read as
    // placeholders.
    EXPECT_EQ("Internal error at a.txt(12): oops", render(e));
  }
  try {
    lang::internalError("dir/{0}.cpp", 3, "a {brace}");
  } catch (const lang::Exception& e) {
    EXPECT_EQ("Internal error at dir/{0}.cpp(3): a {brace}", render(e));
  }
}

TEST(ExceptionTest, ShowExceptionDialogPrintsToStandardOutput) {
  lang::Exception e(lang::Format("{0}", "x"));
  testing::internal::CaptureStdout();
  e.showExceptionDialog();
  EXPECT_EQ("EXCEPTION: x\n", testing::internal::GetCapturedStdout());
}

TEST(ExceptionTest, LongMessagesStayWhole) {
  const std::string text(400, 'm');
  lang::Exception e(lang::Format("{0}!", text.c_str()));
  EXPECT_EQ(text + "!", render(e));
}

TEST(DebugTest, StripSourceFilenameKeepsTheLastDirectory) {
  struct Case {
    const char* path;
    int offset;
  } cases[] = {{"a/b/c.txt", 2}, {"c.txt", 0}, {"/c.txt", 0}, {"b/c.txt", 0}, {"x//c", 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.path + c.offset, lang::Debug::stripSourceFilename(c.path)) << c.path;
  }
  // Only checked to run without failing.
  lang::Debug::printf("nothing %d %s\n", 1, "at all");
}

}  // namespace
