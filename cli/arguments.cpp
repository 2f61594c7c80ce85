/*
 * Turns argv into one of four outcomes: a write request, help, version, or a one-line error naming
 * the argument at fault. Arguments are read left to right: options set fields of the request, and
 * anything else must be a band. Band text is read by ReadBandText, and its error kinds become
 * messages that quote the argument. The count of bands and the clash between --open and standard
 * output are checked only after the loop, so argument order does not matter for them.
 */
#include "cli/arguments.h"

#include <cstring>
#include <optional>

#include "core/band_syntax.h"

namespace cli {
namespace {

// The bounds come from the band syntax in core. An empty band list is allowed apart from these
// bounds.
constexpr std::size_t kMinBandArguments = kMinBands;
constexpr std::size_t kMaxBandArguments = kMaxBands;

// Used to match the option, to find where the value starts in "--output=FILE", and to name the
// option in errors for both forms.
constexpr char kOutputLong[] = "--output";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Gives messages of the form "band '12:XYZ': what is wrong".
ArgumentError BandError(const std::string& argument, const std::string& what) {
  return ArgumentError{"band " + Quoted(argument) + ": " + what};
}

// A band, or the error that names what is wrong with it.
std::variant<Band, ArgumentError> ReadBand(const std::string& argument) {
  const auto band = ReadBandText(argument);
  if (const Band* read = std::get_if<Band>(&band)) return *read;
  // kBadColour leaves the switch and gets the colour message returned after it.
  switch (std::get<BandTextError>(band)) {
    case BandTextError::kNotABand:
      return ArgumentError{Quoted(argument) + " is not a band: write WIDTH:COLOUR, e.g. 10:C82850"};
    case BandTextError::kBadWidth:
      return BandError(argument, "the width must be a whole number from 2 to 50");
    case BandTextError::kJoinedBands:
      return ArgumentError{Quoted(argument) +
                           " holds more than one band: give each band as an argument of its own, "
                           "e.g. 10:C82850 12:2060A0"};
    case BandTextError::kBadColour: break;
  }
  return BandError(argument,
                   "the colour must be six hex digits, red first (C82850 or #C82850), "
                   "or three that stand for six (C85 for CC8855)");
}

// Called only for a band count that is not empty and out of bounds. Too few can only be one band
// when the minimum is 2. Otherwise bands[kMaxBandArguments] is the first extra band: with eight
// bands it quotes the eighth as "band 8".
ArgumentError CountError(const std::vector<std::string>& bands) {
  if (bands.size() == 1) {
    return ArgumentError{Quoted(bands[0]) +
                         " is the only band: give 2 to 7 bands, or none for the default picture"};
  }
  return ArgumentError{Quoted(bands[kMaxBandArguments]) + " is band " +
                       std::to_string(kMaxBandArguments + 1) + ": give 2 to 7 bands"};
}

bool IsOutputOption(const std::string& argument) {
  return argument == "-o" || argument == kOutputLong;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A second output option is an error even when it names the same file. An empty value comes from
// -o as the last argument or from "--output=" with nothing after it.
std::optional<ArgumentError> SetOutput(WriteRequest& request, bool& outputGiven,
                                       const std::string& option, const std::string& value) {
  if (outputGiven) return ArgumentError{Quoted(option) + ": the output is given twice; give one"};
  if (value.empty()) {
    return ArgumentError{Quoted(option) + " needs a FILE, or - for standard output"};
  }
  request.output = value;
  outputGiven = true;
  return std::nullopt;
}

}  // namespace

// The leftmost deciding argument wins: "xyz --help" gives the band error for xyz, and "--help xyz"
// gives help.
Parsed ParseArguments(int argc, const char* const* argv) {
  WriteRequest request;
  bool outputGiven = false;
  std::vector<std::string> bandArguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::optional<ArgumentError> error;
    if (argument == "-h" || argument == "--help") {
      return HelpRequest{};
    } else if (argument == "--version") {
      return VersionRequest{};
    } else if (argument == "--open") {
      request.open = true;
    } else if (argument == "-f" || argument == "--force") {
      request.force = true;
    } else if (IsOutputOption(argument)) {
      // The next argument is taken as the value whatever it looks like, so "-o -" means standard
      // output and "-o --help" names a file called --help.
      const std::string value = i + 1 < argc ? argv[++i] : "";
      error = SetOutput(request, outputGiven, argument, value);
    } else if (StartsWith(argument, "--output=")) {
      // The +1 skips the "=" after "--output".
      error = SetOutput(request, outputGiven, kOutputLong,
                        argument.substr(std::strlen(kOutputLong) + 1));
    } else if (StartsWith(argument, "-")) {
      error = ArgumentError{
          "unknown option " + Quoted(argument) +
          " (options: -o FILE, --output FILE, -f, --force, --open, -h, --help, --version)"};
    } else {
      auto band = ReadBand(argument);
      if (auto* bad = std::get_if<ArgumentError>(&band)) return *bad;
      request.bands.push_back(std::get<Band>(band));
      // Kept in step with request.bands, so CountError can quote the text as the user typed it.
      bandArguments.push_back(argument);
    }
    if (error) return *error;
  }
  if (!request.bands.empty() &&
      (request.bands.size() < kMinBandArguments || request.bands.size() > kMaxBandArguments)) {
    return CountError(bandArguments);
  }
  // Checked after the loop, so "--open -o -" and "-o - --open" are refused alike.
  if (request.open && request.output == kStandardOutput) {
    return ArgumentError{"'--open' needs a file to open; standard output is none"};
  }
  return request;
}

std::string UsageLine() { return "usage: bandas-cli [-o FILE] [-f] [--open] [WIDTH:COLOUR ...]"; }

std::string HelpText() {
  // Starts with UsageLine, so the first line of help and the usage line are the same text.
  return UsageLine() +
         "\n"
         "Writes a 1200 x 900 24-bit BMP of horizontal colour bands: the bands from\n"
         "the top, then one white row, repeated down the picture.\n"
         "\n"
         "  WIDTH:COLOUR       one band: WIDTH 2 to 50 pixels, COLOUR six hex digits,\n"
         "                     red first (C82850 or #C82850), or three that stand\n"
         "                     for six (C85 for CC8855); 2 to 7 bands, or none for\n"
         "                     two grey bands of 5 pixels\n"
         "  -o, --output FILE  where to write (default prueba.bmp; - for standard output,\n"
         "                     refused when that is a terminal)\n"
         "  -f, --force        write to standard output even when it is a terminal\n"
         "  --open             open the picture in the desktop's viewer once written\n"
         "  -h, --help         this text\n"
         "  --version          the program's version\n"
         "\n"
         "A FILE that is a regular file, or none yet, is replaced only once the new\n"
         "picture is whole: a new file takes its name, so any other name of a\n"
         "hard-linked FILE keeps the old picture. The new file keeps the old one's\n"
         "mode (permissions, sticky bit), ACL and extended attributes, and its owner\n"
         "and group where this user may set them (root both; anyone else the group,\n"
         "when a member of it), else this user's own; an attribute this user may not\n"
         "set (security.*) is named in a warning. The set-user-ID and set-group-ID\n"
         "bits stay for root; for anyone else the kernel clears them as the picture\n"
         "is written, as on any write to such a file (set-group-ID only where group\n"
         "execute is set). Until the picture is whole, the new file lets no one read\n"
         "it whom the old FILE kept out. A new FILE gets the mode that any new file\n"
         "gets (the umask). On Windows the old file's attributes and security stay\n"
         "instead. A FILE that is a symbolic link is followed: the file that it\n"
         "points to is replaced, and the link stays.\n"
         "\n"
         "Anything else that FILE names is written into as it is, as the shell's >\n"
         "does, and stays what it was: a device, a FIFO, a terminal (NUL, CON and\n"
         "\\\\.\\ names on Windows). /dev/stdout, or any name of the file that standard\n"
         "output is, is written through standard output.\n"
         "\n"
         "Example:\n"
         "  bandas-cli -o flag.bmp 10:C82850 4:FFFFFF 10:#1E50A0\n";
}

}  // namespace cli
