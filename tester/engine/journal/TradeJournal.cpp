// SPDX-License-Identifier: MIT
#include "engine/journal/TradeJournal.h"

#include "engine/TesterEngine.h"

#include <algorithm>

namespace korvel::tester {

namespace {

// The code points of a UTF-8 text; false when it is not valid UTF-8.
bool decodeUtf8(const std::string &text, std::vector<char32_t> &out)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte tell how many bytes follow: 110 one, 1110 two, 11110
        // three. A following byte in first place matches none of them and gives -1.
        const int extra = lead < 0x80 ? 0
            : (lead >> 5) == 0x6      ? 1
            : (lead >> 4) == 0xe      ? 2
            : (lead >> 3) == 0x1e     ? 3
                                      : -1;
        // The character needs extra + 1 bytes, so a text cut off in the middle of one is refused
        // before the loop reads past its end.
        if (extra < 0 || text.size() - i <= std::size_t(extra))
            return false;
        // The mask keeps the payload bits of the first byte, 0x1f for one following byte: 0xC3
        // 0xA9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        char32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // The lowest code that needs each length; 0xC0 0x80 decodes to 0, below 0x80, and is
        // refused.
        constexpr char32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (code < smallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false; // overlong, out of range or a surrogate
        out.push_back(code);
        i += std::size_t(extra) + 1;
    }
    return true;
}

bool isControl(char32_t code)
{
    // Besides the ASCII controls, this covers 0x7f to 0x9f and the Unicode line and paragraph
    // separators.
    return code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029;
}

// Checks a trader's text: valid UTF-8, no control character (but line breaks and tabs with
// `allowBreaks`), at most
// `maxLength` characters.
std::string textProblem(const std::string &text, std::size_t maxLength, const char *what, bool allowBreaks)
{
    std::vector<char32_t> codes;
    if (!decodeUtf8(text, codes))
        return std::string("the ") + what + " is not valid UTF-8 text";
    // The limit counts code points, not bytes, so an accented letter stored in two bytes counts
    // once.
    if (codes.size() > maxLength)
        return std::string("the ") + what + " has " + std::to_string(codes.size()) + " characters, at most "
            + std::to_string(maxLength);
    for (const char32_t code : codes)
        if (isControl(code) && !(allowBreaks && (code == '\n' || code == '\r' || code == '\t')))
            return std::string("the ") + what + " holds a control character";
    return {};
}

} // namespace

std::string TradeJournal::noteProblem(const std::string &text)
{
    // Line breaks and tabs pass here because cleanNote can turn them into blanks.
    return textProblem(text, maxNoteLength, "note", true);
}

std::string TradeJournal::tagProblem(const std::string &word)
{
    // Comes first because word.front() below needs at least one character.
    if (word.empty())
        return "the tag is empty";
    if (std::string problem = textProblem(word, maxTagLength, "tag", false); !problem.empty())
        return problem;
    if (word.find_first_of(" ,;\"'<>&") != std::string::npos || word.front() == '-')
        return "a tag is one word (letters, digits, - _ . /), not starting with -";
    return {};
}

std::string TradeJournal::cleanNote(const std::string &text)
{
    std::string clean;
    // Working byte by byte cannot split a character: in UTF-8 the bytes of longer characters are
    // all 0x80 or above. A "\r\n" becomes two blanks.
    for (const char c : text)
        clean += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    const auto first = clean.find_first_not_of(' ');
    // A text of blanks alone becomes empty, which setNote takes as clearing the note.
    if (first == std::string::npos)
        return {};
    return clean.substr(first, clean.find_last_not_of(' ') - first + 1);
}

bool TradeJournal::setNote(std::int64_t ticket, const std::string &text)
{
    // Starts from the stored entry so that the tags survive a change of text. The count comes
    // first because operator[] would insert an empty entry.
    TradeNote note = m_notes.count(ticket) ? m_notes[ticket] : TradeNote {};
    note.text = text;
    return set(ticket, std::move(note));
}

