#pragma once

// The one rule for a simulation step of the scene library: a finite number of seconds, 0
// or more. Time does not run backwards here: a negative step would make ages negative and
// frames fall outside their tables, and one that is not a number would leave every age
// and accumulator NaN for good. Either is the caller's fault, so it is named rather than
// hidden as a pause. Particle systems, and the animation step of a scene that holds one,
// check it before they change anything.

#include "lang/String.h"

namespace hgr {

// Throws lang::Exception naming the step and who refused it (kind "particle system" or
// "scene", and its name) when the step breaks the rule.
void checkTimeStep(float dt, const char* kind, const lang::String& name);

}  // namespace hgr
