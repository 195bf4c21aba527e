#pragma once

// The enabled lights of a scene with their world positions, and the lights nearest to a
// point. Cameras and pipe setups refill one at every frame preparation; meshes without
// lights of their own query it for their eight lights while they draw.

#include "lang/Array.h"
#include "lang/Object.h"
#include "math/float3.h"

namespace hgr {

class Light;
class Node;

class LightSorter {
 public:
  struct LightData {
    // Written by each query.
    float distanceSquared;
    lang::Ptr<Light> light;
    // Taken when the light is added.
    math::float3 worldPosition;
  };

  // One entry of the sort; orders by the entry's squared distance, smaller first.
  struct LightSortValue {
    LightData* data;
    bool operator<(const LightSortValue& other) const {
      return data->distanceSquared < other.data->distanceSquared;
    }
  };

  LightSorter();
  ~LightSorter();
  LightSorter(const LightSorter& other);
  LightSorter& operator=(const LightSorter& other);

  // Adds the light with the translation of its world transform. A null light throws
  // lang::Exception (both forms).
  void addLight(Light* light);
  // Adds the light at a world position the caller already knows.
  void addLight(Light* light, const math::float3& worldPosition);
  // Empties the lights, their data and the sort values.
  void removeLights();
  // Empties the light data, then adds every enabled light of root's subtree in pre-order,
  // with world positions from one walk of the subtree. A null root leaves it empty.
  void collectLights(Node* root);
  // The min(maximum, light count) lights nearest to the point, nearest first; lights at
  // equal distances come in any order. Valid until the next query.
  const lang::Array<Light*>& getLightsByDistance(const math::float3& point, int maximum);

  // The number of lights added.
  int size() const { return m_lightData.size(); }
  const LightData& lightData(int index) const { return m_lightData[index]; }
  // The result of the last query.
  const lang::Array<Light*>& lights() const { return m_lights; }

 private:
  lang::Array<Light*> m_lights;
  lang::Array<LightData> m_lightData;
  lang::Array<LightSortValue> m_sortValues;
};

}  // namespace hgr
