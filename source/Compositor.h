#pragma once

// The render-to-texture compositor: a chain of full-screen effects over two swap targets.

#include "lang/Object.h"

class Compositor : public lang::Object {};
