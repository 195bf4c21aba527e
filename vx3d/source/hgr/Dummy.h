#pragma once

// A named marker in a scene with an axis-aligned box (zero at construction).

#include "hgr/Node.h"
#include "math/float3.h"

namespace hgr {

class Dummy : public Node {
 public:
  Dummy();
  Dummy(const Dummy& other);

  Node* clone() const override;

  void setBox(const math::float3& min, const math::float3& max) {
    m_boxMin = min;
    m_boxMax = max;
  }
  const math::float3& boxMin() const { return m_boxMin; }
  const math::float3& boxMax() const { return m_boxMax; }

 private:
  math::float3 m_boxMin;
  math::float3 m_boxMax;
};

}  // namespace hgr
