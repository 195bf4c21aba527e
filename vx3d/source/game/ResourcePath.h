#pragma once

// Sheets and fonts name their image relative to the folder of their own file.

#include "lang/String.h"

namespace game {

// The parent folder of resourceFile joined with imageFile.
lang::String imagePathBeside(const lang::String& resourceFile, const lang::String& imageFile);

}  // namespace game
