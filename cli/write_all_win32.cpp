/*
 * Repeats WriteFile until all bytes are out, asking for at most MAXDWORD each time; a write that
 * takes nothing fails instead of looping forever.
 */
#include "cli/write_all_win32.h"

namespace cli {

bool WriteAll(HANDLE handle, const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD request = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(handle, next, request, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    next += written;
    size -= written;
  }
  return true;
}

}  // namespace cli
