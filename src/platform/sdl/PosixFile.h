#pragma once
// Read-only mapping of a whole file with POSIX mmap.
// - opens for reading and creates the file empty when it is missing; in a
//   folder we may not write to, an existing file is still opened;
// - an empty file, anything but a regular file, and a file of 4 GiB or more
//   (lengths inside are 32-bit) give no mapping;
// - the mapping is private and read-only; the descriptor is closed at once.
#include <memory>
#include <string>

#include "platform/System.h"

std::unique_ptr<MappedFile> MapFileReadOnly(const std::string& path);
