#include "cli/run.h"

#include <string>
#include <variant>
#include <vector>

#include "bandas_version.h"
#include "cli/arguments.h"
#include "cli/desktop_opener.h"
#include "cli/destination.h"
#include "cli/device_file.h"
#include "cli/replacing_file.h"
#include "cli/standard_streams.h"
#include "core/band_table.h"
#include "core/bmp_writer.h"
#include "core/canvas.h"
#include "core/stripe_renderer.h"

namespace cli {
namespace {

constexpr char kProgramName[] = "bandas-cli";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Standard error is the last place to report to: when it fails as well, the
// exit code alone tells what happened.
void Complain(const std::string& line, const std::string& after = "") {
  static_cast<void>(PrintToError(std::string(kProgramName) + ": " + line + "\n" + after));
}

int Refuse(const ArgumentError& error) {
  Complain(error.message, UsageLine() + "\n");
  return kExitBadArguments;
}

int Print(const std::string& text) {
  if (PrintToOutput(text)) return kExitSuccess;
  Complain("cannot write to standard output");
  return kExitWriteFailed;
}

// Drawn through the dialog's own band table, so that the defaults and the
// slots are exactly the ones "Crear" draws.
CanvasPtr DrawPicture(const std::vector<Band>& bands) {
  ResetBandTable();
  if (!bands.empty()) SetBandPattern(bands.data(), static_cast<std::int16_t>(bands.size()));
  CanvasPtr canvas = CreateCanvas(kPictureWidth, kPictureHeight);
  ClearCanvas(canvas.get());
  RenderStripes(canvas.get(), GetBandTable(), GetBandCount());
  return canvas;
}

int WriteToStandardOutput(const Canvas& canvas) {
  StandardOutput output;
  if (WriteBmp(canvas, output)) return kExitSuccess;
  Complain("cannot write to standard output: " + output.Failure());
  return kExitWriteFailed;
}

int WriteIntoDevice(const Canvas& canvas, const std::string& path) {
  DeviceFile device(path);
  if (device.IsOpen() && WriteBmp(canvas, device) && device.Close()) return kExitSuccess;
  Complain("cannot write " + Quoted(path) + ": " + device.Failure());
  return kExitWriteFailed;
}

std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

int ReplaceFile(const Canvas& canvas, const WriteRequest& request) {
  ReplacingFile file(request.output);
  if (!file.IsOpen() || !WriteBmp(canvas, file) || !file.Commit()) {
    if (file.Replaced()) {
      Complain("wrote " + Quoted(request.output) +
               " but cannot make sure that it would survive a power cut: " + file.Failure());
    } else {
      Complain("cannot write " + Quoted(request.output) + ": " + file.Failure());
    }
    return kExitWriteFailed;
  }
  // Written all the same: what is missing is the user's to see, not a failure.
  const std::vector<std::string>& notKept = file.AttributesNotKept();
  if (!notKept.empty()) {
    Complain("wrote " + Quoted(request.output) + " without the old file's " +
             (notKept.size() == 1 ? "attribute " : "attributes ") + Listed(notKept) +
             ", which this user may not set");
  }
  if (!request.open) return kExitSuccess;
  const std::string reason = OpenWithDesktop(request.output);
  if (reason.empty()) return kExitSuccess;
  Complain("wrote " + Quoted(request.output) + " but cannot open it: " + reason);
  return kExitWriteFailed;
}

// Three megabytes of binary would flood the screen and could leave the
// terminal in a state of its own: it takes a redirection, or --force.
constexpr char kTerminalRefusal[] =
    "standard output is a terminal: redirect it to a file or a program (> FILE, | PROGRAM), "
    "or use -o FILE; -f writes to the terminal anyway";

Destination DestinationOf(const WriteRequest& request) {
  if (request.output == kStandardOutput) return {DestinationKind::kStandardOutput, ""};
  return FindDestination(request.output);
}

// What FILE is decides the way the bytes go, and any refusal comes before
// anything is drawn or written.
int Write(const WriteRequest& request) {
  const Destination destination = DestinationOf(request);
  if (destination.kind == DestinationKind::kStandardOutput && !request.force &&
      StandardOutputIsTerminal()) {
    return Refuse(ArgumentError{kTerminalRefusal});
  }
  if (request.open && destination.kind != DestinationKind::kFile) {
    return Refuse(
        ArgumentError{"'--open' needs a file to open; " + Quoted(request.output) + " is none"});
  }
  if (destination.kind == DestinationKind::kUnusable) {
    Complain("cannot write " + Quoted(request.output) + ": " + destination.reason);
    return kExitWriteFailed;
  }
  const CanvasPtr canvas = DrawPicture(request.bands);
  if (!canvas) {
    Complain("not enough memory for the picture");
    return kExitWriteFailed;
  }
  switch (destination.kind) {
    case DestinationKind::kStandardOutput: return WriteToStandardOutput(*canvas);
    case DestinationKind::kDevice: return WriteIntoDevice(*canvas, request.output);
    case DestinationKind::kFile: return ReplaceFile(*canvas, request);
    case DestinationKind::kUnusable: break;  // refused above
  }
  return kExitWriteFailed;
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
  const Parsed parsed = ParseArguments(argc, argv);
  if (const auto* error = std::get_if<ArgumentError>(&parsed)) return Refuse(*error);
  if (std::holds_alternative<HelpRequest>(parsed)) return Print(HelpText());
  if (std::holds_alternative<VersionRequest>(parsed)) {
    return Print(std::string(kProgramName) + " " + BANDAS_VERSION_TEXT + "\n");
  }
  return Write(std::get<WriteRequest>(parsed));
}

}  // namespace cli
