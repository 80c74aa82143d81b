// SPDX-License-Identifier: MIT
// libFuzzer target of the tester's command handler. The input is a script: lines starting
// with "#tick " move the market to the price that follows; every other line is a message
// from the panel. After each step:
//  - a refused command changed nothing (trade information, order list, report) and wrote
//    exactly one journal line;
//  - every number in the trade information and order list messages is finite.
#include "data/TextFormat.h"
#include "engine/AgentHost.h"
#include "engine/TesterEngine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace korvel::tester;

namespace {

[[noreturn]] void fail(const char *what, std::string_view context)
{
    fprintf(stderr, "invariant broken: %s\n%.*s\n", what, static_cast<int>(context.size()), context.data());
    std::abort();
}

// No field may read "inf" or "nan" in any spelling.
void checkFinite(const std::string &text)
{
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const char a = static_cast<char>(text[i] | 0x20), b = static_cast<char>(text[i + 1] | 0x20),
                   c = static_cast<char>(text[i + 2] | 0x20);
        if ((a == 'i' && b == 'n' && c == 'f') || (a == 'n' && b == 'a' && c == 'n')) {
            // Symbol name EURUSD holds neither; type words hold neither.
            fail("a number that is not finite", text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TesterEngine engine(SymbolSpec {}, AccountSettings { 10000, 100 });
    std::int64_t time = 1705305600;
    engine.onTick(Tick { time, 1.10000, true });
    engine.takeJournal();
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::size_t start = 0;
    int steps = 0;
    while (start <= input.size() && steps++ < 200) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (line.substr(0, 6) == "#tick ") {
            const auto price = TextFormat::parseDecimal(line.substr(6));
            if (price && *price > 0 && *price < 1000)
                engine.onTick(Tick { time += 15, std::round(*price * 1e5) / 1e5, false });
            engine.takeJournal();
        } else {
            const std::string info = AgentHost::tradeInformation(engine);
            const std::string orders = AgentHost::orderList(engine);
            const std::size_t history = engine.history().size();
            if (!AgentHost::handleMessage(engine, line).accepted) {
                if (AgentHost::tradeInformation(engine) != info || AgentHost::orderList(engine) != orders
                    || engine.history().size() != history)
                    fail("a refused command changed the account", line);
                if (engine.takeJournal().size() != 1)
                    fail("a refused command did not write exactly one journal line", line);
            }
            engine.takeJournal();
        }
        checkFinite(AgentHost::tradeInformation(engine));
        checkFinite(AgentHost::orderList(engine));
        if (!std::isfinite(engine.equity()) || !std::isfinite(engine.margin()))
            fail("account figures are not finite", line);
    }
    return 0;
}