bool TradeJournal::addTag(std::int64_t ticket, const std::string &word)
{
    TradeNote note = m_notes.count(ticket) ? m_notes[ticket] : TradeNote {};
    // A tag already there and a full list both count as no change.
    if (std::find(note.tags.begin(), note.tags.end(), word) != note.tags.end() || note.tags.size() >= maxTags)
        return false;
    note.tags.push_back(word);
    return set(ticket, std::move(note));
}

bool TradeJournal::removeTag(std::int64_t ticket, const std::string &word)
{
    const auto found = m_notes.find(ticket);
    if (found == m_notes.end())
        return false;
    // Edits a copy: set compares it with the stored note, and a change made in place would look
    // like none and leave the version as it was.
    TradeNote note = found->second;
    const auto tag = std::find(note.tags.begin(), note.tags.end(), word);
    if (tag == note.tags.end())
        return false;
    note.tags.erase(tag);
    // Taking the last tag from a note without text makes it empty, and set then removes the entry.
    return set(ticket, std::move(note));
}

bool TradeJournal::set(std::int64_t ticket, TradeNote note)
{
    const auto found = m_notes.find(ticket);
    // An empty note is erased rather than stored, so find gives nullptr for that ticket
    // afterwards.
    if (note.empty()) {
        if (found == m_notes.end())
            return false;
        m_notes.erase(found);
        ++m_version;
        return true;
    }
    // An equal note leaves the version alone, so viewers need not copy the journal again.
    if (found != m_notes.end() && found->second == note)
        return false;
    m_notes[ticket] = std::move(note);
    ++m_version;
    return true;
}

const TradeNote *TradeJournal::find(std::int64_t ticket) const
{
    const auto found = m_notes.find(ticket);
    // The pointer leads into the map: a later set can change what it points to, and erasing the
    // entry or restoring the journal ends its life.
    return found == m_notes.end() ? nullptr : &found->second;
}

void TradeJournal::noteStops(const std::vector<Order> &open)
{
    // A stop of 0 means none, so an order that gets its stop later is noted then. The version
    // rises only when emplace really inserts.
    for (const Order &order : open)
        if (order.sl != 0 && m_firstStops.emplace(order.id, order.sl).second) // keeps the first one noted
            ++m_version;
}

void TradeJournal::afterReplay(
    const std::vector<Order> &beforeOpen, const std::vector<ClosedOrder> &beforeHistory, const TesterEngine &after)
{
    // Open orders and history are both searched, since a trade that closed during the replay still
    // owns its ticket.
    const auto held = [&](std::int64_t ticket) {
        const auto same = [&](const auto &o) { return o.id == ticket; };
        const auto sameClosed = [&](const ClosedOrder &c) { return c.order.id == ticket; };
        return std::any_of(after.openOrders().begin(), after.openOrders().end(), same)
            || std::any_of(after.history().begin(), after.history().end(), sameClosed);
    };
    // The step is made in the body because erase already returns the next entry.
    for (auto entry = m_notes.begin(); entry != m_notes.end();) {
        if (held(entry->first)) {
            ++entry;
            continue;
        }
        DroppedTrade dropped;
        dropped.note = entry->second;
        const auto closed = std::find_if(beforeHistory.begin(), beforeHistory.end(),
            [&](const ClosedOrder &c) { return c.order.id == entry->first; });
        const auto open
            = std::find_if(beforeOpen.begin(), beforeOpen.end(), [&](const Order &o) { return o.id == entry->first; });
        if (closed != beforeHistory.end()) {
            dropped.trade = *closed;
        } else if (open != beforeOpen.end()) {
            // Only the order is filled in; the closing fields keep their defaults, and wasOpen
            // marks the difference.
            dropped.trade.order = *open;
            dropped.wasOpen = true;
        } else {
            dropped.trade.order.id = entry->first; // a deleted pending order: only its ticket is known
            dropped.trade.reason = "deleted";
        }
        m_dropped.push_back(std::move(dropped));
        entry = m_notes.erase(entry);
        ++m_version;
    }
}

void TradeJournal::restore(std::map<std::int64_t, TradeNote> notes, std::vector<DroppedTrade> dropped)
{
    // Replaces both lists rather than merging them, and leaves the first stops as they are.
    m_notes = std::move(notes);
    m_dropped = std::move(dropped);
    ++m_version;
}

} // namespace korvel::tester
