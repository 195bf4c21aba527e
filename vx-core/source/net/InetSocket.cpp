#include "net/InetSocket.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "lang/Exception.h"
#include "lang/Format.h"

namespace net {

using lang::Exception;
using lang::Format;

namespace {

// Frees a getaddrinfo list on every way out of connect.
struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first) {
      freeaddrinfo(first);
    }
  }
};

}  // namespace

InetSocket::InetSocket() : descriptor(socket(AF_INET, SOCK_STREAM, 0)), connected(false) {}

InetSocket::~InetSocket() {
  close();
}

void InetSocket::close() {
  if (descriptor >= 0) {
    ::close(descriptor);
    descriptor = -1;
  }
  connected = false;
}

void InetSocket::connect(const lang::String& host, unsigned short port) {
  char service[16];
  std::snprintf(service, sizeof(service), "%d", static_cast<int>(port));

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = 0;
  hints.ai_flags = AI_NUMERICSERV;
  AddressList addresses;
  if (getaddrinfo(host.c_str(), service, &hints, &addresses.first) != 0) {
    lang::throwError(Exception(Format("Failed to resolve address for {0}", host)));
  }

  close();
  // A socket whose connect failed is in an unspecified state, and the addresses may be of
  // different families: each attempt gets a fresh socket of the address's own kind.
  bool created = false;
  for (addrinfo* address = addresses.first; address; address = address->ai_next) {
    descriptor = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (descriptor < 0) {
      continue;
    }
    created = true;
    if (::connect(descriptor, address->ai_addr, address->ai_addrlen) == 0) {
      setTimeout(10000);
      connected = true;
      return;
    }
    close();
  }
  if (!created) {
    lang::throwError(Exception(Format("Failed to create sockey to {0}", host)));
  }
  lang::throwError(Exception(Format("Could not connect to host {0}", host)));
}

void InetSocket::setTimeout(int ms) {
  timeval timeout{};
  timeout.tv_sec = ms / 1000;
  timeout.tv_usec = (ms % 1000) * 1000;
  setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

int InetSocket::send(const char* data, int size) {
  if (!connected) {
    lang::throwError(Exception(Format("Trying to send to unconnected socket")));
  }
  ssize_t sent;
  do {
    // A peer that has gone must show up as an error here, not as a signal that ends
    // the process.
    sent = ::send(descriptor, data, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    lang::throwError(Exception(Format("Send failed, error: {0}", errno)));
  }
  return static_cast<int>(sent);
}

int InetSocket::recv(char* buffer, int size) {
  if (!connected) {
    lang::throwError(Exception(Format("Trying to recv from unconnected socket")));
  }
  ssize_t received;
  do {
    received = ::recv(descriptor, buffer, size, 0);
  } while (received < 0 && errno == EINTR);
  if (received < 0) {
    lang::throwError(Exception(Format("Receive failed, error: {0}", errno)));
  }
  return static_cast<int>(received);
}

}  // namespace net
