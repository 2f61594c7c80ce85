#pragma once

#include <string>

namespace cli {

// Hands the file at `path` (UTF-8) to the desktop's opener and returns
// without waiting for the viewer: "" once handed over, else the system's
// reason.
std::string OpenWithDesktop(const std::string& path);

}  // namespace cli
