#pragma once

#include <cstddef>

namespace cli {

// Writes every byte to the descriptor, taking the pieces that pipes, size
// limits and signals cut a request into; false with errno set (EIO for a
// write that took nothing) when a request fails.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace cli
