/*
 * Tests the text form of bands. BandText writes a band as width:RRGGBB, ReadBandText reads one
 * command-line argument, ReadBandList reads a list as a link carries it, and ReadBandColour reads
 * a colour alone. The readers' results are brought into one Reading: either the bands rewritten by
 * BandText, or the band number and error of a refusal. This lets one case table state each
 * expected outcome. The cases accept an optional '#', three-digit colours, blanks and no-break
 * spaces around, widths from 2 to 50, and lists of 2 to 7 bands.
 */
#include "core/band_syntax.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace {

// A band and the exact text BandText must write for it.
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

// Colours are stored as 0x00BBGGRR and written red first: 0x005028C8 has red C8, green 28 and blue
// 50, hence C82850.
TEST(BandSyntaxTest, WrittenBandsReadBackAsThemselves) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(BandText(c.band), c.text);
    const auto read = ReadBandText(c.text);
    ASSERT_TRUE(std::holds_alternative<Band>(read)) << c.text;
    EXPECT_EQ(std::get<Band>(read).color, c.band.color) << c.text;
    EXPECT_EQ(std::get<Band>(read).width, c.band.width) << c.text;
  }
}

// What a reader gives: the bands in their written form, or the fault.
struct Reading {
  std::vector<std::string> bands;
  int band = -1;  // for a refusal: the band named (0: the count)
  // Compared only for the refusal of a named band; see operator==.
  BandTextError error = BandTextError::kNotABand;
};

// A successful reading; band stays -1.
Reading Bands(std::vector<std::string> bands) { return {std::move(bands)}; }
// A refusal; the default error matters only when band is not 0.
Reading Fault(int band, BandTextError error = BandTextError::kNotABand) { return {{}, band, error}; }

// gtest uses this to print a Reading when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Reading& r) {
  if (r.band < 0) {
    for (const std::string& band : r.bands) os << band << ' ';
    return os;
  }
  return os << "band " << r.band << " error " << static_cast<int>(r.error);
}

// A refusal at band 0, the count, matches whatever error it carries, so Fault(0) equals Fault(0,
// E::kBadWidth). Successful readings compare only their texts.
bool operator==(const Reading& a, const Reading& b) {
  if (a.band != b.band) return false;
  if (a.band < 0) return a.bands == b.bands;
  return a.band == 0 || a.error == b.error;
}

struct SyntaxCase {
  std::string name;
  std::string text;
  Reading expected;
};

void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name << " '" << c.text << "'"; }

// Gives each instance its case's name, which gtest requires to be letters, digits or underscores.
std::string CaseName(const testing::TestParamInfo<SyntaxCase>& info) { return info.param.name; }

// One band, as bandas-cli reads each argument (band 1 names its fault).
class ReadBandTextTest : public testing::TestWithParam<SyntaxCase> {};

// A single argument's refusal is always put at band 1, so the cases below all name band 1.
TEST_P(ReadBandTextTest, ReadsTheBandOrNamesTheFault) {
  const auto read = ReadBandText(GetParam().text);
  // A success is normalised: "05:#c82850" reads as width 5 and writes back as "5:C82850".
  const Reading got = std::holds_alternative<Band>(read)
                          ? Bands({BandText(std::get<Band>(read))})
                          : Fault(1, std::get<BandTextError>(read));
  EXPECT_EQ(got, GetParam().expected);
}

using E = BandTextError;

