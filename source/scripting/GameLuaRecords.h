#pragma once

// Every record type of the game object, for the code that needs them complete.

#include "world/RenderObjectData.h"
