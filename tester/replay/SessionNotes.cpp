// SPDX-License-Identifier: MIT
// The trader's notes and tags on the trades of a replay.
#include "replay/ReplaySession.h"

#include <algorithm>

namespace korvel::tester {

namespace {

std::string ticketText(std::int64_t ticket)
{
    std::string text = std::to_string(ticket);
    text.insert(text.begin(), '#');
    return text;
}

} // namespace

bool ReplaySession::holdsTicket(std::int64_t ticket) const
{
    const auto &open = m_engine.openOrders();
    const auto &closed = m_engine.history();
    return std::any_of(open.begin(), open.end(), [&](const Order &o) { return o.id == ticket; })
        || std::any_of(closed.begin(), closed.end(), [&](const ClosedOrder &c) { return c.order.id == ticket; });
}

std::string ReplaySession::noteTrade(std::int64_t ticket, const std::string &text)
{
    const TradeNote *held = m_trades.find(ticket);
    TradeNote note = held ? *held : TradeNote {};
    note.text = text;
    return editTrade(ticket, std::move(note));
}

std::string ReplaySession::tagTrade(std::int64_t ticket, const std::string &word, bool add)
{
    const TradeNote *held = m_trades.find(ticket);
    TradeNote note = held ? *held : TradeNote {};
    const auto found = std::find(note.tags.begin(), note.tags.end(), word);
    if (add && found == note.tags.end())
        note.tags.push_back(word);
    else if (!add && found != note.tags.end())
        note.tags.erase(found);
    else
        return add ? "tag refused: " + ticketText(ticket) + " has the tag " + word + " already"
                   : "untag refused: " + ticketText(ticket) + " has no tag " + word;
    return editTrade(ticket, std::move(note));
}

std::string ReplaySession::editTrade(std::int64_t ticket, TradeNote note)
{
    if (!holdsTicket(ticket))
        return "note refused: there is no order " + ticketText(ticket);
    if (const std::string problem = TradeJournal::noteProblem(note.text); !problem.empty())
        return "note refused: " + problem;
    if (note.tags.size() > TradeJournal::maxTags)
        return "tag refused: a trade holds at most " + std::to_string(TradeJournal::maxTags) + " tags";
    for (const std::string &tag : note.tags)
        if (const std::string problem = TradeJournal::tagProblem(tag); !problem.empty())
            return "tag refused: " + problem;
    note.text = TradeJournal::cleanNote(note.text);
    const TradeNote *held = m_trades.find(ticket);
    const bool hadText = held && !held->text.empty();
    const TradeNote before = held ? *held : TradeNote {};
    if (!m_trades.set(ticket, note))
        return "order " + ticketText(ticket) + ": note and tags unchanged";
    if (m_recorder)
        m_recorder->recordNotes();
    std::string line = "order " + ticketText(ticket) + ": ";
    if (note.text != before.text)
        line += note.text.empty() ? "note cleared" : (hadText ? "note changed" : "note added");
    if (note.tags != before.tags) {
        if (note.text != before.text)
            line += ", ";
        std::string tags;
        for (const std::string &tag : note.tags)
            tags += (tags.empty() ? "" : " ") + tag;
        line += note.tags.empty() ? std::string("no tags") : "tags " + tags;
    }
    return line;
}

void ReplaySession::restoreTrades(std::map<std::int64_t, TradeNote> notes, std::vector<DroppedTrade> dropped)
{
    m_trades.restore(std::move(notes), std::move(dropped));
}

} // namespace korvel::tester