// Three digits are doubled, so c85 becomes CC8855. A no-break space counts as a blank only as its
// two UTF-8 bytes C2 A0; a lone C2 is read as part of the colour and refused. One trailing comma
// with blanks is allowed, but two commas are not.
INSTANTIATE_TEST_SUITE_P(
    Bands, ReadBandTextTest,
    testing::Values(
        SyntaxCase{"Plain", "10:C82850", Bands({"10:C82850"})},
        SyntaxCase{"HashLowerCaseLeadingZero", "05:#c82850", Bands({"5:C82850"})},
        SyntaxCase{"ThreeDigits", "10:c85", Bands({"10:CC8855"})},
        SyntaxCase{"ThreeDigitsWithHash", "2:#0aF", Bands({"2:00AAFF"})},
        SyntaxCase{"BlanksAround", " \t10:C82850 \n", Bands({"10:C82850"})},
        SyntaxCase{"BlanksAroundTheColon", "10 : C82850", Bands({"10:C82850"})},
        SyntaxCase{"NoBreakSpacesAround", "\xC2\xA0" "10:C82850\xC2\xA0", Bands({"10:C82850"})},
        SyntaxCase{"HalfANoBreakSpace", "10:C82850\xC2", Fault(1, E::kBadColour)},
        // What a shell leaves of "10:C82850, 12:2060A0".
        SyntaxCase{"ACommaAfter", "10:C82850, ", Bands({"10:C82850"})},
        SyntaxCase{"NoColon", "10C82850", Fault(1, E::kNotABand)},
        SyntaxCase{"Empty", "", Fault(1, E::kNotABand)},
        SyntaxCase{"BlanksOnly", "  ", Fault(1, E::kNotABand)},
        SyntaxCase{"BlankInTheWidth", "1 0:C82850", Fault(1, E::kNotABand)},
        SyntaxCase{"SomethingAfter", "10:C82850 x", Fault(1, E::kNotABand)},
        SyntaxCase{"TwoCommasAfter", "10:C82850,,", Fault(1, E::kNotABand)},
        SyntaxCase{"WidthOne", "1:C82850", Fault(1, E::kBadWidth)},
        SyntaxCase{"WidthFiftyOne", "51:C82850", Fault(1, E::kBadWidth)},
        SyntaxCase{"NoWidth", ":C82850", Fault(1, E::kBadWidth)},
        SyntaxCase{"WidthPastAnyInteger", "99999999999:C82850", Fault(1, E::kBadWidth)},
        SyntaxCase{"FiveDigits", "10:C8285", Fault(1, E::kBadColour)},
        SyntaxCase{"FourDigits", "10:C828", Fault(1, E::kBadColour)},
        SyntaxCase{"TwoDigits", "10:C8", Fault(1, E::kBadColour)},
        SyntaxCase{"TwoHashes", "10:##C82850", Fault(1, E::kBadColour)},
        SyntaxCase{"NotHex", "10:C8285G", Fault(1, E::kBadColour)},
        SyntaxCase{"NoColour", "10: ", Fault(1, E::kBadColour)},
        SyntaxCase{"ASecondColon", "10:C82850:1", Fault(1, E::kBadColour)},
        SyntaxCase{"TwoBandsByAComma", "10:C82850,12:2060A0", Fault(1, E::kJoinedBands)},
        SyntaxCase{"TwoBandsByABlank", "10:C82850 12:2060A0", Fault(1, E::kJoinedBands)},
        SyntaxCase{"TwoBandsBySomethingElse", "10:C82850;12:2060A0", Fault(1, E::kJoinedBands)}),
    CaseName);

// A list, as a link carries it.
class ReadBandListTest : public testing::TestWithParam<SyntaxCase> {};

TEST_P(ReadBandListTest, ReadsTheBandsOrNamesTheFault) {
  // A list refusal carries its own band number: 0 for a wrong count, otherwise the band counted
  // from 1.
  const auto read = ReadBandList(GetParam().text);
  Reading got;
  if (const auto* bands = std::get_if<std::vector<Band>>(&read)) {
    for (const Band& band : *bands) got.bands.push_back(BandText(band));
  } else {
    got = Fault(std::get<BandListError>(read).band, std::get<BandListError>(read).error);
  }
  EXPECT_EQ(got, GetParam().expected);
}

// Seven bands, each followed by a comma, so adding one more band makes eight.
const std::string kEight = "2:000000,2:000000,2:000000,2:000000,2:000000,2:000000,2:000000,";

