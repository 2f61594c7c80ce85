#pragma once

namespace cli {

constexpr int kExitSuccess = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitBadArguments = 2;

// The whole program after start-up: argv in UTF-8, the exit code out.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace cli
