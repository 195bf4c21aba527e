// net::HttpFileInputStream on arbitrary responses from a loopback peer. The first byte
// picks how the body is taken (odd: copied whole into an io::ByteArrayInputStream, as a
// loader does; even: read in small pieces); the rest is what the peer answers to the
// request. A malformed response must end in an engine exception; the body must never
// exceed a Content-Length, and no claimed length may be allocated ahead of its bytes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "io/ByteArrayInputStream.h"
#include "net/HttpFileInputStream.h"

namespace {

// Answers each connection with the current response: reads the request up to its blank
// line, sends the response, and resets the connection, so that neither side keeps a
// closed connection in TIME_WAIT and tens of thousands of runs do not use up the ports.
class Peer {
 public:
  Peer() {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, 4) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    m_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/fuzz/file.bin";
    std::thread([this] { serve(); }).detach();
  }

  const std::string& url() const { return m_url; }

  void setResponse(std::string response) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_response = std::move(response);
  }

 private:
  static bool readable(int descriptor) {
    pollfd p{descriptor, POLLIN, 0};
    return poll(&p, 1, 5000) == 1;
  }

  void serve() {
    for (;;) {
      const int client = accept(m_listener, nullptr, nullptr);
      if (client < 0) {
        continue;
      }
      std::string request;
      char piece[512];
      while (request.find("\r\n\r\n") == std::string::npos && readable(client)) {
        const ssize_t n = recv(client, piece, sizeof(piece), 0);
        if (n <= 0) {
          break;
        }
        request.append(piece, size_t(n));
      }
      std::string response;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        response = m_response;
      }
      for (size_t sent = 0; sent < response.size();) {
        const ssize_t n =
            send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
          break;
        }
        sent += size_t(n);
      }
      shutdown(client, SHUT_WR);
      const linger reset = {1, 0};
      setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
      close(client);
    }
  }

  int m_listener = -1;
  std::string m_url;
  std::mutex m_mutex;
  std::string m_response;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) {
    return 0;
  }
  static Peer* peer = new Peer();
  peer->setResponse(vxfuzz::text(data + 1, size - 1));
  vxfuzz::expectEngineErrorsOnly([&] {
    net::HttpFileInputStream stream(peer->url().c_str(), "vx-fuzz/1.0");
    const int announced = stream.available();
    if (announced < -1) {
      __builtin_trap();
    }
    int64_t body = 0;
    if (data[0] & 1) {
      io::ByteArrayInputStream copy(stream);
      body = copy.available();
    } else {
      char piece[7];
      for (int n; (n = stream.read(piece, sizeof(piece))) > 0;) {
        body += n;
      }
    }
    if (announced >= 0 && body > announced) {
      __builtin_trap();
    }
  });
  return 0;
}
