#pragma once

// The scene library names data files under their roots with io's rooted paths
// (io/RootedPath.h), as its own hgr::isNameInsideRoot and hgr::pathUnderRoot.

#include "io/RootedPath.h"

namespace hgr {

using io::isNameInsideRoot;
using io::pathUnderRoot;

}  // namespace hgr
