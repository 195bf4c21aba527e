#pragma once

// A material texture cut out by block sprites, drawn in batches.

#include "lang/Object.h"

class MaskedImage : public lang::Object {};
