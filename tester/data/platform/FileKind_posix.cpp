// SPDX-License-Identifier: MIT
#include "data/FileKind.h"

#include <sys/stat.h>

namespace korvel::tester {

// Puts the type held in a POSIX st_mode into words: empty for a regular file, otherwise a phrase
// with its article, such as "a folder".
std::string nonRegularKind(unsigned mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISFIFO(mode))
        return "a FIFO (a named pipe)";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace korvel::tester
