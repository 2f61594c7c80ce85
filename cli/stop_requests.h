#pragma once

#include <string>

// A request to stop the program from outside: SIGINT, SIGTERM or SIGHUP, and
// on Windows Ctrl+C, Ctrl+Break or closing the console (counted as SIGINT,
// SIGINT and SIGHUP). One implementation per platform, chosen by the build.
namespace cli {

// From now on a stop request removes the file named by SetFileToRemoveOnStop,
// if any, and ends the program with 128 + the signal's number, the status a
// shell shows for a program the signal killed. A signal that whoever started
// the program set to be ignored stays ignored. Called once, at start-up.
void EndOnStopRequests();

// While one lives, a stop request waits, so that a file and the name that
// the request would remove never disagree. Scopes may nest.
class StopRequestsHeld {
 public:
  StopRequestsHeld();
  ~StopRequestsHeld();
  StopRequestsHeld(const StopRequestsHeld&) = delete;
  StopRequestsHeld& operator=(const StopRequestsHeld&) = delete;
};

// The file (UTF-8 path) that a stop request removes; "" for none. Only while
// a StopRequestsHeld lives.
void SetFileToRemoveOnStop(const std::string& path);

}  // namespace cli
