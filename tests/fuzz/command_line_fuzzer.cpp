// Every input is read twice: as a command line, one argument per line, by
// the argument reader; and whole, as one band and as a comma-separated list
// of bands (the form a link carries), by the band syntax. What the readers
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

void CheckBandText(std::string_view text) {
  const auto read = ReadBandText(text);
  if (const Band* band = std::get_if<Band>(&read)) CheckBand(*band);
}

// A list that was read has 2 to 7 bands and is written back as itself; a
// list refused names a band that is refused alone for the same reason.
void CheckBandList(std::string_view text) {
  const auto read = ReadBandList(text, ',');
  const std::vector<std::string_view> parts = Split(text, ',');
  if (const auto* bands = std::get_if<std::vector<Band>>(&read)) {
    Require(bands->size() >= kMinBands && bands->size() <= kMaxBands, "2 to 7 bands");
    Require(bands->size() == parts.size(), "one band for each part");
    std::string written;
    for (const Band& band : *bands) {
      CheckBand(band);
      written += (written.empty() ? "" : ",") + BandText(band);
    }
    const auto again = ReadBandList(written, ',');
    Require(std::holds_alternative<std::vector<Band>>(again), "a written list reads back");
    const auto& bandsAgain = std::get<std::vector<Band>>(again);
    for (std::size_t i = 0; i < bands->size(); ++i) {
      Require(SameBand(bandsAgain[i], (*bands)[i]), "a written list reads back as itself");
    }
    return;
  }
  const BandListError error = std::get<BandListError>(read);
  if (error.band == 0) {
    Require(parts.size() < kMinBands || parts.size() > kMaxBands, "a count error needs a count");
    return;
  }
  Require(error.band >= 1 && error.band <= static_cast<int>(parts.size()), "a band that is there");
  const auto alone = ReadBandText(parts[error.band - 1]);
  Require(
      std::holds_alternative<BandTextError>(alone) && std::get<BandTextError>(alone) == error.error,
      "the band named is refused alone for the same reason");
  for (int i = 0; i + 1 < error.band; ++i) {
    Require(std::holds_alternative<Band>(ReadBandText(parts[i])), "the bands before it are good");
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
