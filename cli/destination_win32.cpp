#include <windows.h>

#include "cli/destination.h"
#include "cli/windows_text.h"

namespace cli {

// Only a disk file is replaced: ReplaceFileW and a move refuse NUL, CON,
// COM1 or \\.\ names ("Bad device type"), and a pipe would not be one any
// more. Opened without any access, which neither changes nor locks it.
Destination FindDestination(const std::string& path) {
  const std::wstring wide = Widen(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {DestinationKind::kUnusable, "it is a folder"};
  }
  const HANDLE file =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Nothing there yet, or a file held by another program: the replace makes
  // it or reports why it cannot.
  if (file == INVALID_HANDLE_VALUE) return {DestinationKind::kFile, ""};
  const DWORD type = ::GetFileType(file);
  ::CloseHandle(file);
  return {type == FILE_TYPE_DISK ? DestinationKind::kFile : DestinationKind::kDevice, ""};
}

}  // namespace cli
