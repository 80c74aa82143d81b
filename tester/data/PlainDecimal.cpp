// SPDX-License-Identifier: MIT
#include "data/PlainDecimal.h"

#include <cstdint>

namespace korvel::tester {

namespace PlainDecimal {

// Wraps the inline two-argument reader, so both forms accept the same texts and give the same
// numbers.
std::optional<Number> read(std::string_view text)
{
    Number number;
    if (!read(text, number))
        return std::nullopt;
    return number;
}

} // namespace PlainDecimal

} // namespace korvel::tester
