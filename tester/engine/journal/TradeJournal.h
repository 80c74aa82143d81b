// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Order.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvel::tester {

class TesterEngine;

// The trader's words on a trade: a note and tags (setup names, one word each).
struct TradeNote
{
    std::string text;
    std::vector<std::string> tags;

    bool empty() const { return text.empty() && tags.empty(); }
    bool operator==(const TradeNote &) const = default;
};

// A trade a rewind took away, as it stood before, with the trader's note on it.
struct DroppedTrade
{
    ClosedOrder trade; // closePrice and closeTime are 0 for a trade that was still open
    bool wasOpen = false;
    TradeNote note;

    bool operator==(const DroppedTrade &) const = default;
};

// The journal of a replay beside its engine: the trader's notes and tags by ticket, the
// first stop loss each order had (for its R), and the notes of trades a rewind dropped.
//
// Notes are not engine commands: they are kept apart from the command log, so a rewind
// that drops commands keeps them. Tickets are given out in order and a replay of the kept
// log gives the same orders the same tickets, so after a rewind a note still belongs to
// the order with its ticket when that order exists; the notes of orders the rewind took
// away move to the dropped list with a copy of the trade, before a later order can get
// their ticket.
class TradeJournal
{
public:
    static constexpr std::size_t maxNoteLength = 1000; // characters
    static constexpr std::size_t maxTagLength = 32; // characters
    static constexpr std::size_t maxTags = 16; // on one trade

    // Why a note or a tag cannot be taken as typed (not UTF-8, a control character, too
    // long, a tag that is not one word); empty when it can.
    static std::string noteProblem(const std::string &text);
    static std::string tagProblem(const std::string &word);
    // A note with its blanks at both ends trimmed, and a line break inside turned into a
    // blank: the note is one line in the journal and the report.
    static std::string cleanNote(const std::string &text);

    // Sets (empty text: clears) the note of a ticket, adds or removes a tag; the caller
    // has checked the texts. Returns false when nothing changed.
    bool setNote(std::int64_t ticket, const std::string &text);
    bool addTag(std::int64_t ticket, const std::string &word);
    bool removeTag(std::int64_t ticket, const std::string &word);
    // Sets note and tags at once (the window's editor).
    bool set(std::int64_t ticket, TradeNote note);

    // The note of a ticket, or nullptr when it has none.
    const TradeNote *find(std::int64_t ticket) const;
    const std::map<std::int64_t, TradeNote> &notes() const { return m_notes; }
    const std::vector<DroppedTrade> &dropped() const { return m_dropped; }
    // The first stop loss each order had, by ticket (orders without one are absent).
    const std::map<std::int64_t, double> &firstStops() const { return m_firstStops; }

    // Notes the stop losses of orders that have none noted yet; called after every command.
    void noteStops(const std::vector<Order> &open);
    // After a replay of part of the log on a fresh engine: the notes of orders the engine no
    // longer holds go to the dropped list, with the trade as it stood in `beforeOpen` or
    // `beforeHistory` (the engine before the replay).
    void afterReplay(
        const std::vector<Order> &beforeOpen, const std::vector<ClosedOrder> &beforeHistory, const TesterEngine &after);
    // A replay notes the first stops again from its start.
    void forgetStops()
    {
        m_firstStops.clear();
        ++m_version;
    }
    // A saved session's notes come back after its replay.
    void restore(std::map<std::int64_t, TradeNote> notes, std::vector<DroppedTrade> dropped);
    // Counts the changes, so a viewer copies the journal only when it changed.
    std::uint64_t version() const { return m_version; }

private:
    std::map<std::int64_t, TradeNote> m_notes;
    std::vector<DroppedTrade> m_dropped;
    std::map<std::int64_t, double> m_firstStops;
    std::uint64_t m_version = 0;
};

} // namespace korvel::tester
