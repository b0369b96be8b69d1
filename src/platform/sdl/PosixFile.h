#pragma once
// A whole file's bytes, read into memory at once (the "mapping" of the
// System interface is a private copy, not an mmap):
// - opens for reading and creates the file empty when it is missing; in a
//   folder we may not write to, an existing file is still opened;
// - an empty file, anything but a regular file (a FIFO is not waited on), and
//   a file of 4 GiB or more (lengths inside are 32-bit) give nothing;
// - one pass of reads into anonymous memory that is then made read-only, and
//   released to the system whole when the copy goes;
// - a file that ends early, or whose size or modification time differ after
//   the read, was being changed meanwhile: it gives nothing rather than a mix
//   of old and new bytes;
// - the descriptor is closed before returning.
// Once read, nothing done to the file (truncating it, rewriting it in place)
// reaches the copy: a mapping would fault on pages cut off by a truncation.
#include <memory>
#include <string>

#include "platform/System.h"

// Null on failure, with the reason in *error when it is given.
std::unique_ptr<MappedFile> MapFileReadOnly(const std::string& path, std::string* error = nullptr);
