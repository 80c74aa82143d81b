#pragma once

#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace korvel::link {

// Name of endpoint id in the abstract socket namespace (without the leading NUL):
// "korvel-link/<real uid>/<id>".
std::string endpointName(std::int32_t id);

struct EndpointAddress
{
    sockaddr_un address {};
    socklen_t length = 0; // the leading NUL plus the name, no trailing NUL
};

EndpointAddress endpointAddress(std::int32_t id);

} // namespace korvel::link
