#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/band_table.h"

// What the command line asks for, read from argv alone: no file is touched
// and nothing is printed here.
namespace cli {

constexpr char kStandardOutput[] = "-";
constexpr char kDefaultOutput[] = "prueba.bmp";

struct WriteRequest {
  std::vector<Band> bands;              // from the top; empty: the dialog's default picture
  std::string output = kDefaultOutput;  // kStandardOutput: the bytes go to stdout
  bool open = false;
  // Standard output is written even when it is a terminal.
  bool force = false;
};

struct HelpRequest {};
struct VersionRequest {};

// One line naming the offending argument and what is allowed.
struct ArgumentError {
  std::string message;
};

using Parsed = std::variant<WriteRequest, HelpRequest, VersionRequest, ArgumentError>;

// Reads argv[1..argc-1] from left to right; the first help, version or error
// found decides.
Parsed ParseArguments(int argc, const char* const* argv);

// "usage: bandas-cli ...", without a line end.
std::string UsageLine();
// The usage, what each part means and an example.
std::string HelpText();

}  // namespace cli
