#pragma once

// A one-connection TCP server on 127.0.0.1 for the network tests. It listens on an
// ephemeral port, accepts one client, reads its request up to the blank line, answers
// with a canned response and closes. Every wait is bounded so that a faulty client
// cannot hang a test.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace test {

class LocalServer {
 public:
  enum class Mode {
    Respond,      // read the request, send the response, close
    CloseAtOnce,  // accept and close without reading
  };

  explicit LocalServer(std::string response, Mode mode = Mode::Respond)
      : response(std::move(response)), mode(mode) {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener, 1);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    portNumber = ntohs(address.sin_port);
    worker = std::thread([this] { serve(); });
  }

  ~LocalServer() { finish(); }

  int port() const { return portNumber; }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(portNumber) + path;
  }

  // Waits for the server to finish and returns the request it read.
  const std::string& request() {
    finish();
    return received;
  }

 private:
  static constexpr int TIMEOUT_MS = 5000;

  void finish() {
    if (worker.joinable()) {
      worker.join();
      close(listener);
    }
  }

  static bool waitReadable(int descriptor) {
    pollfd p{descriptor, POLLIN, 0};
    return poll(&p, 1, TIMEOUT_MS) == 1;
  }

  void serve() {
    if (!waitReadable(listener)) {
      return;
    }
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) {
      return;
    }
    if (mode == Mode::Respond) {
      char buffer[1024];
      while (received.find("\r\n\r\n") == std::string::npos && waitReadable(client)) {
        const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
          break;
        }
        received.append(buffer, static_cast<size_t>(n));
      }
      timeval timeout{TIMEOUT_MS / 1000, 0};
      setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
      for (size_t sent = 0; sent < response.size();) {
        const ssize_t n =
            send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
          break;
        }
        sent += static_cast<size_t>(n);
      }
    }
    close(client);
  }

  std::string response;
  Mode mode;
  int listener = -1;
  int portNumber = 0;
  std::string received;
  std::thread worker;
};

}  // namespace test
