// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Writes a whole file or nothing: the text goes to a temporary file beside the target,
// every write, the flush to disk and the close are checked, and only then is it renamed
// over the target. A failed write never leaves a truncated file and never replaces a good
// one. A target that is not a regular file (a device such as /dev/full) is written in
// place, since nothing can be renamed over it; its errors are still reported.
//
// Returns an empty string on success, otherwise what failed with the system's reason.
std::string writeFileAtomically(const std::string &path, std::string_view text);
