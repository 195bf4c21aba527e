#pragma once

// A cube texture: no back end of this engine makes one (their factories throw
// "Cube textures not supported"); the type exists for the interface.

#include "gr/BaseTexture.h"

namespace gr {

class CubeTexture : public BaseTexture {};

}  // namespace gr
