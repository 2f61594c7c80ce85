#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/canvas.h"

constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::size_t kBmpInfoHeaderSize = 40;
constexpr std::size_t kBmpHeadersSize = kBmpFileHeaderSize + kBmpInfoHeaderSize;

// The whole file: both headers and the pixel array.
inline std::size_t BmpFileSize(const Canvas& canvas) {
  return kBmpHeadersSize + PixelArraySize(canvas);
}

// BITMAPFILEHEADER then BITMAPINFOHEADER of an uncompressed 24-bit bottom-up
// BMP of the canvas; the canvas itself already is the pixel array.
std::array<std::uint8_t, kBmpHeadersSize> EncodeBmpHeaders(const Canvas& canvas);

// Where the encoded bytes go, one request at a time.
class ByteSink {
 public:
  // True only when every byte was taken.
  virtual bool Write(const void* data, std::size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

// The whole file as three requests: the two headers, then the pixel array.
// Stops at the first request the sink refuses and returns false.
bool WriteBmp(const Canvas& canvas, ByteSink& sink);
