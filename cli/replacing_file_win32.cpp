#include <windows.h>

#include <utility>

#include "cli/replacing_file.h"
#include "cli/stop_requests.h"
#include "cli/windows_text.h"
#include "cli/write_all_win32.h"

namespace cli {
namespace {

// Names taken by earlier runs that died are stepped over, up to this many.
constexpr int kNameTries = 100;

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// The folder part of a path, separator included; "" for a bare name.
std::string FolderOf(const std::string& path) {
  // "C:name" is a name in drive C's current folder.
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Errors after which the new file is moved into place instead: the file
// went in the meantime, or the volume cannot replace one file by another
// (the old name is then already free when the move could not follow).
bool MoveInstead(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_PARAMETER: return true;
    default: return false;
  }
}

// The flush of the file itself reaches its entry in the folder too: the
// file system's journal, which holds the change of name, is written first.
bool FlushFile(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = ::FlushFileBuffers(file);
  const DWORD reason = ::GetLastError();
  ::CloseHandle(file);
  ::SetLastError(reason);
  return flushed;
}

// What the user may set on a file and expects to stay when it is replaced;
// read-only refuses the replace instead.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

ReplacingFile::ReplacingFile(const std::string& path) : path_(path) {
  const std::string stem =
      FolderOf(path) + ".bandas-cli-" + std::to_string(::GetCurrentProcessId()) + "-";
  // A console event between the create and the record of the name would
  // leave the file behind.
  const StopRequestsHeld held;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string candidate = stem + std::to_string(attempt) + ".tmp";
    // Shared for deletion only: the console's handler removes the file while
    // this handle is still open on the writing thread.
    const HANDLE file = ::CreateFileW(Widen(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(file);
      temporary_ = std::move(candidate);
      SetFileToRemoveOnStop(temporary_);
      return;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  Fail();
}

ReplacingFile::~ReplacingFile() { Discard(); }

bool ReplacingFile::Write(const void* data, std::size_t size) {
  if (!IsOpen()) return false;
  return WriteAll(AsHandle(handle_), data, size) || Fail();
}

bool ReplacingFile::Commit() {
  if (!IsOpen()) return false;
  // The data reaches the disk before the name points at it: otherwise a power
  // cut could leave `path` naming a file whose blocks were never written.
  if (!::FlushFileBuffers(AsHandle(handle_))) return Fail();
  if (!::CloseHandle(AsHandle(std::exchange(handle_, kClosed)))) return Fail();
  const std::wstring from = FullPath(Widen(temporary_));
  const std::wstring to = FullPath(Widen(path_));
  bool moved = false;
  {
    // Once moved, the name is no longer the temporary file's to remove.
    const StopRequestsHeld held;
    // ReplaceFileW gives the new file the old one's attributes, security and
    // creation time, as the user set them; a move would carry the temporary
    // file's own.
    // A folder in the way is left to the move to refuse (Wine's ReplaceFileW
    // would move it aside).
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    const bool exists =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // ReplaceFileW carries them over by itself, Wine's does not; set here,
    // they also stay when the move stands in for it.
    const DWORD kept = exists ? attributes & kKeptAttributes : 0;
    if (kept != 0 && !::SetFileAttributesW(from.c_str(), kept)) {
      return Fail();
    }
    if (!exists || !::ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      if (exists && !MoveInstead(::GetLastError())) return Fail();
      // Write-through: the move is on the disk too when the call returns.
      if (!::MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Fail();
      }
      moved = true;
    }
    SetFileToRemoveOnStop("");
    temporary_.clear();
    replaced_ = true;
  }
  return moved || FlushFile(to) || Fail();
}

bool ReplacingFile::Fail() {
  if (failure_.empty()) failure_ = SystemReason(::GetLastError());
  Discard();
  return false;
}

void ReplacingFile::Discard() {
  const StopRequestsHeld held;
  if (IsOpen()) ::CloseHandle(AsHandle(std::exchange(handle_, kClosed)));
  if (!temporary_.empty()) {
    ::DeleteFileW(Widen(temporary_).c_str());
    SetFileToRemoveOnStop("");
    temporary_.clear();
  }
}

}  // namespace cli
