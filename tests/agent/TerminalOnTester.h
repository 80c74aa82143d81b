// SPDX-License-Identifier: MIT
// What the stand-ins of the MQL4 and the MQL5 terminal share: the terminal's UTF-16 string,
// the journal Print writes, the chart with its horizontal lines checked as the references
// say (each language with its own error codes and property numbers), and the count of the
// agent's pauses. Each stand-in defines standinJournal() and includes this first.
#pragma once

#include "data/TextFormat.h"
#include "engine/TesterEngine.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using korvel::tester::TesterEngine;
namespace TextFormat = korvel::tester::TextFormat;

namespace standin {

// The terminal's string: UTF-16, handed to DLL functions as a pointer to its text.
class String
{
public:
    String() = default;
    String(const char *text)
        : m_text(text, text + std::char_traits<char>::length(text))
    { }
    String(std::u16string text)
        : m_text(std::move(text))
    { }
    operator const char16_t *() const { return m_text.c_str(); }
    bool operator==(const String &other) const { return m_text == other.m_text; }
    const std::u16string &text() const { return m_text; }
    std::string narrow() const { return std::string(m_text.begin(), m_text.end()); }

private:
    std::u16string m_text;
};

inline String operator+(const String &a, const String &b)
{
    return String(a.text() + b.text());
}

// A chart object as the terminal keeps it: a horizontal line, with the properties set.
struct ChartObject
{
    int type = 0;
    int subwindow = 0;
    double price = 0;
    std::map<int, long long> integers; // OBJPROP_COLOR, OBJPROP_SELECTABLE, ...
    std::u16string text; // OBJPROP_TEXT: the description shown beside the line
};
using Objects = std::map<std::u16string, ChartObject>;

// What both terminals keep alike: the engine that plays the market, the chart's objects by
// name, the journal the EA prints, the terminal's switches, the last error and the pause of
// each tick (AgentPause's calls, each with the pause it made).
struct TerminalState
{
    std::unique_ptr<TesterEngine> engine;
    Objects objects;
    std::vector<std::string> journal;
    bool dllsAllowed = true;
    bool visualMode = false;
    bool testing = true; // in the strategy tester
    int lastError = 0;
    std::vector<int> pauses;
};

// A language's numbers for the object functions.
struct ObjectRules
{
    int hline; // OBJ_HLINE
    int priceProperty; // OBJPROP_PRICE
    int textProperty; // OBJPROP_TEXT
    std::vector<int> integerProperties; // what ObjectSetInteger takes
    // The error codes GetLastError gives.
    int chartNotFound, noSubwindow, unknownType, exists, missing, coordinates, unknownProperty;
};

// The one chart (ID 0, no subwindows beyond the main window 0) and its lines, failing with
// the language's error codes.
class Chart
{
public:
    Chart(Objects &objects, int &lastError, const ObjectRules &rules)
        : m_objects(objects)
        , m_lastError(lastError)
        , m_rules(rules)
    { }
    // The subwindow the object is in, or -1.
    int find(long long chart, const String &name)
    {
        if (!checkChart(chart))
            return -1;
        const auto found = m_objects.find(name.text());
        return found == m_objects.end() ? -1 : found->second.subwindow;
    }
    bool create(long long chart, const String &name, int type, int subwindow, double price)
    {
        if (!checkChart(chart))
            return false;
        if (type != m_rules.hline)
            return fail(m_rules.unknownType);
        if (subwindow != 0)
            return fail(m_rules.noSubwindow);
        if (m_objects.count(name.text()))
            return fail(m_rules.exists);
        if (!(price > 0))
            return fail(m_rules.coordinates);
        m_objects[name.text()] = ChartObject { type, subwindow, price, {}, {} };
        return true;
    }
    // A horizontal line has one anchor point, number 0.
    bool move(long long chart, const String &name, int point, double price)
    {
        ChartObject *found = object(chart, name);
        if (!found)
            return false;
        if (point != 0 || !(price > 0))
            return fail(m_rules.coordinates);
        found->price = price;
        return true;
    }
    bool remove(long long chart, const String &name)
    {
        if (!object(chart, name))
            return false;
        m_objects.erase(name.text());
        return true;
    }
    // A horizontal line's price is OBJPROP_PRICE of anchor point 0; anything else reads 0.
    double price(long long chart, const String &name, int property, int point)
    {
        const ChartObject *found = object(chart, name);
        if (!found)
            return 0;
        if (property != m_rules.priceProperty || point != 0) {
            fail(m_rules.unknownProperty);
            return 0;
        }
        return found->price;
    }
    bool setInteger(long long chart, const String &name, int property, long long value)
    {
        ChartObject *found = object(chart, name);
        if (!found)
            return false;
        if (!isIntegerProperty(property))
            return fail(m_rules.unknownProperty);
        found->integers[property] = value;
        return true;
    }
    bool setString(long long chart, const String &name, int property, const String &value)
    {
        ChartObject *found = object(chart, name);
        if (!found)
            return false;
        if (property != m_rules.textProperty)
            return fail(m_rules.unknownProperty);
        found->text = value.text();
        return true;
    }

private:
    bool fail(int error)
    {
        m_lastError = error;
        return false;
    }
    bool checkChart(long long chart) { return chart == 0 || fail(m_rules.chartNotFound); }
    ChartObject *object(long long chart, const String &name)
    {
        if (!checkChart(chart))
            return nullptr;
        const auto found = m_objects.find(name.text());
        if (found == m_objects.end()) {
            fail(m_rules.missing);
            return nullptr;
        }
        return &found->second;
    }
    bool isIntegerProperty(int property) const
    {
        for (const int known : m_rules.integerProperties) {
            if (known == property)
                return true;
        }
        return false;
    }

    Objects &m_objects;
    int &m_lastError;
    const ObjectRules &m_rules;
};

inline void appendText(std::string &line, const String &s)
{
    line += s.narrow();
}
inline void appendText(std::string &line, const char *s)
{
    line += s;
}
inline void appendText(std::string &line, int v)
{
    line += std::to_string(v);
}

} // namespace standin

// The journal the Expert Advisor prints into: defined by each stand-in.
std::vector<std::string> &standinJournal();

template <typename... Parts> void Print(const Parts &...parts)
{
    std::string line;
    (standin::appendText(line, parts), ...);
    standinJournal().push_back(std::move(line));
}

// Text buffers go to the DLL as UTF-16 (a macro: the C library has its own ushort).
#define ushort char16_t
using datetime = long long;

inline standin::String ShortArrayToString(const ushort *array, int start, int count)
{
    return standin::String(std::u16string(array + start, array + start + count));
}

inline standin::String TimeToString(datetime time, int)
{
    const std::string text = TextFormat::dateTime(time);
    return standin::String(text.c_str());
}
