#pragma once

// lang::Ptr lives beside lang::Object, whose count it maintains.
#include "lang/Object.h"
