#pragma once

// Texture sizes as the OpenGL back ends check them and lay out their mip levels.

namespace gr {

// Number of times the larger side halves before it is below 2: the index of the last
// level of a full mip chain.
int fullMipCount(int width, int height);

// A side of mip level level: side halved level times, at least 1.
int mipLevelSide(int side, int level);

// Throws gr::GraphicsException "Invalid texture size: {0}x{1}" for a negative side and
// "Texture is too large: {0}x{1}, maximum supported size: {2}x{3}" for a side beyond
// maxSize.
void checkTextureSize(int width, int height, int maxSize);

}  // namespace gr
