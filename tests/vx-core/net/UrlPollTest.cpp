/*
 * Checks net::pollUrl against a LocalServer that answers each request with one fixed raw reply.
 * The first test expects URL_POLL_ONE only when the body is exactly the single byte 1, and
 * URL_POLL_OTHER for every other well-formed reply. The second expects the caller's previous state
 * back when there is no reply, a malformed status line, no address or a bad port. Each case runs
 * from all three previous states, and the request the server captured is checked too.
 */
#include "net/UrlPoll.h"

#include <gtest/gtest.h>

#include <string>

#include "vx-core/net/LocalServer.h"

namespace {

using test::LocalServer;

// Only a whole body of "1" answers one; every other body answers other, whatever state
// the poll held before.
TEST(UrlPollTest, TheBodyOneAloneAnswersOne) {
  // label feeds the scoped trace; response is the whole raw reply, status line included, sent as
  // is.
  struct Case {
    const char* label;
    std::string response;
    int expected;
  } cases[] = {
      {"one by its length", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1", net::URL_POLL_ONE},
      {"one until the server closes", "HTTP/1.1 200 OK\r\n\r\n1", net::URL_POLL_ONE},
      {"zero", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n0", net::URL_POLL_OTHER},
      {"one and a line end", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n1\n",
       net::URL_POLL_OTHER},
      {"one after a space", "HTTP/1.1 200 OK\r\n\r\n 1", net::URL_POLL_OTHER},
      {"eleven", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n11", net::URL_POLL_OTHER},
      {"one and a zero byte", std::string("HTTP/1.1 200 OK\r\n\r\n1\0", 21), net::URL_POLL_OTHER},
      {"an empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", net::URL_POLL_OTHER},
      {"one and a long tail", "HTTP/1.1 200 OK\r\n\r\n1" + std::string(100000, 'x'),
       net::URL_POLL_OTHER},
  };
  for (const Case& c : cases) {
    // A fresh server per previous state, so each of the three polls sees the same reply and leaves
    // its own captured request.
    for (int previous : {net::URL_POLL_NONE, net::URL_POLL_ONE, net::URL_POLL_OTHER}) {
      SCOPED_TRACE(std::string(c.label) + ", previous " + std::to_string(previous));
      LocalServer server(c.response);
      EXPECT_EQ(c.expected, net::pollUrl(server.url("/flag").c_str(), previous));
      // find returning 0 means the captured request begins with this exact request line.
      EXPECT_EQ(0u, server.request().find("GET /flag HTTP/1.1\r\n"));
      EXPECT_EQ(std::string::npos, server.request().find("User-Agent")) << "no user agent";
    }
  }
}

// A poll that cannot read the address leaves the state as it was.
TEST(UrlPollTest, AFailedPollKeepsThePreviousState) {
  for (int previous : {net::URL_POLL_NONE, net::URL_POLL_ONE, net::URL_POLL_OTHER}) {
    SCOPED_TRACE(previous);
    {
      // CloseAtOnce with an empty reply gives the poll nothing at all to read.
      LocalServer closing("", LocalServer::Mode::CloseAtOnce);
      EXPECT_EQ(previous, net::pollUrl(closing.url("/flag").c_str(), previous)) << "no reply";
    }
    {
      LocalServer malformed("HTTP/1.1 OK\r\n\r\n1");
      EXPECT_EQ(previous, net::pollUrl(malformed.url("/flag").c_str(), previous))
          << "a malformed status line";
    }
    EXPECT_EQ(previous, net::pollUrl("", previous)) << "no address";
    EXPECT_EQ(previous, net::pollUrl("http://127.0.0.1:0/flag", previous)) << "a bad port";
  }
}

}  // namespace
