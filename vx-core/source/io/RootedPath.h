#pragma once

// Joins a file or folder name that comes from data (a script, a scene file, a texture
// list) under the folder it must stay in. Used by the application's path(), the game's
// files and the scene resource manager, so no data can name a file outside its root.

#include "lang/String.h"

namespace io {

// True when the name is relative, holds no ':' (a drive to io::PathName) and no NUL byte
// and never climbs above its start: "a/../b" is accepted, "../b", "a/../../b", "/etc/x",
// "c:x" and "a\0/../.." are not. The empty name is accepted (it names the root itself).
// io::AtomicFileOutputStream's temporary names hold a ':' for this reason: no file a
// script names can look like one.
bool isNameInsideRoot(const lang::String& name);

// The normalised path of name below root. Throws io::IOException
// "Invalid file name \"{0}\": it must stay inside \"{1}\"" for a name that
// isNameInsideRoot refuses.
lang::String pathUnderRoot(const lang::String& root, const lang::String& name);

}  // namespace io
