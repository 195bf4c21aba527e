#pragma once

// Software drawing of lines and filled polygons into a caller's buffer of width by
// height integers, row after row. Tools and effects that draw into plain memory use it;
// everything drawn is clipped to the buffer.

namespace img {

class ShapeUtil {
 public:
  // Stores value along the line from (x0, y0) towards (x1, y1); the end point itself is
  // not drawn.
  static void drawLine(int* buffer, int width, int height, int x0, int y0, int x1, int y1,
                       int value);

  // Adds value to every pixel inside the polygon of count corners, so overlapping
  // polygons accumulate.
  static void drawPolygon(int* buffer, int width, int height, const int* xs, const int* ys,
                          int count, int value);

  // Widens the spans minX[row] .. maxX[row] of rows 0 .. rows-1 by the edge from (x0, y0)
  // to (x1, y1); the row of y1 is not included.
  static void calcEdges(int* minX, int* maxX, int rows, int x0, int y0, int x1, int y1);
};

}  // namespace img
