#pragma once

#include <cstdint>

// 0x00BBGGRR, red in the low byte; only the low 24 bits carry colour.
// Declared as the Windows headers declare it, so the two can meet in one file.
#ifdef _WIN32
typedef unsigned long COLORREF;
#else
typedef std::uint32_t COLORREF;
#endif

constexpr COLORREF kWhite = 0x00FFFFFF;

constexpr std::uint8_t RedOf(COLORREF c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(COLORREF c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(COLORREF c) { return static_cast<std::uint8_t>(c >> 16); }

// 0xRRGGBB, red in the high byte, as colours are written on the web and in
// the band syntax: the same bytes the other way round.
constexpr COLORREF ColorFromRgb(std::uint32_t rgb) {
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}
constexpr std::uint32_t RgbOf(COLORREF c) {
  return static_cast<std::uint32_t>(RedOf(c)) << 16 | static_cast<std::uint32_t>(GreenOf(c)) << 8 |
         BlueOf(c);
}
