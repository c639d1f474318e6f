/*
 * Checks that a composed matrix and its inverse bring a point back.
 */
#include <gtest/gtest.h>

#include "platform/display/Geometry.h"

TEST(Matrix, ComposeThenInvertRoundTrips) {
  Matrix m = Matrix::compose(10, 20, 2, 3, 30);
  Point p = m.inverted().apply(m.apply({5, -7}));
  EXPECT_NEAR(p.x, 5, 1e-9);
  EXPECT_NEAR(p.y, -7, 1e-9);
}
