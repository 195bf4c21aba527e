/*
 * Wraps an InetSocket, whose single send and recv calls may move fewer bytes than asked, in loops
 * that repeat them.
 */
#include "net/InetStream.h"

namespace net {

InetStream::InetStream(const lang::String& host, unsigned short port) {
  socket.connect(host, port);
}

int InetStream::send(const char* data, int size) {
  int result = 0;
  for (int done = 0; done < size; done += result) {
    result = socket.send(data + done, size - done);
    if (result <= 0) {
      break;
    }
  }
  return result;
}

int InetStream::recv(char* buffer, int size) {
  int total = 0;
  while (total < size) {
    const int received = socket.recv(buffer + total, size - total);
    // Zero means the peer closed; socket errors throw instead.
    if (received == 0) {
      break;
    }
    total += received;
  }
  return total;
}

}  // namespace net
