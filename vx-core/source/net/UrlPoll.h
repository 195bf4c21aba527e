#pragma once

// One poll of an address whose reply is a flag: an HTTP GET whose whole body "1" means
// yes. The game object keeps the poll's address and state and polls through this; nothing
// starts a poll on this platform.

#include "lang/String.h"

namespace net {

// The states a poll leaves: none yet, the reply "1", any other reply.
enum UrlPollState { URL_POLL_NONE = 0, URL_POLL_ONE = 1, URL_POLL_OTHER = 2 };

// Fetches the address (no user agent) and returns URL_POLL_ONE when the reply's body is
// exactly "1", URL_POLL_OTHER for any other body. When the address cannot be read (no
// connection, a malformed address or reply) it returns previous: a failed poll changes
// nothing.
int pollUrl(const lang::String& address, int previous);

}  // namespace net
