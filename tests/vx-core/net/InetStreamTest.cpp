/*
 * Tests net::InetStream and net::InetSocket over loopback against LocalServer. It covers sending a
 * request and receiving until close, a send failure reported as an exception once the peer is
 * gone, the message for a refused connection, and transfers attempted on a socket that was never
 * connected.
 */
#include "net/InetStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/Exception.h"
#include "net/InetSocket.h"
#include "support/Failures.h"
#include "vx-core/net/LocalServer.h"

namespace {

using net::InetSocket;
using net::InetStream;
using test::LocalServer;

using vxtest::messageOf;

TEST(InetStreamTest, SendsAllAndReceivesUntilClose) {
  LocalServer server("reply from server");
  // The reply is resized to the byte count of one recv call. A reply this short is expected to
  // arrive in that one call.
  std::string reply(64, '\0');
  {
    InetStream stream("127.0.0.1", static_cast<unsigned short>(server.port()));
    // The blank line at the end of the request stops the server's read loop, so the server then
    // sends its reply.
    const std::string request = "PING\r\n\r\n";
    EXPECT_EQ(stream.send(request.data(), static_cast<int>(request.size())), 8);
    reply.resize(static_cast<size_t>(stream.recv(&reply[0], 64)));
  }
  EXPECT_EQ(reply, "reply from server");
  EXPECT_EQ(server.request(), "PING\r\n\r\n");
}

TEST(InetStreamTest, SendingToAPeerThatIsGoneThrowsInsteadOfSignalling) {
  LocalServer server("", LocalServer::Mode::CloseAtOnce);
  InetStream stream("127.0.0.1", static_cast<unsigned short>(server.port()));
  // request() joins the server thread, so the accept and the close have both happened before
  // sending starts.
  server.request();  // the server has accepted and closed
  const std::vector<char> block(64 * 1024, 'x');
  std::string message;
  // The first sends may still land in the socket buffer; the peer's reset ends them.
  for (int i = 0; i < 1000 && message.empty(); ++i) {
    try {
      stream.send(block.data(), static_cast<int>(block.size()));
    } catch (const lang::Exception& e) {
      message = messageOf(e);
    }
  }
  // rfind with position 0 tests only for the prefix, since the error text after it varies.
  EXPECT_EQ(message.rfind("Send failed, error: ", 0), 0u) << message;
}

TEST(InetStreamTest, RefusedConnectionIsReported) {
  int port;
  {
    LocalServer server("", LocalServer::Mode::CloseAtOnce);
    port = server.port();
    // Connecting once lets the server's accept complete, so its destructor joins at once instead
    // of waiting out the poll timeout.
    InetStream stream("127.0.0.1", static_cast<unsigned short>(port));
  }  // nothing listens on the port any more
  try {
    InetStream stream("127.0.0.1", static_cast<unsigned short>(port));
    ADD_FAILURE() << "connected to a closed port";
  } catch (const lang::Exception& e) {
    EXPECT_EQ(messageOf(e), "Could not connect to host 127.0.0.1");
  }
}

TEST(InetStreamTest, UnconnectedSocketRefusesTransfers) {
  // A default-constructed socket has no connection, so both send and recv throw with their own
  // messages.
  InetSocket socket;
  char buffer[4] = {};
  try {
    socket.send(buffer, 4);
    ADD_FAILURE() << "sent on an unconnected socket";
  } catch (const lang::Exception& e) {
    EXPECT_EQ(messageOf(e), "Trying to send to unconnected socket");
  }
  try {
    socket.recv(buffer, 4);
    ADD_FAILURE() << "received on an unconnected socket";
  } catch (const lang::Exception& e) {
    EXPECT_EQ(messageOf(e), "Trying to recv from unconnected socket");
  }
}

}  // namespace
