// SPDX-License-Identifier: MIT
#include "data/FileKind.h"

#include <sys/stat.h>

namespace korvel::tester {

// Compares only the file type bits of a C runtime st_mode, so permission bits do not matter; an
// empty result means a regular file.
std::string nonRegularKind(unsigned mode)
{
    switch (mode & _S_IFMT) {
    case _S_IFREG: return {};
    case _S_IFDIR: return "a folder";
    case _S_IFCHR: return "a device";
    case _S_IFIFO: return "a pipe";
    default: return "not a regular file";
    }
}

} // namespace korvel::tester
