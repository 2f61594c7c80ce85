#include <sys/stat.h>
#include <unistd.h>

#include "cli/destination.h"

namespace cli {
namespace {

bool IsStandardOutput(const struct stat& named) {
  struct stat output {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == named.st_dev &&
         output.st_ino == named.st_ino;
}

}  // namespace

Destination FindDestination(const std::string& path) {
  // stat() goes through /dev/stdout and /proc/self/fd/1 as the kernel does,
  // to a pipe too, where reading the links by hand would end in a name such
  // as "pipe:[1234]" that no folder holds.
  struct stat named {};
  // Nothing there yet, a dangling link or a loop: the replace makes the file
  // or reports why it cannot.
  if (::stat(path.c_str(), &named) != 0) return {DestinationKind::kFile, ""};
  if (S_ISDIR(named.st_mode)) return {DestinationKind::kUnusable, "it is a folder"};
  if (IsStandardOutput(named)) return {DestinationKind::kStandardOutput, ""};
  if (!S_ISREG(named.st_mode)) return {DestinationKind::kDevice, ""};
  return {DestinationKind::kFile, ""};
}

}  // namespace cli
