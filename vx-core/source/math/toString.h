#pragma once

#include "lang/String.h"

// Text forms of the vectors and matrices, for messages and debugging output.
// Vectors print as "(x, y, z)" with "%g"; matrices print one row per line,
// each element "%10g", framed "/ \", "| |" and "\ /", with no final newline.

namespace math {

class float2;
class float3;
class float4;
class float3x3;
class float3x4;
class float4x4;

lang::String toString(const float2& v);
lang::String toString(const float3& v);
lang::String toString(const float4& v);
lang::String toString(const float3x3& m);
lang::String toString(const float3x4& m);
lang::String toString(const float4x4& m);

}  // namespace math
