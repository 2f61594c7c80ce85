/*
 * Converts between the program's UTF-8 and the UTF-16 that Windows calls take, and turns error
 * codes and relative paths into something usable. Each conversion asks the system for the length
 * first and then fills a buffer of exactly that size.
 */
#include "cli/windows_text.h"

namespace cli {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  // MB_ERR_INVALID_CHARS makes the sizing call fail on bad UTF-8, so callers get the same empty
  // result as for empty input.
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], length);
  return wide;
}

std::optional<std::string> Narrow(const std::wstring& text) {
  // This is checked first because converting zero characters would return 0, which would read as
  // failure.
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size,
                                           nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, &narrow[0], length,
                        nullptr, nullptr);
  return narrow;
}

std::string SystemReason(DWORD code) {
  wchar_t buffer[512] = {};
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, static_cast<DWORD>(sizeof buffer / sizeof buffer[0]), nullptr);
  std::wstring message(buffer, length);
  // Trailing CR, LF, spaces and dots are stripped, so the message fits inside a one-line
  // complaint.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  const std::optional<std::string> text = Narrow(message);
  // An unknown code yields no text, so the number is reported instead.
  if (!text || text->empty()) return "system error " + std::to_string(code);
  return *text;
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  // A length not below size means the second call needed more room, so the path is returned as
  // given.
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

}  // namespace cli
