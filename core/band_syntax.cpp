#include "core/band_syntax.h"

#include <initializer_list>
#include <optional>

namespace {

constexpr std::size_t kColourDigits = 6;
constexpr std::size_t kShortColourDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsHexDigit(char c) { return HexValue(c) >= 0; }

// Text copied from a document or a web page may carry no-break spaces.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

bool IsAsciiBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The bytes of the blank that `text` starts with (ends with): 0 for none.
std::size_t LeadingBlank(std::string_view text) {
  if (!text.empty() && IsAsciiBlank(text.front())) return 1;
  return text.substr(0, kNoBreakSpace.size()) == kNoBreakSpace ? kNoBreakSpace.size() : 0;
}

std::size_t TrailingBlank(std::string_view text) {
  if (!text.empty() && IsAsciiBlank(text.back())) return 1;
  const bool noBreak = text.size() >= kNoBreakSpace.size() &&
                       text.substr(text.size() - kNoBreakSpace.size()) == kNoBreakSpace;
  return noBreak ? kNoBreakSpace.size() : 0;
}

void SkipBlanks(std::string_view& text) {
  while (const std::size_t blank = LeadingBlank(text)) text.remove_prefix(blank);
}

std::string_view Trimmed(std::string_view text) {
  SkipBlanks(text);
  while (const std::size_t blank = TrailingBlank(text)) text.remove_suffix(blank);
  return text;
}

// Takes the front of `text` up to a comma, a blank or, where `colonEnds`, a
// ':'.
std::string_view TakeWord(std::string_view& text, bool colonEnds) {
  std::size_t end = 0;
  while (end < text.size() && text[end] != ',' && !(colonEnds && text[end] == ':') &&
         LeadingBlank(text.substr(end)) == 0) {
    ++end;
  }
  const std::string_view taken = text.substr(0, end);
  text.remove_prefix(end);
  return taken;
}

// Takes the front of `text` up to the first character for which `stops` holds.
template <typename Stop>
std::string_view TakeUntil(std::string_view& text, Stop stops) {
  std::size_t end = 0;
  while (end < text.size() && !stops(text[end])) ++end;
  const std::string_view taken = text.substr(0, end);
  text.remove_prefix(end);
  return taken;
}

void SkipHash(std::string_view& text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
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

// RRGGBB, or RGB meaning RRGGBB, as typed; stored the other way round:
// 0x00BBGGRR.
std::optional<COLORREF> ReadHexDigits(std::string_view digits) {
  if (digits.size() != kColourDigits && digits.size() != kShortColourDigits) return std::nullopt;
  const int repeats = digits.size() == kShortColourDigits ? 2 : 1;
  COLORREF rgb = 0;
  for (char c : digits) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    for (int i = 0; i < repeats; ++i) rgb = rgb << 4 | static_cast<COLORREF>(digit);
  }
  return ColorFromRgb(rgb);
}

std::optional<COLORREF> ReadColourWord(std::string_view word) {
  SkipHash(word);
  return ReadHexDigits(word);
}

// "12:2060A0..." : a good width, its ':' and a good colour's digits, whatever
// follows them.
bool StartsWithBand(std::string_view text) {
  if (!ReadWidth(TakeUntil(text, [](char c) { return !IsDigit(c); }))) return false;
  if (text.empty() || text.front() != ':') return false;
  text.remove_prefix(1);
  SkipHash(text);
  return ReadHexDigits(TakeUntil(text, [](char c) { return !IsHexDigit(c); })).has_value();
}

// A colour word that is no colour may be a good colour with the next band
// glued on by something that separates nothing, "C82850;12:2060A0": then the
// fault to name is the missing comma, not the colour.
bool IsJoinedBands(std::string_view word) {
  SkipHash(word);
  if (!ReadHexDigits(TakeUntil(word, [](char c) { return !IsHexDigit(c); }))) return false;
  if (word.empty()) return false;
  word.remove_prefix(1);
  return StartsWithBand(word);
}

// One band off the front of `text`, which is left at the separator after it.
std::variant<Band, BandTextError> TakeBand(std::string_view& text) {
  SkipBlanks(text);
  const std::string_view widthWord = TakeWord(text, true);
  SkipBlanks(text);
  if (text.empty() || text.front() != ':') return BandTextError::kNotABand;
  text.remove_prefix(1);
  SkipBlanks(text);
  const std::string_view colourWord = TakeWord(text, false);
  const std::optional<int> width = ReadWidth(widthWord);
  if (!width) return BandTextError::kBadWidth;
  const std::optional<COLORREF> colour = ReadColourWord(colourWord);
  if (!colour) return IsJoinedBands(colourWord) ? BandTextError::kJoinedBands : BandTextError::kBadColour;
  return Band{*colour, static_cast<std::int16_t>(*width)};
}

// What a link may carry after its bands: a tail from '&' or '?' (a
// tracking parameter), then one comma or slash at the end.
std::string_view WithoutDecoration(std::string_view text) {
  text = Trimmed(text.substr(0, text.find_first_of("&?")));
  if (!text.empty() && (text.back() == ',' || text.back() == '/')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<COLORREF> ReadBandColour(std::string_view text) { return ReadColourWord(Trimmed(text)); }

std::variant<Band, BandTextError> ReadBandText(std::string_view text) {
  const auto band = TakeBand(text);
  if (std::holds_alternative<BandTextError>(band)) return band;
  SkipBlanks(text);
  if (!text.empty() && text.front() == ',') text.remove_prefix(1);
  SkipBlanks(text);
  if (text.empty()) return band;
  return StartsWithBand(text) ? BandTextError::kJoinedBands : BandTextError::kNotABand;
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

std::variant<std::vector<Band>, BandListError> ReadBandList(std::string_view text) {
  text = WithoutDecoration(text);
  std::vector<Band> bands;
  for (int number = 1;; ++number) {
    if (number > kMaxBands) return BandListError{0, BandTextError::kNotABand};
    const auto band = TakeBand(text);
    if (const auto* error = std::get_if<BandTextError>(&band)) return BandListError{number, *error};
    bands.push_back(std::get<Band>(band));
    SkipBlanks(text);
    if (text.empty()) break;
    if (text.front() == ',') text.remove_prefix(1);
  }
  if (static_cast<int>(bands.size()) < kMinBands) return BandListError{0, BandTextError::kNotABand};
  return bands;
}
