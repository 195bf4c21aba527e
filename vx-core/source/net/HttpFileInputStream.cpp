#include "net/HttpFileInputStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "io/IOException.h"
#include "lang/Array.h"
#include "lang/Exception.h"
#include "lang/Format.h"

namespace net {

using lang::Exception;
using lang::Format;
using lang::String;

namespace {

// Far beyond any real response header; a server that never ends its header cannot make
// the stream grow without bound.
const int MAX_HEADER_SIZE = 64 * 1024;

const unsigned short DEFAULT_PORT = 80;

// Parts of "scheme://host[:port]/path".
struct Url {
  String host;
  String port;  // as written, empty when none
  unsigned short portNumber = DEFAULT_PORT;
  String path;  // empty when the url has none
};

// Control bytes or spaces in a url, or control bytes in the user agent, would let the
// caller's text add lines of its own to the request.
bool isRequestSafe(const String& text, bool allowSpace) {
  for (int i = 0; i < text.length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text.charAt(i));
    if (c < 0x20 || c == 0x7f || (c == ' ' && !allowSpace)) {
      return false;
    }
  }
  return true;
}

Url parseUrl(const String& url) {
  const char* text = url.c_str();
  const int length = url.length();
  const char* scheme = std::strstr(text, "://");
  const int hostStart = scheme ? static_cast<int>(scheme - text) + 3 : 0;
  int hostEnd = hostStart;
  while (hostEnd < length && text[hostEnd] != ':' && text[hostEnd] != '/') {
    ++hostEnd;
  }
  Url parts;
  parts.host.assign(text + hostStart, hostEnd - hostStart);

  int pathStart = hostEnd;
  if (hostEnd < length && text[hostEnd] == ':') {
    int portEnd = hostEnd + 1;
    long port = 0;
    for (; portEnd < length && text[portEnd] >= '0' && text[portEnd] <= '9'; ++portEnd) {
      port = std::min(port * 10 + (text[portEnd] - '0'), 65536L);
    }
    if (portEnd == hostEnd + 1 || (portEnd < length && text[portEnd] != '/') || port == 0 ||
        port > 65535) {
      lang::throwError(Exception(Format("Invalid port in url {0}", url)));
    }
    parts.port.assign(text + hostEnd + 1, portEnd - hostEnd - 1);
    parts.portNumber = static_cast<unsigned short>(port);
    pathStart = portEnd;
  }
  if (pathStart < length) {
    parts.path.assign(text + pathStart, length - pathStart);
  }
  return parts;
}

bool endsHeader(const lang::Array<char>& header) {
  const int n = header.size();
  return n >= 4 && header[n - 4] == '\r' && header[n - 3] == '\n' && header[n - 2] == '\r' &&
         header[n - 1] == '\n';
}

// Index of the CR LF that ends the line starting at from; the header's own last line
// ends at length - 2, so there always is one.
int findLineEnd(const char* text, int from, int length) {
  int i = from;
  while (i + 1 < length && !(text[i] == '\r' && text[i + 1] == '\n')) {
    ++i;
  }
  return i;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "HTTP/x.y SSS[ reason]": the three-digit status, or -1 when the line has another form.
int parseStatusLine(const char* line, int length) {
  const int versionLength = 5;
  if (length < versionLength || std::memcmp(line, "HTTP/", versionLength) != 0) {
    return -1;
  }
  const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
  if (!space) {
    return -1;
  }
  const char* code = space + 1;
  const int rest = length - static_cast<int>(code - line);
  if (rest < 3 || !isDigit(code[0]) || !isDigit(code[1]) || !isDigit(code[2]) ||
      (rest > 3 && code[3] != ' ')) {
    return -1;
  }
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The value of a Content-Length line: digits between optional blanks, within the int
// range a stream can report; -1 when it has another form.
int parseContentLength(const char* value, int length) {
  int i = 0;
  while (i < length && isBlank(value[i])) {
    ++i;
  }
  const int digitsStart = i;
  long long number = 0;
  for (; i < length && isDigit(value[i]); ++i) {
    number = number * 10 + (value[i] - '0');
    if (number > INT_MAX) {
      return -1;
    }
  }
  if (i == digitsStart) {
    return -1;
  }
  while (i < length && isBlank(value[i])) {
    ++i;
  }
  return i == length ? static_cast<int>(number) : -1;
}

bool nameEquals(const char* name, int length, const char* expected) {
  if (static_cast<int>(std::strlen(expected)) != length) {
    return false;
  }
  for (int i = 0; i < length; ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i];
    if (c != expected[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

HttpFileInputStream::HttpFileInputStream(const String& url, const String& userAgent)
    : remaining(-1), statusCode(0) {
  if (!isRequestSafe(url, false) || !isRequestSafe(userAgent, true)) {
    lang::throwError(Exception(Format("Invalid character in url {0}", url)));
  }
  const Url parts = parseUrl(url);
  connection = new InetStream(parts.host, parts.portNumber);
  if (parts.path.length() == 0) {
    lang::throwError(Exception(Format("Missing filename in url {0}", url)));
  }

  String request("GET ");
  request += parts.path;
  request += " HTTP/1.1\r\nHost: ";
  request += parts.host;
  // A server behind a port of its own needs it in the Host line to tell sites apart.
  if (parts.port.length() > 0) {
    request += ":";
    request += parts.port;
  }
  request += "\r\nAccept: */*\r\n";
  if (userAgent.length() > 0) {
    request += "User-Agent: ";
    request += userAgent;
    request += "\r\n";
  }
  request += "Connection: close\r\n\r\n";
  connection->send(request.c_str(), request.length());

  readHeader(url);
}

HttpFileInputStream::~HttpFileInputStream() = default;

void HttpFileInputStream::readHeader(const String& url) {
  // Byte by byte, so that no body byte is taken from the connection here.
  lang::Array<char> header;
  while (!endsHeader(header)) {
    if (header.size() >= MAX_HEADER_SIZE) {
      lang::throwError(io::IOException(
          Format("HTTP response header from {0} is longer than {1} bytes", url, MAX_HEADER_SIZE)));
    }
    char c = 0;
    if (connection->recv(&c, 1) == 0) {
      lang::throwError(io::IOException(
          Format("Connection closed before the end of the HTTP response header from {0}", url)));
    }
    header.add(c);
  }

  const char* text = header.data();
  const int length = header.size() - 2;  // without the blank line's CR LF
  int lineStart = 0;
  bool haveLength = false;
  while (lineStart < length) {
    const char* line = text + lineStart;
    const int lineLength = findLineEnd(text, lineStart, length) - lineStart;
    if (lineStart == 0) {
      statusCode = parseStatusLine(line, lineLength);
      if (statusCode < 0) {
        lang::throwError(
            io::IOException(Format("Malformed HTTP status line in response from {0}", url)));
      }
    } else {
      const char* colon = static_cast<const char*>(std::memchr(line, ':', lineLength));
      if (colon && nameEquals(line, static_cast<int>(colon - line), "content-length")) {
        const int value =
            parseContentLength(colon + 1, lineLength - static_cast<int>(colon + 1 - line));
        // Two lengths that differ leave the body's end unknown.
        if (value < 0 || (haveLength && value != remaining)) {
          lang::throwError(
              io::IOException(Format("Malformed Content-Length in response from {0}", url)));
        }
        remaining = value;
        haveLength = true;
      }
    }
    lineStart += lineLength + 2;
  }
}

int HttpFileInputStream::read(void* data, int size) {
  if (remaining >= 0) {
    size = std::min(size, remaining);
  }
  if (size <= 0) {
    return 0;
  }
  const int received = connection->recv(static_cast<char*>(data), size);
  if (remaining >= 0) {
    remaining -= received;
  }
  return received;
}

bool HttpFileInputStream::seek(int, io::InputStream::SeekMode) {
  return false;
}

int HttpFileInputStream::available() const {
  return remaining;
}

String HttpFileInputStream::toString() const {
  return String();
}

}  // namespace net
