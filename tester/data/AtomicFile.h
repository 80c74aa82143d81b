// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvel::tester {

// Writes a whole file or nothing: the text goes to a temporary file beside the target,
// every write, the flush to disk and the close are checked, and only then is it renamed
// over the target. A failed write never leaves a truncated file and never replaces a good
// one. Only a regular file (or no file yet) is written: a target that is a folder, a
// device, a FIFO or a socket is refused and left as it was, since renaming over it would
// replace the node and writing into it is not whole-or-nothing.
//
// Returns an empty string on success, otherwise what failed with the system's reason.
std::string writeFileAtomically(const std::string &path, std::string_view text);

} // namespace korvel::tester
