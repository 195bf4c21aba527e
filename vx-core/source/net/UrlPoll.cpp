#include "net/UrlPoll.h"

#include "net/HttpFileInputStream.h"

namespace net {

int pollUrl(const lang::String& address, int previous) {
  try {
    HttpFileInputStream in(address, lang::String());
    // Two bytes tell "1" from every other body; the rest is not read, so a server that
    // never ends its reply cannot hold the poll.
    char body[2];
    int count = 0;
    for (int n; count < 2 && (n = in.read(body + count, 2 - count)) > 0;) {
      count += n;
    }
    return count == 1 && body[0] == '1' ? URL_POLL_ONE : URL_POLL_OTHER;
  } catch (...) {
    // Any failure keeps the previous state.
    return previous;
  }
}

}  // namespace net
