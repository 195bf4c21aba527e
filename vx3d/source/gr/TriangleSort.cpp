/*
 * Dispatches a shader's sort type to the matching triangle reorder of a primitive.
 */
#include "gr/TriangleSort.h"

namespace gr {

void applyShaderSort(DIPrimitive* primitive, Shader::SortType sort, const math::float3& camera,
                     const math::float4x4& worldTransform, const math::float4x4* boneMatrices,
                     int boneCount, SortBuffer& buffer) {
  switch (sort) {
    // The distance orders need the camera, world transform and bone matrices; the inside-out and
    // outside-in orders need only the sort buffer.
    case Shader::SORT_BACKTOFRONT:
      primitive->sortBackToFront(camera, worldTransform, boneMatrices, boneCount, buffer);
      break;
    case Shader::SORT_FRONTTOBACK:
      primitive->sortFrontToBack(camera, worldTransform, boneMatrices, boneCount, buffer);
      break;
    case Shader::SORT_INSIDEOUT:
      primitive->sortInsideOut(buffer);
      break;
    case Shader::SORT_OUTSIDEIN:
      primitive->sortOutsideIn(buffer);
      break;
    default:
      break;
  }
}

}  // namespace gr
