/*
 * Drives net::HttpFileInputStream against LocalServer, a loopback server that sends one canned
 * response and records the request it read. The tests cover the exact GET request sent, status and
 * header parsing, how Content-Length bounds and reports the body, and the exception messages for
 * malformed responses and URLs.
 */
#include "net/HttpFileInputStream.h"

#include <gtest/gtest.h>

#include <string>

#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "support/Failures.h"
#include "vx-core/net/LocalServer.h"

namespace {

using net::HttpFileInputStream;
using test::LocalServer;

using vxtest::messageOf;

// Everything the stream yields until it reports the end; a stream that never does fails
// the test once it has handed out more than any response here holds.
std::string readAll(HttpFileInputStream& stream) {
  // 1 MiB is far above any body served in these tests. Stopping there turns a stream that never
  // ends into a failure instead of a hang.
  const size_t limit = 1 << 20;
  std::string body;
  char buffer[7];  // small, so that reads end mid-body
  // The size check comes first, so at most limit plus one buffer is read. A return of 0 or less
  // ends the loop.
  for (int n; body.size() <= limit && (n = stream.read(buffer, sizeof(buffer))) > 0;) {
    body.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_LE(body.size(), limit) << "the stream never reported its end";
  return body;
}

TEST(HttpFileInputStreamTest, ReadsBodyOfContentLength) {
  LocalServer server(
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\n"
      "hello world");
  HttpFileInputStream stream(server.url("/files/a.txt?v=2").c_str(), "vx-test/1.0");
  EXPECT_EQ(stream.status(), 200);
  // available() counts the Content-Length bytes still unread: 11 at first, 6 after reading 5, and
  // 0 at the end.
  EXPECT_EQ(stream.available(), 11);
  char first[5];
  ASSERT_EQ(stream.read(first, 5), 5);
  EXPECT_EQ(std::string(first, 5), "hello");
  EXPECT_EQ(stream.available(), 6);
  EXPECT_EQ(readAll(stream), " world");
  EXPECT_EQ(stream.available(), 0);
  // Seeking is refused, and toString() is empty.
  EXPECT_FALSE(stream.seek(0, io::InputStream::SEEK_FROM_START));
  EXPECT_STREQ(stream.toString().c_str(), "");
}

TEST(HttpFileInputStreamTest, SendsGetRequestWithPortInHostLine) {
  LocalServer server("HTTP/1.1 200 OK\r\n\r\n");
  { HttpFileInputStream stream(server.url("/files/a.txt?v=2").c_str(), "vx-test/1.0"); }
  const std::string port = std::to_string(server.port());
  // The Host line carries the port, and the request ends with the blank line that stops the
  // server's reading.
  EXPECT_EQ(server.request(), "GET /files/a.txt?v=2 HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                  "\r\nAccept: */*\r\nUser-Agent: vx-test/1.0\r\n"
                                  "Connection: close\r\n\r\n");
}

TEST(HttpFileInputStreamTest, EmptyUserAgentIsLeftOutAndSchemeIsOptional) {
  LocalServer server("HTTP/1.1 200 OK\r\n\r\n");
  const std::string port = std::to_string(server.port());
  { HttpFileInputStream stream(("127.0.0.1:" + port + "/x").c_str(), ""); }
  EXPECT_EQ(server.request(), "GET /x HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                  "\r\nAccept: */*\r\nConnection: close\r\n\r\n");
}

TEST(HttpFileInputStreamTest, StatusLineWithoutReasonPhrase) {
  LocalServer server("HTTP/1.1 200\r\n\r\nbody until close");
  HttpFileInputStream stream(server.url("/").c_str(), "");
  EXPECT_EQ(stream.status(), 200);
  // Without Content-Length, available() reports -1 throughout and the body runs until the server
  // closes.
  EXPECT_EQ(stream.available(), -1);
  EXPECT_EQ(readAll(stream), "body until close");
  EXPECT_EQ(stream.available(), -1);
}

TEST(HttpFileInputStreamTest, HeaderNamesInAnyCase) {
  // The header name matches case-insensitively, whitespace around the value is ignored, and an
  // HTTP/1.0 status line is accepted.
  const char* responses[] = {
      "HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc",
      "HTTP/1.1 200 OK\r\nCONTENT-LENGTH:3\r\n\r\nabc",
      "HTTP/1.0 200 OK\r\nX: 1\r\nContent-length:  3 \r\n\r\nabc",
  };
  for (const char* response : responses) {
    LocalServer server(response);
    HttpFileInputStream stream(server.url("/f").c_str(), "");
    EXPECT_EQ(stream.available(), 3) << response;
    EXPECT_EQ(readAll(stream), "abc") << response;
  }
}

// A 404 is only recorded in status(). The empty body reads as end of stream.
TEST(HttpFileInputStreamTest, ErrorStatusIsRecordedNotThrown) {
  LocalServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
  HttpFileInputStream stream(server.url("/missing").c_str(), "");
  EXPECT_EQ(stream.status(), 404);
  EXPECT_EQ(stream.available(), 0);
  char c;
  EXPECT_EQ(stream.read(&c, 1), 0);
}

TEST(HttpFileInputStreamTest, BodyEndsAtContentLength) {
  // Bytes after the Content-Length are never returned.
  LocalServer server("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbodyEXTRA");
  HttpFileInputStream stream(server.url("/f").c_str(), "");
  EXPECT_EQ(readAll(stream), "body");
}

TEST(HttpFileInputStreamTest, ServerClosingEarlyInTheBodyEndsTheStream) {
  // The server closes after 5 of the 100 claimed bytes. read() returns what arrived and then 0; it
  // does not throw.
  LocalServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
  HttpFileInputStream stream(server.url("/f").c_str(), "");
  char buffer[100];
  EXPECT_EQ(stream.read(buffer, 100), 5);
  EXPECT_EQ(stream.read(buffer, 100), 0);
}

TEST(HttpFileInputStreamTest, BadResponsesAreIOExceptions) {
  // 70000 bytes in one header value push the header past the 65536-byte limit.
  const std::string longHeader = "HTTP/1.1 200 OK\r\nX: " + std::string(70000, 'a') + "\r\n\r\n";
  // The cases are: a header cut off by close; status lines that are not "HTTP/x digits" with
  // exactly three digits; Content-Length values that are non-numeric, negative, empty, two tokens,
  // 2^31 or larger, or repeated with different values; and an oversized header.
  const struct {
    std::string response;
    const char* message;
  } cases[] = {
      {"", "Connection closed before the end of the HTTP response header from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Le",
       "Connection closed before the end of the HTTP response header from {url}"},
      {"HTTP/1.1 200 OK\r\n",
       "Connection closed before the end of the HTTP response header from {url}"},
      {"garbage\r\n\r\n", "Malformed HTTP status line in response from {url}"},
      {"\r\n\r\n", "Malformed HTTP status line in response from {url}"},
      {"HTTP/1.1 2x0 OK\r\n\r\n", "Malformed HTTP status line in response from {url}"},
      {"HTTP/1.1 20\r\n\r\n", "Malformed HTTP status line in response from {url}"},
      {"HTTP/1.1 2000 OK\r\n\r\n", "Malformed HTTP status line in response from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n",
       "Malformed Content-Length in response from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n",
       "Malformed Content-Length in response from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\n",
       "Malformed Content-Length in response from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12 34\r\n\r\n",
       "Malformed Content-Length in response from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n",
       "Malformed Content-Length in response from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
       "Malformed Content-Length in response from {url}"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd",
       "Malformed Content-Length in response from {url}"},
      {longHeader, "HTTP response header from {url} is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    LocalServer server(c.response);
    const std::string url = server.url("/f");
    std::string expected = c.message;
    // The port is ephemeral, so the actual URL is substituted for {url}.
    expected.replace(expected.find("{url}"), 5, url);
    try {
      HttpFileInputStream stream(url.c_str(), "");
      ADD_FAILURE() << "no exception for " << c.response.substr(0, 60);
    } catch (const io::IOException& e) {
      EXPECT_EQ(messageOf(e), expected) << c.response.substr(0, 60);
    }
  }
}

// 2147483647 is the largest accepted value. Repeating an equal Content-Length is allowed, unlike
// two different ones.
TEST(HttpFileInputStreamTest, LargestContentLengthIsAccepted) {
  LocalServer server(
      "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\nContent-Length: 2147483647\r\n\r\nab");
  HttpFileInputStream stream(server.url("/f").c_str(), "");
  EXPECT_EQ(stream.available(), 2147483647);
  EXPECT_EQ(readAll(stream), "ab");
}

TEST(HttpFileInputStreamTest, MissingPathIsReportedAfterConnecting) {
  // The URL has no path after the port. The test expects a "Missing filename" exception, while the
  // server accepts the connection and closes it.
  LocalServer server("", LocalServer::Mode::CloseAtOnce);
  const std::string url = server.url("");
  try {
    HttpFileInputStream stream(url.c_str(), "");
    ADD_FAILURE() << "no exception";
  } catch (const lang::Exception& e) {
    EXPECT_EQ(messageOf(e), "Missing filename in url " + url);
  }
}

// Rejected inputs: a port of 0, a port above 65535, an empty port, a non-numeric port, and a space
// or CR LF in the URL or the user agent. The message for a bad user agent still names the url.
TEST(HttpFileInputStreamTest, BadUrlsAreRejectedBeforeConnecting) {
  const struct {
    const char* url;
    const char* userAgent;
    const char* message;
  } cases[] = {
      {"http://127.0.0.1:0/f", "", "Invalid port in url http://127.0.0.1:0/f"},
      {"http://127.0.0.1:65536/f", "", "Invalid port in url http://127.0.0.1:65536/f"},
      {"http://127.0.0.1:/f", "", "Invalid port in url http://127.0.0.1:/f"},
      {"http://127.0.0.1:80x/f", "", "Invalid port in url http://127.0.0.1:80x/f"},
      {"http://127.0.0.1:1/a b", "", "Invalid character in url http://127.0.0.1:1/a b"},
      {"http://127.0.0.1:1/a\r\nX: y", "", "Invalid character in url http://127.0.0.1:1/a\r\nX: y"},
      {"http://127.0.0.1:1/a", "agent\r\nX: y", "Invalid character in url http://127.0.0.1:1/a"},
  };
  for (const auto& c : cases) {
    try {
      HttpFileInputStream stream(c.url, c.userAgent);
      ADD_FAILURE() << "no exception for " << c.url;
    } catch (const lang::Exception& e) {
      EXPECT_EQ(messageOf(e), c.message);
    }
  }
}

// The server closes without answering, and the constructor throws.
TEST(HttpFileInputStreamTest, ServerGoneIsAnException) {
  LocalServer server("", LocalServer::Mode::CloseAtOnce);
  EXPECT_THROW(HttpFileInputStream(server.url("/f").c_str(), "agent"), lang::Exception);
}

// A short response that claims 2 GiB is read into memory as its bytes arrive, and ends
// in an exception when they stop, without a 2 GiB buffer made first.
TEST(HttpFileInputStreamTest, ClaimedLengthIsNotAllocatedWhenCopiedIntoMemory) {
  LocalServer server("HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nonly these bytes");
  HttpFileInputStream stream(server.url("/big").c_str(), "vx-test/1.0");
  EXPECT_EQ(stream.available(), 2147483647);
  try {
    io::ByteArrayInputStream copy(stream);
    FAIL() << "a short body was accepted";
  } catch (const io::IOException& e) {
    EXPECT_EQ(messageOf(e), "Unexpected end of file in .");
  }
}

}  // namespace
