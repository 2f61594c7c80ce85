#pragma once

#include <string>

namespace cli {

// What the FILE of -o is, found before anything is drawn or written: the way
// the bytes get there follows from it. One implementation per platform,
// chosen by the build.
enum class DestinationKind {
  // A regular file, or none yet: replaced whole (replacing_file.h).
  kFile,
  // Anything else that takes bytes (a device, a FIFO, a terminal; NUL, CON
  // and \\.\ names on Windows): opened and written into as it is, as the
  // shell's `>` does (device_file.h), so that it stays what it was.
  kDevice,
  // The very file that standard output is (/dev/stdout, /proc/self/fd/1, or
  // the same file as descriptor 1): written through standard output, at its
  // place, so that what the shell wrote around it stays.
  kStandardOutput,
  // Nothing can be written there (a folder); `reason` says why.
  kUnusable,
};

struct Destination {
  DestinationKind kind;
  std::string reason;  // for kUnusable
};

// `path` is UTF-8; symbolic links are followed.
Destination FindDestination(const std::string& path);

}  // namespace cli
