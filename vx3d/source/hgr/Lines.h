#pragma once

// A drawable set of coloured 3D line segments with one shader, plus the paths that
// scene files store with them (kept and copied, never drawn). Builders add debug shapes:
// an oriented box, a sphere of two circles, a cylinder and the axes of a transform.
// Every draw streams the segments into a dynamic line-list primitive of the context,
// requested at a capacity that only grows so the context can hand out the same one; a
// set larger than one primitive holds is drawn in batches.

#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/String.h"
#include "math/float3.h"
#include "math/float4.h"
#include "math/std/float3x4.h"

namespace hgr {

class Lines : public Visual {
 public:
  // The most lines one draw call takes, two vertices each in one primitive.
  static constexpr int MAX_LINES_PER_DRAW = gr::Primitive::MAX_VERTICES / 2;

  // Ends in the node's local space; colours are red, green, blue, alpha in 0..1.
  struct Line {
    math::float3 start;
    math::float3 end;
    math::float4 startColor;
    math::float4 endColor;
  };

  // The two values a scene file gives for a path, in that order.
  struct Path {
    int first;
    int second;
  };

  // Class id NODE_LINES. The shader comes from the context; without a context, or on the
  // software renderer, the set has no shader, is disabled and draws nothing.
  Lines(gr::Context* context, const lang::String& shaderName);
  // Shares the shader; copies both lists and the capacity.
  Lines(const Lines& other);

  Node* clone() const override;

  // Capacity = lines (0 when negative); empties both lists and makes room for the counts.
  void reserve(int lines, int paths);
  // Empties both lists.
  void removeLines();
  void addLine(const math::float3& start, const math::float3& end, const math::float4& color);
  void addLine(const math::float3& start, const math::float3& end, const math::float4& startColor,
               const math::float4& endColor);
  void addPath(int first, int second);
  int lines() const { return m_lines.size(); }
  int paths() const { return m_paths.size(); }
  const Line& getLine(int index) const { return m_lines[index]; }
  const Path& getPath(int index) const { return m_paths[index]; }
  int capacity() const { return m_capacity; }
  gr::Shader* shader() const { return m_shader; }

  // The 12 edges of the box from min to max, mapped by the transform.
  void addBox(const math::float3x4& transform, const math::float3& min, const math::float3& max,
              const math::float4& color);
  // A circle in the local XY plane and one in the YZ plane, of segments / 2 segments each;
  // nothing for fewer than 2 segments.
  void addSphere(const math::float3x4& transform, float radius, const math::float4& color,
                 int segments);
  // Bottom and top circles in the local XZ plane at heights 0 and height, and a side line
  // per segment: 3 x segments lines; nothing for fewer than 1 segment.
  void addCylinder(const math::float3x4& transform, float radius, float height,
                   const math::float4& color, int segments);
  // The transform's three axes from its translation, length long, in red, green and blue
  // (alpha 0).
  void addBasis(const math::float3x4& transform, float length);

  // Draws the lines in batches of at most MAX_LINES_PER_DRAW.
  void render(gr::Context* context, Camera* camera, int priority) override;
  void getShaders(lang::Array<gr::Shader*>& shaders) override;
  // The local box of all line ends (the empty box from +1e10 to -1e10 without lines);
  // the radius is left as it is.
  void computeBound() override;

 private:
  // Writes the lines from first on into the primitive and limits its range to them.
  void fillBatch(gr::Primitive* primitive, int first, int lines) const;

  lang::Ptr<gr::Shader> m_shader;
  lang::Array<Line> m_lines;
  lang::Array<Path> m_paths;
  int m_capacity;
};

}  // namespace hgr
