// The platform's part of one press of "Crear", and nothing else: a button's
// click reported to its window, the file calls on "prueba.bmp" beside this
// program, one fill of a picture's worth of memory and the shell's "open".
// The black-box driver clicks this button exactly as it clicks "Crear", so
// the difference between the two is what the program adds.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>

namespace {

constexpr int kButton = 1;
constexpr DWORD kPixelBytes = 1200 * 3 * 900;
constexpr DWORD kHeaderSizes[] = {14, 40};

wchar_t PicturePath[MAX_PATH + 16];
unsigned char* Pixels;

void FindPicturePath() {
  const DWORD length = ::GetModuleFileNameW(nullptr, PicturePath, MAX_PATH);
  wchar_t* slash = std::wcsrchr(PicturePath, L'\\');
  if (length == 0 || length >= MAX_PATH || !slash) return;
  std::wcscpy(slash + 1, L"prueba.bmp");
}

void DoTheWork() {
  ::SetFileAttributesW(PicturePath, 0);
  ::DeleteFileW(PicturePath);
  std::memset(Pixels, 0xFF, kPixelBytes);
  const HANDLE file = ::CreateFileW(PicturePath, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    for (DWORD size : kHeaderSizes) ::WriteFile(file, Pixels, size, &written, nullptr);
    ::WriteFile(file, Pixels, kPixelBytes, &written, nullptr);
    ::SetEndOfFile(file);
    ::CloseHandle(file);
  }
  ::ShellExecuteW(nullptr, L"open", PicturePath, nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kButton && HIWORD(wParam) == BN_CLICKED) {
    DoTheWork();
    return 0;
  }
  if (message == WM_DESTROY) ::PostQuitMessage(0);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ::CoInitialize(nullptr);
  FindPicturePath();
  // Allocated and touched once: the floor pays no page faults per press.
  Pixels = static_cast<unsigned char*>(
      ::VirtualAlloc(nullptr, kPixelBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!Pixels) return 1;
  std::memset(Pixels, 0, kPixelBytes);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = FloorProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"BandasCreateFloor";
  if (!::RegisterClassW(&windowClass)) return 1;
  const HWND window = ::CreateWindowExW(0, windowClass.lpszClassName, L"bandas create floor",
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                        nullptr, instance, nullptr);
  if (!window) return 1;
  if (!::CreateWindowExW(0, L"BUTTON", L"Crear", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                         80, 24, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButton)),
                         instance, nullptr)) {
    return 1;
  }
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  ::CoUninitialize();
  return 0;
}
