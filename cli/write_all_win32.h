#pragma once

#include <windows.h>

#include <cstddef>

namespace cli {

// Writes every byte to the handle, whatever pieces WriteFile takes them in;
// false with the last error set (ERROR_WRITE_FAULT for a write that took
// nothing) when a request fails.
bool WriteAll(HANDLE handle, const void* data, std::size_t size);

}  // namespace cli
