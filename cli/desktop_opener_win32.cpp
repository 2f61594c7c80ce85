#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include "cli/desktop_opener.h"
#include "cli/windows_text.h"

namespace cli {
namespace {

// The shell's handlers may be COM objects: the thread joins an apartment for
// the call and leaves it after.
class ComApartment {
 public:
  ComApartment()
      : joined_(SUCCEEDED(
            ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (joined_) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool joined_;
};

}  // namespace

// NOASYNC: this process ends right after the call, so the shell must have
// handed the file over before it returns (it does not wait for the viewer).
std::string OpenWithDesktop(const std::string& path) {
  const ComApartment apartment;
  const std::wstring full = FullPath(Widen(path));
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  request.lpVerb = L"open";
  request.lpFile = full.c_str();
  request.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&request)) return "";
  return SystemReason(::GetLastError());
}

}  // namespace cli
