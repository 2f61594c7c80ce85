#include <csignal>

#include "cli/run.h"
#include "cli/stop_requests.h"

int main(int argc, char** argv) {
  // A reader that went away or a file size limit is a failed write to report,
  // not the end of the process (which would leave the temporary file behind).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  cli::EndOnStopRequests();
  return cli::RunCommandLine(argc, argv);
}