// Anything from '&' or a single '/' onwards is dropped as a link's tail, while two slashes stay
// part of the last colour. Lists of one band or of eight are refused at band 0. With kEight + "x",
// the count is what gets reported, not the bad eighth band.
INSTANTIATE_TEST_SUITE_P(
    Lists, ReadBandListTest,
    testing::Values(
        SyntaxCase{"Commas", "10:C82850,12:#2060a0,05:FFFFFF",
                   Bands({"10:C82850", "12:2060A0", "5:FFFFFF"})},
        // The page's command, pasted after the '#', "%20" read as a blank.
        SyntaxCase{"TheCommandsBlanks", "10:C82850 12:2060A0", Bands({"10:C82850", "12:2060A0"})},
        SyntaxCase{"BlanksAfterCommas", "5:C82850, 5:000000", Bands({"5:C82850", "5:000000"})},
        SyntaxCase{"BlanksAroundCommas", " 5:C82850 ,\t5:000000 ", Bands({"5:C82850", "5:000000"})},
        SyntaxCase{"NoBreakSpaces", "5:C82850\xC2\xA0" "5:000000\xC2\xA0", Bands({"5:C82850", "5:000000"})},
        SyntaxCase{"ATrailingComma", "5:C82850,5:000000,", Bands({"5:C82850", "5:000000"})},
        SyntaxCase{"ATrailingSlash", "5:C82850,5:000000/", Bands({"5:C82850", "5:000000"})},
        SyntaxCase{"AQueryLikeTail", "5:C82850,5:000000&utm_source=mail&utm_medium=x",
                   Bands({"5:C82850", "5:000000"})},
        SyntaxCase{"ASlashThenAQuery", "5:C82850, 5:000000/?from=chat", Bands({"5:C82850", "5:000000"})},
        SyntaxCase{"ThreeDigits", "5:abc,5:#DEF", Bands({"5:AABBCC", "5:DDEEFF"})},
        SyntaxCase{"SevenMixed", "2:111 3:222, 4:333 ,5:444,6:555  7:666,8:789,",
                   Bands({"2:111111", "3:222222", "4:333333", "5:444444", "6:555555", "7:666666",
                          "8:778899"})},
        SyntaxCase{"Empty", "", Fault(1, E::kNotABand)},
        SyntaxCase{"OnlyATail", "&utm_source=mail", Fault(1, E::kNotABand)},
        SyntaxCase{"OneBand", "10:C82850", Fault(0)},
        SyntaxCase{"OneBandAndAComma", "10:C82850,", Fault(0)},
        SyntaxCase{"TwoTrailingCommas", "10:C82850,12:2060A0,,", Fault(3, E::kNotABand)},
        SyntaxCase{"AnEmptyBand", "10:C82850,,10:C82850", Fault(2, E::kNotABand)},
        SyntaxCase{"AnEmptyBandBetweenBlanks", "10:C82850, ,10:C82850", Fault(2, E::kNotABand)},
        SyntaxCase{"WidthOne", "10:C82850,1:000000", Fault(2, E::kBadWidth)},
        // The blank is not what is wrong here: the colour is.
        SyntaxCase{"FiveDigitsAfterABlank", "5:C82850, 5:00000", Fault(2, E::kBadColour)},
        SyntaxCase{"TwoTrailingSlashes", "5:C82850,5:000000//", Fault(2, E::kBadColour)},
        SyntaxCase{"ASemicolon", "10:C82850;12:2060A0", Fault(1, E::kJoinedBands)},
        SyntaxCase{"ASemicolonLater", "10:C82850,12:2060A0;5:FFFFFF", Fault(2, E::kJoinedBands)},
        SyntaxCase{"EightBands", kEight + "2:000000", Fault(0)},
        SyntaxCase{"EightWithABadOne", kEight + "x", Fault(0)}),
    CaseName);

// Reads a colour with no width, stored as 0x00BBGGRR: "abc" doubles to AABBCC and is stored as
// 0x00CCBBAA. A width, a 0x prefix, a blank inside, or four or five digits give nothing.
TEST(BandSyntaxTest, ReadsAColourAloneAsABandsColour) {
  const struct {
    const char* text;
    std::optional<COLORREF> colour;  // as stored: 0x00BBGGRR
  } cases[] = {
      {"C82850", 0x005028C8u},   {"#c82850", 0x005028C8u},     {" C82850 ", 0x005028C8u},
      {"\tC82850\n", 0x005028C8u}, {"\xC2\xA0" "C82850\xC2\xA0", 0x005028C8u}, {"abc", 0x00CCBBAAu},       {"#FfF", 0x00FFFFFFu},
      {"", std::nullopt},        {"#", std::nullopt},          {"  ", std::nullopt},
      {"12345", std::nullopt},   {"1234", std::nullopt},       {"##123", std::nullopt},
      {"C8 2850", std::nullopt}, {"0x1234", std::nullopt},     {"5:C82850", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBandColour(c.text), c.colour) << "'" << c.text << "'";
}

}  // namespace
