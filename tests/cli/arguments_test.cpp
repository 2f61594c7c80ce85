/*
 * Table-driven tests of the command-line parser: each ArgumentCase holds the arguments after the
 * program's name and the outcome expected of them, built by one of four helpers that fill only the
 * fields that outcome uses. One parameterised test prepends a program name, calls ParseArguments
 * and checks which alternative of the returned variant came back. A write must match bands,
 * output, open and force exactly; an error must be one line that contains every key word.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using cli::ArgumentError;
using cli::ParseArguments;
using cli::WriteRequest;

// Which alternative of cli::Parsed the case expects: WriteRequest, HelpRequest, VersionRequest or
// ArgumentError.
enum class Outcome { kWrite, kHelp, kVersion, kError };

// Fields beyond `outcome` matter only for the outcome that reads them; the others keep their
// defaults and go unchecked.
struct ArgumentCase {
  std::string name;
  std::vector<std::string> arguments;  // after the program's name
  Outcome outcome;
  // Typed "2:123456" is stored 0x563412, as ColorFromRgb turns 0xRRGGBB into 0x00BBGGRR.
  std::vector<Band> bands;  // for kWrite, colours as stored: 0x00BBGGRR
  std::string output = "prueba.bmp";
  bool open = false;
  // Each word is looked for as a substring anywhere in the message, in no set order.
  std::vector<std::string> keyWords = {};  // for kError: all in the one line
  bool force = false;
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

// Without bands this is the default-picture request: a write with an empty band list, since any
// bands given are expected back one for one.
ArgumentCase Writes(std::string name, std::vector<std::string> arguments, std::vector<Band> bands,
                    std::string output = "prueba.bmp", bool open = false) {
  return {std::move(name),  std::move(arguments), Outcome::kWrite,
          std::move(bands), std::move(output),    open};
}

// Expects no bands and no opening, only the force flag and the given output.
ArgumentCase Forced(std::string name, std::vector<std::string> arguments, std::string output) {
  ArgumentCase c = Writes(std::move(name), std::move(arguments), {}, std::move(output));
  c.force = true;
  return c;
}

// Output is left empty and bands empty, though neither is checked for an error.
ArgumentCase Refused(std::string name, std::vector<std::string> arguments,
                     std::vector<std::string> keyWords) {
  return {std::move(name), std::move(arguments), Outcome::kError, {}, "",
          false,           std::move(keyWords)};
}

// Aggregate initialisation keeps the member defaults, so output stays "prueba.bmp" and force
// false; neither is checked for help or version.
ArgumentCase Answers(std::string name, std::vector<std::string> arguments, Outcome outcome) {
  return {std::move(name), std::move(arguments), outcome, {}};
}

class ParseArgumentsTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ParseArgumentsTest, GivesTheRequestOrNamesTheFault) {
  const ArgumentCase& c = GetParam();
  // The parser sees a real argv: index 0 is the program name, and the remaining pointers borrow
  // from the strings of the case, which must stay unchanged until the parse returns.
  std::vector<const char*> argv{"bandas-cli"};
  for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
  const cli::Parsed parsed = ParseArguments(static_cast<int>(argv.size()), argv.data());

  switch (c.outcome) {
    case Outcome::kWrite: {
      const auto* request = std::get_if<WriteRequest>(&parsed);
      // On a wrong alternative the parser's own message is shown if it gave one; the ASSERT stops
      // the test before the null request is read.
      ASSERT_NE(request, nullptr) << (std::holds_alternative<ArgumentError>(parsed)
                                          ? std::get<ArgumentError>(parsed).message
                                          : "not a write");
      // Sizes are compared first, so the loop below never indexes past the request's bands.
      ASSERT_EQ(request->bands.size(), c.bands.size());
      for (std::size_t i = 0; i < c.bands.size(); ++i) {
        EXPECT_EQ(request->bands[i].width, c.bands[i].width) << "band " << i + 1;
        EXPECT_EQ(request->bands[i].color, c.bands[i].color) << "band " << i + 1;
      }
      EXPECT_EQ(request->output, c.output);
      EXPECT_EQ(request->open, c.open);
      EXPECT_EQ(request->force, c.force);
      break;
    }
    case Outcome::kHelp: EXPECT_TRUE(std::holds_alternative<cli::HelpRequest>(parsed)); break;
    case Outcome::kVersion: EXPECT_TRUE(std::holds_alternative<cli::VersionRequest>(parsed)); break;
    case Outcome::kError: {
      const auto* error = std::get_if<ArgumentError>(&parsed);
      ASSERT_NE(error, nullptr);
      // An error must fit on one line, so a message with any line break fails whatever its words.
      EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
      for (const std::string& word : c.keyWords) {
        EXPECT_NE(error->message.find(word), std::string::npos)
            << "'" << word << "' missing from: " << error->message;
      }
      break;
    }
  }
}

// Stored form of the SevenBands case: typed "50:FF0000" becomes {0x0000FF, 50}, and so on for all
// seven.
const std::vector<Band> kSevenBands = {{0x0000FF, 50}, {0x00FF00, 49}, {0xFF0000, 48},
                                       {0x000000, 2},  {0xFFFFFF, 3},  {0x563412, 4},
                                       {0xEFCDAB, 5}};

// Each case's name becomes its test name, so names must be unique and made of letters, digits and
// underscores. Arguments are judged left to right: "--help" before "--bogus" gives help, but
// "--bogus" before "--help" is refused. Three-digit colours repeat each digit, so "10:c85" reads
// as CC8855 and is stored 0x5588CC. Widths must lie from 2 to 50 and the bands number 2 to 7, with
// none at all meaning the default picture.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseArgumentsTest,
    testing::Values(
        Writes("NoArgumentsIsTheDefaultPicture", {}, {}),
        // Typed red first, stored red in the low byte.
        Writes("ColourIsStoredBlueGreenRed", {"2:123456", "50:ABCDEF"},
               {{0x563412, 2}, {0xEFCDAB, 50}}),
        Writes("HashAndEitherCase", {"10:#c82850", "3:#FfFfFf"}, {{0x5028C8, 10}, {0xFFFFFF, 3}}),
        // As pasted: blanks from a document, three digits as CSS has them, and
        // the commas a shell leaves of "10:C82850, 12:2060A0".
        Writes("BlanksAroundABand", {" 5:000000", "2 : fff\t"}, {{0x000000, 5}, {0xFFFFFF, 2}}),
        Writes("ThreeDigitColours", {"10:c85", "3:#0aF"}, {{0x5588CC, 10}, {0xFFAA00, 3}}),
        Writes("ACommaAfterABand", {"10:C82850,", "12:2060A0"}, {{0x5028C8, 10}, {0xA06020, 12}}),
        Writes("LeadingZerosInTheWidth", {"05:000000", "002:0000ff"},
               {{0x000000, 5}, {0xFF0000, 2}}),
        Writes("SevenBands",
               {"50:FF0000", "49:00FF00", "48:0000FF", "2:000000", "3:FFFFFF", "4:123456",
                "5:ABCDEF"},
               kSevenBands),
        Writes("OptionsBetweenBands", {"3:111111", "-o", "out.bmp", "--open", "4:222222"},
               {{0x111111, 3}, {0x222222, 4}}, "out.bmp", true),
        Writes("LongOutputOption", {"--output", "a b.bmp"}, {}, "a b.bmp"),
        Writes("OutputWithEquals", {"--output=x.bmp", "2:000000", "2:FFFFFF"},
               {{0x000000, 2}, {0xFFFFFF, 2}}, "x.bmp"),
        // The value is taken as it stands, whatever it looks like.
        Writes("OutputStartingWithADash", {"-o", "-x.bmp"}, {}, "-x.bmp"),
        Writes("StandardOutput", {"-o", "-"}, {}, "-"),
        Forced("ForceShort", {"-f", "-o", "-"}, "-"),
        Forced("ForceLongAfterTheOutput", {"-o", "-", "--force"}, "-"),
        // Nothing to force with a file; accepted all the same, as compressors do.
        Forced("ForceWithAFile", {"--force", "-o", "a.bmp"}, "a.bmp"),
        Answers("ShortHelp", {"-h"}, Outcome::kHelp),
        Answers("HelpAfterBands", {"2:000000", "--help"}, Outcome::kHelp),
        Answers("HelpBeforeABadArgument", {"--help", "--bogus"}, Outcome::kHelp),
        Answers("Version", {"--version", "1:x"}, Outcome::kVersion),
        Refused("UnknownOption", {"--colour"},
                {"unknown option", "'--colour'", "--output", "--force"}),
        Refused("ForceWithAValue", {"--force=yes"}, {"unknown option", "'--force=yes'"}),
        Refused("LoneDash", {"-"}, {"unknown option", "'-'"}),
        Refused("BadArgumentBeforeHelp", {"--bogus", "--help"}, {"'--bogus'"}),
        Refused("NoColon", {"10-C82850", "2:000000"}, {"'10-C82850'", "WIDTH:COLOUR"}),
        Refused("EmptyArgument", {""}, {"''", "WIDTH:COLOUR"}),
        Refused("WidthOne", {"1:000000", "2:000000"}, {"'1:000000'", "2 to 50"}),
        Refused("WidthFiftyOne", {"2:000000", "51:000000"}, {"'51:000000'", "2 to 50"}),
        Refused("WidthZero", {"0:000000", "2:000000"}, {"'0:000000'", "2 to 50"}),
        Refused("WidthPastAnyInteger", {"99999999999999999999:000000", "2:000000"}, {"2 to 50"}),
        Refused("WidthWithSign", {"+5:000000", "2:000000"}, {"'+5:000000'", "2 to 50"}),
        Refused("WidthMissing", {":000000", "2:000000"}, {"2 to 50"}),
        Refused("ColourFiveDigits", {"5:C8285", "2:000000"}, {"'5:C8285'", "six hex digits"}),
        Refused("ColourSevenDigits", {"5:#C828500", "2:000000"}, {"six hex digits"}),
        Refused("ColourNotHex", {"5:C8285G", "2:000000"}, {"six hex digits"}),
        Refused("ColourHashOnly", {"5:#", "2:000000"}, {"six hex digits"}),
        Refused("ColourTwoHashes", {"5:##C82850", "2:000000"}, {"six hex digits"}),
        Refused("SecondColon", {"5:C82850:", "2:000000"}, {"six hex digits"}),
        Refused("ColourFourDigits", {"5:C828", "2:000000"}, {"'5:C828'", "six hex digits", "three"}),
        Refused("TwoBandsInOneArgument", {"10:C82850,12:2060A0"},
                {"'10:C82850,12:2060A0'", "more than one band", "argument of its own"}),
        Refused("SomethingAfterABand", {"10:C82850 x", "2:000000"}, {"'10:C82850 x'", "WIDTH:COLOUR"}),
        Refused("OneBand", {"5:000000"}, {"'5:000000'", "2 to 7 bands"}),
        Refused("EightBands",
                {"2:010101", "2:020202", "2:030303", "2:040404", "2:050505", "2:060606", "2:070707",
                 "2:080808"},
                {"'2:080808'", "band 8", "2 to 7 bands"}),
        Refused("OutputWithoutFile", {"2:000000", "2:FFFFFF", "-o"}, {"'-o'", "FILE"}),
        Refused("OutputEmpty", {"--output="}, {"'--output'", "FILE"}),
        Refused("OutputTwice", {"-o", "a.bmp", "--output", "b.bmp"}, {"'--output'", "twice"}),
        Refused("OpenStandardOutput", {"--open", "-o", "-"}, {"'--open'", "standard output"})),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

}  // namespace
