// Writing a whole block to a file descriptor: write() may take less than it
// is given or be interrupted by a signal, and every writer of the program
// needs the same loop around it.
#pragma once

#include <cstddef>

// Writes all `length` bytes, retrying after EINTR. 0 when everything was
// written, else the errno of the failed write (EIO for a write of nothing).
int write_all(int fd, const char* bytes, std::size_t length);
