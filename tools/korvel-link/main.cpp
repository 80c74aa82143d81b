// SPDX-License-Identifier: MIT
// korvel-link: send, listen and ping on the Korvel link from the command line.
#include "StopSignals.h"
#include "korvel_link_api.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns one command line into one exchange over the link library's C interface and reports the
// outcome as an exit status. main checks the argument count and parses the numbers before any link
// object exists, so a malformed command line ends with status 2 without touching the link. Send
// and ping each open a client, make one call and close it again, while listen holds a server open
// and loops until a stop is requested. Results go to standard output and diagnostics to standard
// error, so the output of listen can be piped into another program.
constexpr const char *kUsage = R"(Usage: korvel-link COMMAND ARGUMENTS

Send, listen and ping on the Korvel link, the local message link between the
trade panel and the terminal agent.

Commands:
  send ID SLOT TEXT   Send TEXT to slot SLOT of endpoint ID.
                      Exits 0 when the endpoint took the message, 1 when it is not
                      running, refused the message (its slot is full or not read
                      there) or did not take it within a second.
  listen ID           Run an endpoint under ID and print what arrives, until stopped
                      (Ctrl+C, SIGTERM or SIGHUP). First prints "listening ID" once messages are accepted,
                      then one line per message: SLOT, a tab, TEXT, where a backslash
                      is written \\, a line feed \n and a carriage return \r.
  ping ID             Exits 0 when endpoint ID runs, 1 otherwise.
  --help, -h          Show this help.
  --version           Show the version.

Exit status: 0 on success, 1 when the endpoint is not running or the message was not
taken, 2 when the command line is wrong. Diagnostics of the link go to standard error.

IDs and slots are whole numbers. The panel listens as 200 by default and sends to the
terminal agent at 100; commands travel on slot 0, fetch requests on slot 1.

Examples:
  korvel-link listen 100                       # play the terminal agent's endpoint
  korvel-link send 200 2 "Status,..."          # send a message to the panel's slot 2
  korvel-link ping 200 && echo "panel is up"

The wire protocol is described in docs/wire-protocol.md.
)";

// Accepts the text only if the whole of it is a decimal number that fits in 32 bits. "-5" passes;
// "", "+5", " 5" and "3000000000" fail, and a failed conversion leaves value as it was.
bool parseInt32(const char *text, std::int32_t &value)
{
    const char *end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    // The end check rejects trailing characters: "12x" converts to 12 without an error, but ptr
    // stops at the x.
    return ec == std::errc() && ptr == end && ptr != text;
}

// Returns the exit status, so that main can report the error and leave in a single return
// statement.
int usageError(const std::string &message)
{
    std::cerr << "korvel-link: " << message << "\nTry 'korvel-link --help'.\n";
    return 2;
}

// Keeps each message on one output line and lets a reader undo the escaping. Doubling the
// backslash is what makes this unambiguous: a typed backslash and n come out as \\n, a real line
// feed as \n. Tabs pass unchanged, so a reader must split at the first tab only.
std::string escapeLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Callback handed to the link library; the context pointer is unused because each open call passes
// null for it.
void logToStandardError(void *, const char *line)
{
    std::cerr << line << std::endl;
}

int sendCommand(std::int32_t id, std::int32_t slot, const char *text)
{
    korvel_link_client *client = nullptr;
    korvel_link_client_open(0, logToStandardError, nullptr, &client);
    // The length leaves out the terminating null, so an empty TEXT is sent with length 0.
    const std::int32_t result = korvel_link_client_send(client, id, slot, text, std::uint32_t(std::strlen(text)));
    // The result is a plain code, so the client can be closed before the outcome is reported.
    korvel_link_client_close(client);
    if (result == KORVEL_LINK_E_NOT_RUNNING)
        std::cerr << "korvel-link: endpoint " << id << " is not running; nothing sent\n";
    else if (result != KORVEL_LINK_OK)
        std::cerr << "korvel-link: endpoint " << id << ": " << korvel_link_error_text(result) << "\n";
    return result == KORVEL_LINK_OK ? 0 : 1;
}

int pingCommand(std::int32_t id)
{
    korvel_link_client *client = nullptr;
    korvel_link_client_open(0, logToStandardError, nullptr, &client);
    // Only 1 counts as running; any other return value gives exit status 1.
    const bool running = korvel_link_client_running(client, id) == 1;
    korvel_link_client_close(client);
    if (!running)
        std::cerr << "korvel-link: endpoint " << id << " is not running\n";
    return running ? 0 : 1;
}

int listenCommand(std::int32_t id)
{
    // SIGTERM, SIGINT and SIGHUP end it through the normal close, which removes its files.
    korvel::catchStopSignals();

    korvel_link_server *server = nullptr;
    const std::int32_t opened = korvel_link_server_open(id, 0, logToStandardError, nullptr, &server);
    if (opened != KORVEL_LINK_OK) {
        std::cerr << "korvel-link: cannot listen as endpoint " << id << ": " << korvel_link_error_text(opened) << "\n";
        return 1;
    }
    // Printed only after the open succeeded, and flushed by endl, so a script reading through a
    // pipe can wait for this line before it sends.
    std::cout << "listening " << id << std::endl;
    std::vector<char> buffer(4096);
    while (!korvel::stopRequested()) {
        std::int32_t slot = 0;
        // The wait is bounded so that the loop condition is checked again even when nothing
        // arrives; without that, a stop request could go unnoticed on an idle endpoint.
        if (korvel_link_server_wait(server, 100, &slot) != 1)
            continue;
        std::uint32_t length = 0;
        std::int32_t taken
            = korvel_link_server_take(server, slot, buffer.data(), std::uint32_t(buffer.size()), &length);
        // Relies on length holding the needed size after this result and on the message still
        // being there for a second take. A 5000-byte message, for example, grows the buffer from
        // 4096 to 5001 bytes, and it stays that size for later messages.
        if (taken == KORVEL_LINK_E_TOO_SMALL) {
            buffer.resize(std::size_t(length) + 1);
            taken = korvel_link_server_take(server, slot, buffer.data(), std::uint32_t(buffer.size()), &length);
        }
        // The view is built from length, not from a terminator, so null bytes inside a message are
        // kept.
        if (taken == KORVEL_LINK_OK)
            std::cout << slot << '\t' << escapeLine(std::string_view(buffer.data(), length)) << std::endl;
    }
    korvel_link_server_close(server);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Leaves out the program name, so args[i] is argv[i + 1]; the parsing below uses argv because
    // it needs null-terminated strings.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.empty())
        return usageError("missing command");
    const std::string_view command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "korvel-link " KORVEL_VERSION "\n" KORVEL_LICENSE_NOTICE;
        return 0;
    }

    // Counts the arguments after the command and requires an exact match: send needs 3, so args
    // must hold 4 entries. TEXT with spaces must therefore be quoted in the shell.
    const auto expect = [&](std::size_t count) { return args.size() == count + 1; };
    std::int32_t id = 0;
    if (command == "send") {
        if (!expect(3))
            return usageError("send takes ID SLOT TEXT");
        std::int32_t slot = 0;
        if (!parseInt32(argv[2], id) || !parseInt32(argv[3], slot))
            return usageError("ID and SLOT must be whole numbers");
        return sendCommand(id, slot, argv[4]);
    }
    if (command == "listen" || command == "ping") {
        if (!expect(1))
            return usageError(std::string(command) + " takes ID");
        if (!parseInt32(argv[2], id))
            return usageError("ID must be a whole number");
        return command == "listen" ? listenCommand(id) : pingCommand(id);
    }
    return usageError("unknown command '" + std::string(command) + "'");
}
