#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace net {

// One blocking TCP connection to a named host, with ten-second send and receive
// time-outs once connected. Failures are lang::Exception.
class InetSocket : public lang::Object {
 public:
  InetSocket();
  ~InetSocket() override;

  InetSocket(const InetSocket&) = delete;
  InetSocket& operator=(const InetSocket&) = delete;

  // Resolves the host and connects to the first address that accepts.
  void connect(const lang::String& host, unsigned short port);
  // Sets the receive and then the send time-out.
  void setTimeout(int ms);
  // One send call; returns the byte count sent. Never raises SIGPIPE.
  int send(const char* data, int size);
  // One receive call; returns the byte count received, 0 when the peer has closed.
  int recv(char* buffer, int size);

 private:
  void close();

  int descriptor;
  bool connected;
};

}  // namespace net
