#include "core/band_syntax.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

struct TextCase {
  Band band;
  const char* text;
};

// Colours whose red and blue differ, so that a swapped byte order shows.
constexpr TextCase kTexts[] = {
    {{0x005028C8, 10}, "10:C82850"},
    {{0x00000000, 2}, "2:000000"},
    {{0x00FFFFFF, 50}, "50:FFFFFF"},
    {{0x00A06020, 12}, "12:2060A0"},
};

TEST(BandSyntaxTest, WrittenBandsReadBackAsThemselves) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(BandText(c.band), c.text);
    const auto read = ReadBandText(c.text);
    ASSERT_TRUE(std::holds_alternative<Band>(read)) << c.text;
    EXPECT_EQ(std::get<Band>(read).color, c.band.color) << c.text;
    EXPECT_EQ(std::get<Band>(read).width, c.band.width) << c.text;
  }
}

TEST(BandSyntaxTest, SaysWhichPartIsWrong) {
  const struct {
    const char* text;
    BandTextError error;
  } cases[] = {
      {"10C82850", BandTextError::kNotABand},   {"", BandTextError::kNotABand},
      {"1:C82850", BandTextError::kBadWidth},   {"51:C82850", BandTextError::kBadWidth},
      {":C82850", BandTextError::kBadWidth},    {"99999999999:C82850", BandTextError::kBadWidth},
      {"10:C8285", BandTextError::kBadColour},  {"10:##C82850", BandTextError::kBadColour},
      {"10:C8285G", BandTextError::kBadColour}, {"10:C82850:1", BandTextError::kBadColour},
  };
  for (const auto& c : cases) {
    const auto read = ReadBandText(c.text);
    ASSERT_TRUE(std::holds_alternative<BandTextError>(read)) << c.text;
    EXPECT_EQ(std::get<BandTextError>(read), c.error) << c.text;
  }
}

TEST(BandSyntaxTest, ReadsAListOfTwoToSevenBands) {
  const auto three = ReadBandList("10:C82850,12:#2060a0,05:FFFFFF", ',');
  ASSERT_TRUE((std::holds_alternative<std::vector<Band>>(three)));
  const auto& bands = std::get<std::vector<Band>>(three);
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[1].color, 0x00A06020u);
  EXPECT_EQ(bands[2].width, 5);

  const struct {
    const char* text;
    int band;
    BandTextError error;
  } refused[] = {
      {"", 1, BandTextError::kNotABand},
      {"10:C82850", 0, BandTextError::kNotABand},
      {"10:C82850,", 2, BandTextError::kNotABand},
      {"10:C82850,,10:C82850", 2, BandTextError::kNotABand},
      {"10:C82850,1:000000", 2, BandTextError::kBadWidth},
      {"2:000000,2:000000,2:000000,2:000000,2:000000,2:000000,2:000000,2:000000", 0,
       BandTextError::kNotABand},
      {"2:000000,2:000000,2:000000,2:000000,2:000000,2:000000,2:000000,x", 0,
       BandTextError::kNotABand},
  };
  for (const auto& c : refused) {
    const auto read = ReadBandList(c.text, ',');
    ASSERT_TRUE(std::holds_alternative<BandListError>(read)) << c.text;
    EXPECT_EQ(std::get<BandListError>(read).band, c.band) << c.text;
    if (c.band != 0) {
      EXPECT_EQ(std::get<BandListError>(read).error, c.error) << c.text;
    }
  }
}

}  // namespace
