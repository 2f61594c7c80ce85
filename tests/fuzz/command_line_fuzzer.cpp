// Every input is read twice: as a command line, one argument per line, by
// the argument reader; and whole, as one band and as a list of bands (the
// form a link carries), by the band syntax. What the readers
// accept must obey the rules they promise; the sanitizers catch the rest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arguments.h"
#include "core/band_syntax.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken rule: %s\n", what);
  std::abort();
}

bool SameBand(const Band& a, const Band& b) { return a.color == b.color && a.width == b.width; }

// A band that was read is one the picture can draw, and its written form
// reads back as itself.
void CheckBand(const Band& band) {
  Require(band.width >= kMinBandWidth && band.width <= kMaxBandWidth, "width from 2 to 50");
  Require(band.color <= kWhite, "colour within 24 bits");
  const auto again = ReadBandText(BandText(band));
  Require(std::holds_alternative<Band>(again), "BandText reads back");
  Require(SameBand(std::get<Band>(again), band), "BandText reads back as the same band");
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

// A good band put in front of a text read as a list.
constexpr char kFirstBand[] = "2:000000,";

bool IsList(const std::variant<std::vector<Band>, BandListError>& read) {
  return std::holds_alternative<std::vector<Band>>(read);
}

// The fault named is `error` in band `band`; where that is "not a band" the
// text may have been nothing at all (or only what ends a link), which after
// one good band leaves one band too few instead.
bool SameFault(const BandListError& named, int band, BandTextError error) {
  if (named.band == band && named.error == error) return true;
  return error == BandTextError::kNotABand && band <= 2 && named.band == 0;
}

// A band that is read alone is read the same way as a link's second band;
// one refused alone for its width or colour is refused there for the same
// reason, where nothing in it separates bands or ends a link.
void CheckBandText(std::string_view text) {
  const auto read = ReadBandText(text);
  const auto second = ReadBandList(kFirstBand + std::string(text));
  if (const Band* band = std::get_if<Band>(&read)) {
    CheckBand(*band);
    Require(IsList(second) && std::get<std::vector<Band>>(second).size() == 2 &&
                SameBand(std::get<std::vector<Band>>(second)[1], *band),
            "a band read alone is read as a link's second band");
    return;
  }
  if (text.find_first_of(", \t\n\r\f\v\xC2&?/") != std::string_view::npos) return;
  Require(!IsList(second), "a band refused alone is refused in a link");
  Require(SameFault(std::get<BandListError>(second), 2, std::get<BandTextError>(read)),
          "a band refused alone is refused in a link for the same reason");
}

// A list that was read has 2 to 7 bands and is read back as itself from its
// written form, with commas, with blanks after them and with blanks alone (the
// command's form). A good band put in front moves a refusal on by one band;
// a count that was wrong stays wrong, or becomes right.
void CheckBandList(std::string_view text) {
  const auto read = ReadBandList(text);
  if (const auto* bands = std::get_if<std::vector<Band>>(&read)) {
    Require(bands->size() >= kMinBands && bands->size() <= kMaxBands, "2 to 7 bands");
    for (const char* separator : {",", ", ", " "}) {
      std::string written;
      for (const Band& band : *bands) {
        CheckBand(band);
        written += (written.empty() ? "" : separator) + BandText(band);
      }
      const auto again = ReadBandList(written);
      Require(IsList(again), "a written list reads back");
      const auto& bandsAgain = std::get<std::vector<Band>>(again);
      Require(bandsAgain.size() == bands->size(), "a written list reads back as as many bands");
      for (std::size_t i = 0; i < bands->size(); ++i) {
        Require(SameBand(bandsAgain[i], (*bands)[i]), "a written list reads back as itself");
      }
    }
    return;
  }
  const BandListError error = std::get<BandListError>(read);
  Require(error.band >= 0 && error.band <= kMaxBands, "a band that may be there");
  const auto moved = ReadBandList(kFirstBand + std::string(text));
  if (error.band == 0) {
    Require(IsList(moved) || std::get<BandListError>(moved).band == 0,
            "a count error is no fault of a band");
    return;
  }
  Require(!IsList(moved), "a band in front mends no refused band");
  const BandListError movedError = std::get<BandListError>(moved);
  if (error.band == kMaxBands) {
    Require(movedError.band == 0, "a band in front of seven makes eight");
  } else {
    Require(SameFault(movedError, error.band + 1, error.error),
            "a band in front moves the fault on by one band");
  }
}

void CheckCommandLine(std::string_view text) {
  std::vector<std::string> arguments = {"bandas-cli"};
  if (!text.empty()) {
    for (std::string_view line : Split(text, '\n')) arguments.emplace_back(line);
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  const cli::Parsed parsed = cli::ParseArguments(static_cast<int>(arguments.size()), argv.data());
  if (const auto* error = std::get_if<cli::ArgumentError>(&parsed)) {
    Require(!error->message.empty(), "an error says what is wrong");
  } else if (const auto* request = std::get_if<cli::WriteRequest>(&parsed)) {
    const std::size_t count = request->bands.size();
    Require(count == 0 || (count >= kMinBands && count <= kMaxBands), "0 or 2 to 7 bands");
    for (const Band& band : request->bands) CheckBand(band);
    Require(!request->output.empty(), "an output to write");
    Require(!(request->open && request->output == cli::kStandardOutput),
            "nothing to open on standard output");
    // As the reader sees each argument: up to its first NUL.
    bool forceGiven = false;
    for (const char* argument : argv) {
      forceGiven = forceGiven || (argument != nullptr && (std::strcmp(argument, "-f") == 0 ||
                                                          std::strcmp(argument, "--force") == 0));
    }
    // An output value "-f" is a file's name, not the option; force then
    // comes from another argument only.
    Require(!request->force || forceGiven, "force only when asked for");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckCommandLine(text);
  CheckBandText(text);
  CheckBandList(text);
  return 0;
}
