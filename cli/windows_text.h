#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The command line's text is UTF-8 inside the program and UTF-16 at the
// system's calls.
namespace cli {

// Empty when the text is not valid UTF-8.
std::wstring Widen(const std::string& text);
// Nothing when the text holds a lone surrogate: no UTF-8 names it, and a
// stand-in character would name another file.
std::optional<std::string> Narrow(const std::wstring& text);

// `path` made whole from the current folder; `path` itself when that fails.
// ReplaceFileW refuses a bare name as an invalid folder name (Wine does at
// least), and the shell is handed a path that does not depend on our folder.
std::wstring FullPath(const std::wstring& path);

// The system's message for an error code, without the closing full stop.
std::string SystemReason(DWORD code);

}  // namespace cli
