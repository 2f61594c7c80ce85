/*
 * Builds, without the code under test, the bytes a correct picture file must hold: one colour per
 * row from the band table, then those rows as a 24-bit file of 900 rows by 1200 columns after the
 * 54 header bytes. That makes 54 + 900 × 1200 × 3 = 3,240,054 bytes.
 */
#include "tests/support/expected_picture.h"

namespace testing_support {

namespace {
constexpr int kRows = 900;
constexpr int kColumns = 1200;
}  // namespace

std::vector<COLORREF> ExpectedRowColors(const BandTable& table, std::int16_t count) {
  std::vector<COLORREF> rows(kRows, 0xFFFFFF);
  // A count outside 2 to 7 gives an all-white picture.
  if (count < 2 || count > 7) return rows;
  // The period starts at 1 for the white separator row. For two bands of 5 it is 11: m 0 to 4
  // takes slot 0, m 5 to 9 takes slot 1, and m 10 stays white.
  int period = 1;
  for (int k = 0; k < count; ++k) period += table.slot[k].width;
  for (int r = 0; r < kRows; ++r) {
    const int m = r % period;
    if (m == period - 1) continue;
    int offset = 0;
    for (int k = 0; k < count; ++k) {
      if (offset <= m && m < offset + table.slot[k].width) rows[r] = table.slot[k].color;
      offset += table.slot[k].width;
    }
  }
  return rows;
}

Bytes ExpectedBmpHeaders() {
  return {0x42, 0x4D, 0x76, 0x70, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
          0x28, 0x00, 0x00, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x84, 0x03, 0x00, 0x00, 0x01, 0x00,
          0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
}

Bytes ExpectedBmpFile(const BandTable& table, std::int16_t count) {
  Bytes file = ExpectedBmpHeaders();
  file.reserve(file.size() + kRows * kColumns * 3);
  const auto rows = ExpectedRowColors(table, count);
  // Rows go last first, so row 0 ends up at the end of the file.
  for (int r = kRows - 1; r >= 0; --r) {
    const COLORREF c = rows[r];
    for (int x = 0; x < kColumns; ++x) {
      // COLORREF keeps red in its low byte, so this writes blue, green, red. A row of 1200 × 3 =
      // 3600 bytes is already a multiple of four, so no row padding follows.
      file.push_back(static_cast<std::uint8_t>(c >> 16));
      file.push_back(static_cast<std::uint8_t>(c >> 8));
      file.push_back(static_cast<std::uint8_t>(c));
    }
  }
  return file;
}

BandTable UniformTable(COLORREF color, std::int16_t width) {
  BandTable table;
  for (Band& band : table.slot) band = Band{color, width};
  return table;
}

Bytes ExpectedStartingBmpFile() { return ExpectedBmpFile(UniformTable(0x808080, 5), 2); }

}  // namespace testing_support
