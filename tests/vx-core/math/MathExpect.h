#pragma once

#include <gtest/gtest.h>

#include "math/float2.h"
#include "math/float3.h"
#include "math/float4.h"
#include "math/quaternion.h"

// Component-wise comparisons with a tolerance, for results that are exact only
// up to single-precision rounding.

#define EXPECT_FLOAT2_NEAR(expected, actual, tolerance) \
  do {                                                  \
    const math::float2 e_ = (expected);                 \
    const math::float2 a_ = (actual);                   \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x";          \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y";          \
  } while (0)

#define EXPECT_FLOAT3_NEAR(expected, actual, tolerance) \
  do {                                                  \
    const math::float3 e_ = (expected);                 \
    const math::float3 a_ = (actual);                   \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x";          \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y";          \
    EXPECT_NEAR(e_.z, a_.z, tolerance) << "z";          \
  } while (0)

#define EXPECT_FLOAT4_NEAR(expected, actual, tolerance) \
  do {                                                  \
    const math::float4 e_ = (expected);                 \
    const math::float4 a_ = (actual);                   \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x";          \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y";          \
    EXPECT_NEAR(e_.z, a_.z, tolerance) << "z";          \
    EXPECT_NEAR(e_.w, a_.w, tolerance) << "w";          \
  } while (0)

#define EXPECT_QUATERNION_NEAR(expected, actual, tolerance) \
  do {                                                      \
    const math::quaternion e_ = (expected);                 \
    const math::quaternion a_ = (actual);                   \
    EXPECT_NEAR(e_.x, a_.x, tolerance) << "x";              \
    EXPECT_NEAR(e_.y, a_.y, tolerance) << "y";              \
    EXPECT_NEAR(e_.z, a_.z, tolerance) << "z";              \
    EXPECT_NEAR(e_.w, a_.w, tolerance) << "w";              \
  } while (0)
