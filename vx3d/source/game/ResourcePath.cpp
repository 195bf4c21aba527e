/*
 * Resolves an image name against the folder of the sheet or font file that names it.
 */
#include "game/ResourcePath.h"

#include "io/PathName.h"

namespace game {

lang::String imagePathBeside(const lang::String& resourceFile, const lang::String& imageFile) {
  return io::PathName(io::PathName(resourceFile).parent().toString(), imageFile).toString();
}

}  // namespace game
