// A writer that stops part-way through its temporary file and waits there,
// so that a test can send a console event while a write is in progress, as
// it would reach bandas-cli.exe on a slow disk. The event is handled by the
// command line's own code.   cli_part_writer TARGET READY
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/replacing_file.h"
#include "cli/stop_requests.h"
#include "cli/windows_text.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::optional<std::string> target = cli::Narrow(argv[1]);
  if (!target) return 2;
  cli::EndOnStopRequests();
  cli::ReplacingFile file(*target);
  const std::vector<char> part(1 << 20, 'x');
  if (!file.IsOpen() || !file.Write(part.data(), part.size())) return 1;
  // The test may send the event once this file exists.
  const HANDLE ready =
      ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(ready);
  ::Sleep(60000);
  // Only when no event came.
  return file.Write(part.data(), part.size()) && file.Commit() ? 0 : 1;
}
