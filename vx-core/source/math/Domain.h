#pragma once

#include <cstdint>
#include <initializer_list>

#include "math/float2.h"
#include "math/float3.h"

// Where a random value comes from: a constant, a range or a point shape in 3D
// or 2D. Nine parameters whose meaning depends on the type; every sample takes
// fresh draws through RandomUtil. The particle systems keep one per randomised
// property and write it as its name followed by its parameters in index order.

namespace math {

class Domain {
 public:
  // Fixed 32-bit underlying type: values read from text may lie outside the names.
  enum DomainType : int32_t {
    NONE = 0,
    CONSTANT = 1,
    RANGE = 2,
    POINT = 3,
    SPHERE = 4,
    LINE = 5,
    BOX = 6,
    CYLINDER = 7,
    DISK = 8,
    RECTANGLE = 9,
    TRIANGLE = 10,
    POINT_2D = 11,
    CIRCLE_2D = 12,
    LINE_2D = 13,
    BOX_2D = 14,
    RECTANGLE_2D = 15,
    TRIANGLE_2D = 16,
    // What toDomainType gives for a name it does not know; names no type.
    INVALID = 17
  };

  Domain();

  void setType(DomainType type) { m_type = type; }
  DomainType getType() const { return m_type; }
  // index must be 0 to 8.
  void setParameter(int index, float value) { m_params[index] = value; }
  float getParameter(int index) const { return m_params[index]; }

  // How many parameters the type uses; 0 for a value outside the types.
  static int getParameterCount(DomainType type);
  // The type's name; "INVALID" for a value outside the types.
  const char* toString() const;
  // The type with exactly this name (case-sensitive), or INVALID.
  static DomainType toDomainType(const char* name);

  // Each builder sets the type and the parameters it names; the others keep their values.
  void setConstant(float value);
  void setRange(float begin, float end);
  void setPoint(const float3& point);
  void setSphere(const float3& centre, float inner, float outer);
  void setLine(const float3& start, const float3& end);
  void setBox(const float3& min, const float3& max);
  void setCylinder(const float3& start, const float3& end, float inner, float outer);
  void setDisk(const float3& centre, const float3& normal, float inner, float outer);
  void setRectangle(const float3& origin, const float3& u, const float3& v);
  // Stored as the first vertex and the edges b - a and c - a.
  void setTriangle(const float3& a, const float3& b, const float3& c);
  void setPoint2D(const float2& point);
  void setCircle2D(const float2& centre, float inner, float outer);
  void setLine2D(const float2& start, const float2& end);
  void setBox2D(const float2& min, const float2& max);
  void setRectangle2D(const float2& origin, const float2& u, const float2& v);
  void setTriangle2D(const float2& a, const float2& b, const float2& c);

  float3 getRandomFloat3() const;
  // x and y of the full sample: a 3D shape takes all its draws and drops z.
  float2 getRandomFloat2() const;
  float getRandomFloat() const;

 private:
  float m_params[9];
  DomainType m_type;

  // Sets the type and the first parameters in index order, the order of the text form.
  void assign(DomainType type, std::initializer_list<float> values);
  float3 point3(int first) const;
  float2 point2(int first) const;
};

}  // namespace math
