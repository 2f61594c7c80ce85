#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/run.h"
#include "cli/standard_streams.h"
#include "cli/stop_requests.h"
#include "cli/windows_text.h"

// The wide command line, so that a path outside the ANSI code page names the
// file it names; the program reads it as UTF-8.
int wmain(int argc, wchar_t** argv) {
  cli::EndOnStopRequests();
  std::vector<std::string> texts;
  for (int i = 0; i < argc; ++i) {
    std::optional<std::string> text = cli::Narrow(argv[i]);
    if (!text) {
      // Standard error is the last place to report to.
      static_cast<void>(cli::PrintToError("bandas-cli: argument " + std::to_string(i) +
                                          " is not valid Unicode text\n" + cli::UsageLine() +
                                          "\n"));
      return cli::kExitBadArguments;
    }
    texts.push_back(std::move(*text));
  }
  std::vector<const char*> pointers;
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  return cli::RunCommandLine(argc, pointers.data());
}
