#pragma once

// Triangle sorting of a primitive as a shader asks for it, the same for both OpenGL back
// ends; each supplies its own camera, world transform and bone matrices.

#include "gr/DIPrimitive.h"
#include "gr/Shader.h"
#include "gr/SortBuffer.h"
#include "math/float3.h"
#include "math/std/float4x4.h"

namespace gr {

// Reorders the triangles of a locked primitive by sort; SORT_NONE and other values leave
// it as it is.
void applyShaderSort(DIPrimitive* primitive, Shader::SortType sort, const math::float3& camera,
                     const math::float4x4& worldTransform, const math::float4x4* boneMatrices,
                     int boneCount, SortBuffer& buffer);

}  // namespace gr
