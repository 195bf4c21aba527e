#pragma once

// Creates or replaces a file below the per-user folder (settings and high scores),
// atomically and owner-only (see io::AtomicFileOutputStream).

#include "io/AtomicFileOutputStream.h"

namespace io {

class AppDataOutputStream : public AtomicFileOutputStream {
 public:
  // Throws io::IOException when the root is empty, the name would leave the root (it is
  // absolute or holds a ".." segment) or the file cannot be created.
  explicit AppDataOutputStream(const lang::String& name);

  static void setRootPath(const lang::String& root);

  static lang::String m_rootPath;
};

}  // namespace io
