// SPDX-License-Identifier: MIT
// The notes and tags on trades in a session file.
#include "session/SessionFile.h"

#include <cmath>
#include <optional>

namespace korvel::tester {

namespace SessionFile {

namespace {

// Turns the notes on trades and the dropped trades of a session into JSON and back. Both lists
// share the ticket, note and tags, written by noteJson() and read by readNote(); a dropped trade
// adds its order and closing figures. Reading checks each value before it is used and stops at the
// first fault with a text, which tradesFromJson() completes with the entry's place in its list.
// Entries read before the fault are already in the session by then, so a caller that gets an error
// should discard it.
constexpr qsizetype maxEntries = 100000;
// typeNamed() searches only this list: a type left out here would still be written by
// tradesJson(), but refused when the file is read.
constexpr OrderType orderTypes[] = { OrderType::Buy, OrderType::Sell, OrderType::BuyStop, OrderType::BuyLimit,
    OrderType::SellLimit, OrderType::SellStop };

QJsonObject noteJson(std::int64_t ticket, const TradeNote &note)
{
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, about 9.007e15;
    // readNote() accepts tickets up to 9e15, just below that.
    QJsonArray tags;
    for (const std::string &tag : note.tags)
        tags.append(QString::fromStdString(tag));
    return { { "ticket", double(ticket) }, { "note", QString::fromStdString(note.text) }, { "tags", tags } };
}

bool wholeNumber(const QJsonValue &value, double low, double high)
{
    // 3.0 passes and 3.5 does not, as floor() gives 3. A missing key is not a double, and the
    // range shuts out infinity, which equals its own floor.
    return value.isDouble() && value.toDouble() == std::floor(value.toDouble()) && value.toDouble() >= low
        && value.toDouble() <= high;
}

// The ticket, note and tags of an entry; an error text when they are faulty.
std::string readNote(const QJsonObject &o, std::int64_t &ticket, TradeNote &note)
{
    if (!wholeNumber(o.value("ticket"), 1, 9e15))
        return "its ticket is not a whole number from 1";
    ticket = static_cast<std::int64_t>(o.value("ticket").toDouble());
    if (!o.value("note").isString() || !o.value("tags").isArray())
        return "its note is not a text or its tags not a list";
    note.text = o.value("note").toString().toStdString();
    if (std::string problem = TradeJournal::noteProblem(note.text); !problem.empty())
        return problem;
    // The count is checked before the loop, so an oversized list is never copied.
    if (std::size_t(o.value("tags").toArray().size()) > TradeJournal::maxTags)
        return "it has more than " + std::to_string(TradeJournal::maxTags) + " tags";
    for (const QJsonValue &tag : o.value("tags").toArray()) {
        // A tag that is not a text converts to an empty one, so isString() is tested as well and
        // its message wins over the one from tagProblem().
        note.tags.push_back(tag.toString().toStdString());
        if (std::string problem = TradeJournal::tagProblem(note.tags.back()); !tag.isString() || !problem.empty())
            return tag.isString() ? problem : "a tag is not a text";
    }
    return {};
}

std::optional<OrderType> typeNamed(const QString &name)
{
    // Compares with the words typeWord() gives, the same ones tradesJson() writes, so the two
    // directions cannot drift apart.
    for (const OrderType type : orderTypes)
        if (name == QLatin1String(typeWord(type)))
            return type;
    return std::nullopt;
}

std::string readDropped(const QJsonObject &o, DroppedTrade &d)
{
    std::int64_t ticket = 0;
    // The ticket comes back separately because here it becomes the order's id, while for a plain
    // note it is the map key.
    if (std::string problem = readNote(o, ticket, d.note); !problem.empty())
        return problem;
    const auto type = typeNamed(o.value("type").toString());
    if (!type)
        return "its order type is none known";
    Order &order = d.trade.order;
    order.id = ticket;
    order.type = *type;
    for (const char *key : { "lots", "price", "tp", "sl", "margin", "commission", "swap", "closePrice", "profit" })
        if (!o.value(key).isDouble() || !std::isfinite(o.value(key).toDouble()))
            return std::string("its \"") + key + "\" is not a number";
    // Times may be negative, but have to be whole and within a range that doubles hold exactly, so
    // the casts below lose nothing.
    for (const char *key : { "openTime", "closeTime" })
        if (!wholeNumber(o.value(key), -1e15, 1e15))
            return std::string("its \"") + key + "\" is not a whole time";
    order.lots = o.value("lots").toDouble();
    order.price = o.value("price").toDouble();
    order.tp = o.value("tp").toDouble();
    order.sl = o.value("sl").toDouble();
    order.margin = o.value("margin").toDouble();
    order.commission = o.value("commission").toDouble();
    order.swap = o.value("swap").toDouble();
    order.openTime = static_cast<std::int64_t>(o.value("openTime").toDouble());
    d.trade.closePrice = o.value("closePrice").toDouble();
    d.trade.closeTime = static_cast<std::int64_t>(o.value("closeTime").toDouble());
    d.trade.profit = o.value("profit").toDouble();
    d.trade.reason = o.value("reason").toString().toStdString();
    // A missing "open" is no error and reads as false.
    d.wasOpen = o.value("open").toBool();
    // size() counts UTF-8 bytes, not letters: 60 letters of two bytes each make 120 and are
    // refused.
    if (!TradeJournal::noteProblem(d.trade.reason).empty() || d.trade.reason.size() > 100)
        return "its closing reason is not a short text";
    return {};
}

} // namespace

QJsonObject tradesJson(const Session &s)
{
    QJsonArray notes, dropped;
    for (const auto &[ticket, note] : s.tradeNotes)
        notes.append(noteJson(ticket, note));
    for (const DroppedTrade &d : s.droppedTrades) {
        // Starts from the note's object, so readNote() can read a dropped trade as well. The keys
        // added here have to match those in readDropped().
        QJsonObject o = noteJson(d.trade.order.id, d.note);
        const Order &order = d.trade.order;
        o["type"] = QLatin1String(typeWord(order.type));
        o["lots"] = order.lots;
        o["price"] = order.price;
        o["tp"] = order.tp;
        o["sl"] = order.sl;
        o["margin"] = order.margin;
        o["commission"] = order.commission;
        o["swap"] = order.swap;
        o["openTime"] = double(order.openTime);
        o["closePrice"] = d.trade.closePrice;
        o["closeTime"] = double(d.trade.closeTime);
        o["profit"] = d.trade.profit;
        o["reason"] = QString::fromStdString(d.trade.reason);
        o["open"] = d.wasOpen;
        dropped.append(o);
    }
    return { { "notes", notes }, { "dropped", dropped } };
}

std::string tradesFromJson(const QJsonValue &value, Session &s)
{
    // Only an absent key is let through; a null value is not undefined and is refused below.
    if (value.isUndefined())
        return {}; // a file without notes
    const QJsonObject o = value.toObject();
    if (!value.isObject() || !o.value("notes").isArray() || !o.value("dropped").isArray())
        return "\"trades\" is not an object with the lists \"notes\" and \"dropped\"";
    const QJsonArray notes = o.value("notes").toArray(), dropped = o.value("dropped").toArray();
    if (notes.size() > maxEntries || dropped.size() > maxEntries)
        return "more than " + std::to_string(maxEntries) + " notes on trades";
    for (qsizetype i = 0; i < notes.size(); ++i) {
        std::int64_t ticket = 0;
        TradeNote note;
        if (std::string problem = readNote(notes[i].toObject(), ticket, note); !problem.empty())
            return "the note " + std::to_string(i + 1) + " on a trade is damaged: " + problem;
        // emplace() leaves the first note in place when the ticket is already there, and the
        // repeat is reported as an error.
        if (!s.tradeNotes.emplace(ticket, std::move(note)).second)
            return "two notes on the trade #" + std::to_string(ticket);
    }
    for (qsizetype i = 0; i < dropped.size(); ++i) {
        DroppedTrade d;
        if (std::string problem = readDropped(dropped[i].toObject(), d); !problem.empty())
            return "the dropped trade " + std::to_string(i + 1) + " is damaged: " + problem;
        s.droppedTrades.push_back(std::move(d));
    }
    return {};
}

} // namespace SessionFile

} // namespace korvel::tester
