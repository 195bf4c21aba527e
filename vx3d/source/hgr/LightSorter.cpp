#include "hgr/LightSorter.h"

#include <algorithm>
#include <limits>

#include "hgr/Light.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/throwError.h"

namespace hgr {

namespace {

// Enabled lights: the enabled bit and the light class id.
constexpr int LIGHT_MASK = Node::NODE_CLASSID | Node::NODE_ENABLED;
constexpr int ENABLED_LIGHT = Node::NODE_LIGHT | Node::NODE_ENABLED;

// A null entry would only fail later, in the middle of a draw.
void refuseNull(const Light* light) {
  if (!light) {
    lang::throwError(lang::Exception(lang::Format("Cannot add a null light to a light sorter")));
  }
}

}  // namespace

LightSorter::LightSorter() = default;
LightSorter::~LightSorter() = default;

// The sort values point into the copied data's own entries, so a copy starts without
// them; the next query rebuilds them.
LightSorter::LightSorter(const LightSorter& other)
    : m_lights(other.m_lights), m_lightData(other.m_lightData) {}

LightSorter& LightSorter::operator=(const LightSorter& other) {
  m_lights = other.m_lights;
  m_lightData = other.m_lightData;
  m_sortValues.clear();
  return *this;
}

void LightSorter::addLight(Light* light) {
  refuseNull(light);
  addLight(light, light->worldTransform().translation());
}

void LightSorter::addLight(Light* light, const math::float3& worldPosition) {
  refuseNull(light);
  LightData data;
  data.distanceSquared = 0.f;
  data.light = light;
  data.worldPosition = worldPosition;
  m_lightData.add(data);
}

void LightSorter::removeLights() {
  m_lights.clear();
  m_lightData.clear();
  m_sortValues.clear();
}

void LightSorter::collectLights(Node* root) {
  m_lightData.clear();
  // No tree holds no lights: the sorter answers every query with none.
  if (!root) {
    return;
  }
  const math::float3x4 base =
      root->parent() ? root->parent()->worldTransform() : math::float3x4(1.f);
  root->walkTransforms(base, [this](Node* node, const math::float3x4& world) {
    if ((node->flags() & LIGHT_MASK) == ENABLED_LIGHT) {
      addLight(static_cast<Light*>(node), world.translation());
    }
  });
}

const lang::Array<Light*>& LightSorter::getLightsByDistance(const math::float3& point,
                                                            int maximum) {
  const int count = m_lightData.size();
  m_sortValues.clear();
  for (int i = 0; i < count; ++i) {
    LightData& data = m_lightData[i];
    const math::float3 d = data.worldPosition - point;
    data.distanceSquared = math::dot(d, d);
    // A position that is not a number sorts last instead of breaking the order.
    if (data.distanceSquared != data.distanceSquared) {
      data.distanceSquared = std::numeric_limits<float>::infinity();
    }
    m_sortValues.add(LightSortValue{&data});
  }
  const int wanted = std::max(0, std::min(maximum, count));
  // Only the nearest `wanted` need to be in order.
  std::partial_sort(m_sortValues.begin(), m_sortValues.begin() + wanted, m_sortValues.end());
  m_lights.clear();
  for (int i = 0; i < wanted; ++i) {
    m_lights.add(m_sortValues[i].data->light);
  }
  return m_lights;
}

}  // namespace hgr
