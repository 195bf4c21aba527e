#pragma once

// Helpers shared by the file and per-user streams.

#include <cstdio>

#include "lang/String.h"

namespace io {

// A name as the open-failure messages show it: names of 129 bytes or more become "... "
// followed by their last 124 bytes.
lang::String shortenedName(const lang::String& name);

// True when the stream is a directory: it opens for reading on this platform, but every
// read fails.
bool isDirectory(FILE* file);

// The path of a per-user file: name below root. A name that is empty, absolute, holds a
// ".." segment or does not end in a file name is refused, and so is every name while the
// root is empty, so that nothing is ever read or written outside the per-user folder.
lang::String perUserPath(const lang::String& root, const lang::String& name);

}  // namespace io
