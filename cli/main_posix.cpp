#include <csignal>

#include "cli/run.h"
#include "cli/stop_requests.h"

int main(int argc, char** argv) {
  // A file size limit is a failed write to report, not the end of the
  // process (which would leave the temporary file behind). SIGPIPE is left
  // as it came: a reader that went away ends the program silently, as it
  // ends cat, and only a pipe, never the temporary file, can raise it.
  std::signal(SIGXFSZ, SIG_IGN);
  cli::EndOnStopRequests();
  return cli::RunCommandLine(argc, argv);
}
