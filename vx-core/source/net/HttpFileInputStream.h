#pragma once

#include "io/InputStream.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "net/InetStream.h"

namespace net {

// The body of one HTTP/1.1 GET request as an input stream: the constructor connects,
// sends the request and reads the response header; read then takes body bytes from the
// connection until the Content-Length is reached or the server closes.
// No TLS, redirects, chunked bodies or keep-alive.
class HttpFileInputStream : public io::InputStream {
 public:
  // url: "http://host[:port]/path" (the scheme is optional, the port defaults to 80).
  // An empty userAgent sends none. Connection failures are lang::Exception; a response
  // without a valid status line or with a malformed Content-Length is io::IOException.
  HttpFileInputStream(const lang::String& url, const lang::String& userAgent);
  ~HttpFileInputStream() override;

  int read(void* data, int size) override;
  // The stream cannot seek: always false.
  bool seek(int offset, io::InputStream::SeekMode mode) override;
  // Body bytes still to come by the Content-Length, or -1 when the header had none.
  int available() const override;
  // Empty.
  lang::String toString() const override;

  // Status code of the response, such as 200 or 404.
  int status() const { return statusCode; }

 private:
  void readHeader(const lang::String& url);

  lang::Ptr<InetStream> connection;
  int remaining;
  int statusCode;
};

}  // namespace net
