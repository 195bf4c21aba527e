#pragma once

#include "lang/Object.h"
#include "lang/String.h"
#include "net/InetSocket.h"

namespace net {

// A connected socket with send and receive calls that carry on over partial transfers.
class InetStream : public lang::Object {
 public:
  // Connects at once; throws lang::Exception when that fails.
  InetStream(const lang::String& host, unsigned short port);

  // Sends until all bytes are gone or a send returns 0 or less; returns the last result.
  int send(const char* data, int size);
  // Receives until size bytes have arrived or the peer closed; returns the total.
  int recv(char* buffer, int size);

 private:
  InetSocket socket;
};

}  // namespace net
