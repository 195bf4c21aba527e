/*
 * Opens an owner-only atomic output stream on the path perUserPath builds from a name and the
 * shared root that setRootPath sets for all streams.
 */
#include "io/AppDataOutputStream.h"

#include "io/std/FileStreamSupport.h"

namespace io {

lang::String AppDataOutputStream::m_rootPath;

AppDataOutputStream::AppDataOutputStream(const lang::String& name)
    : AtomicFileOutputStream(perUserPath(m_rootPath, name), Rights::OWNER_ONLY) {}

void AppDataOutputStream::setRootPath(const lang::String& root) {
  m_rootPath = root;
}

}  // namespace io
