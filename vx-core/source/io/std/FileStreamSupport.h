#pragma once

// Helpers shared by the file and per-user streams.

#include <cstdio>

#include "io/InputStream.h"
#include "lang/String.h"

namespace io {

// A name as the open-failure messages show it: names of 129 bytes or more become "... "
// followed by their last 124 bytes.
lang::String shortenedName(const lang::String& name);

// True when the stream is a directory: it opens for reading on this platform, but every
// read fails.
bool isDirectory(FILE* file);

// Opens the file for reading in binary mode. A directory opens on this platform but fails
// every read, so it is refused too: null then, with the reason in *error.
FILE* openForReading(const lang::String& path, int* error);

// Moves the file position as InputStream::seek asks; false for an unknown mode or a
// failed seek.
bool seekFile(FILE* file, int offset, InputStream::SeekMode mode);

// Bytes from the position to the end of the file, at most INT_MAX. Throws io::IOException
// "Failed to seek {0}" with the name when the file cannot tell.
int bytesLeft(FILE* file, const lang::String& name);

// Reads up to count bytes and returns how many; a read error throws io::IOException.
int readFile(FILE* file, void* buffer, int count, const lang::String& name);

// Writes count bytes; a short write, or a closed (null) file, throws io::IOException.
void writeFile(FILE* file, const void* data, int count, const lang::String& name);

// The path of a per-user file: name below root. A name that is empty, absolute, holds a
// ".." segment or a NUL byte or does not end in a file name is refused, and so is every name while
// the root is empty, so that nothing is ever read or written outside the per-user folder.
lang::String perUserPath(const lang::String& root, const lang::String& name);

}  // namespace io
