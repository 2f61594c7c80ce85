#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "cli/standard_streams.h"
#include "cli/windows_text.h"

namespace cli {
namespace {

// _write takes an unsigned count and may take less than it was given.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const unsigned request = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
    const int written = ::_write(fd, next, request);
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// A console shows UTF-16; anything else (a file, a pipe) gets the UTF-8 bytes.
bool PrintText(int fd, const std::string& text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    return WriteAll(fd, text.data(), text.size());
  }
  std::wstring wide = Widen(text);
  std::wstring lines;
  for (wchar_t c : wide) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  DWORD written = 0;
  return ::WriteConsoleW(handle, lines.data(), static_cast<DWORD>(lines.size()), &written,
                         nullptr) &&
         written == lines.size();
}

}  // namespace

// The picture's bytes must reach the reader unchanged: no LF becomes CR LF.
StandardOutput::StandardOutput() { ::_setmode(::_fileno(stdout), _O_BINARY); }

bool StandardOutput::Write(const void* data, std::size_t size) {
  if (WriteAll(::_fileno(stdout), data, size)) return true;
  if (failure_.empty()) failure_ = std::strerror(errno);
  return false;
}

// A console answers GetConsoleMode; a file, a pipe or NUL does not (where
// _isatty would call NUL a terminal too).
bool StandardOutputIsTerminal() {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stdout)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

bool PrintToOutput(const std::string& text) { return PrintText(::_fileno(stdout), text); }

bool PrintToError(const std::string& text) { return PrintText(::_fileno(stderr), text); }

}  // namespace cli
