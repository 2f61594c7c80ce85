#include "core/band_syntax.h"

#include <initializer_list>
#include <optional>

namespace {

constexpr std::size_t kColourDigits = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value stops growing once past the range, so no run of digits can
// overflow it.
std::optional<int> ReadWidth(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    if (value <= kMaxBandWidth) value = value * 10 + (c - '0');
  }
  if (value < kMinBandWidth || value > kMaxBandWidth) return std::nullopt;
  return value;
}

}  // namespace

// RRGGBB as typed, stored the other way round: 0x00BBGGRR.
std::optional<COLORREF> ReadBandColour(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  if (text.size() != kColourDigits) return std::nullopt;
  COLORREF rgb = 0;
  for (char c : text) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<COLORREF>(digit);
  }
  return ColorFromRgb(rgb);
}

std::variant<Band, BandTextError> ReadBandText(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return BandTextError::kNotABand;
  const std::optional<int> width = ReadWidth(text.substr(0, colon));
  if (!width) return BandTextError::kBadWidth;
  const std::optional<COLORREF> colour = ReadBandColour(text.substr(colon + 1));
  if (!colour) return BandTextError::kBadColour;
  return Band{*colour, static_cast<std::int16_t>(*width)};
}

std::string BandText(const Band& band) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = std::to_string(band.width) + ':';
  for (const std::uint8_t byte : {RedOf(band.color), GreenOf(band.color), BlueOf(band.color)}) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::variant<std::vector<Band>, BandListError> ReadBandList(std::string_view text, char separator) {
  std::vector<Band> bands;
  for (int number = 1;; ++number) {
    const std::size_t end = text.find(separator);
    if (number > kMaxBands) return BandListError{0, BandTextError::kNotABand};
    const auto band = ReadBandText(text.substr(0, end));
    if (const auto* error = std::get_if<BandTextError>(&band)) return BandListError{number, *error};
    bands.push_back(std::get<Band>(band));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (static_cast<int>(bands.size()) < kMinBands) return BandListError{0, BandTextError::kNotABand};
  return bands;
}
