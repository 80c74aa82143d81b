// SPDX-License-Identifier: MIT
#include "data/DataSniffing.h"
#include "data/CsvReader.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "engine/options/TesterOptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace korvel::tester;

namespace {

// Checks what the tester learns about a data file besides its prices: the symbol in its name,
// whether its path can be read, its text encoding, the digits of its prices and the period of its
// bars. File names go to DataSniffing directly and through parseOptions, and paths are checked
// against a temporary folder that its test builds and removes. File contents go through load,
// which reads from a stream, or through parseCsvBars, which takes the text in memory; both must
// decode alike.
TEST(DataSniffing, SymbolComesFromAFileNameThatHoldsAPair)
{
    struct Case
    {
        const char *path;
        const char *symbol; // nullptr: none
    };
    // A pair is found in either case and in a later part of the name, and comes back in capitals:
    // eurusd gives EURUSD. Names that are not pairs are held to more: HISTORY has no digit or
    // point, and data2023 is not in capitals.
    const Case cases[] = {
        { "USDJPY_M1.csv", "USDJPY" },
        { "/data/eurusd-2023.csv", "EURUSD" },
        { "DAT_ASCII_GBPUSD_M1_202301.csv", "GBPUSD" },
        { "XAUUSD.csv", "XAUUSD" },
        { "prices.csv", nullptr },
        { "/tmp/USDJPY/history.csv", nullptr }, // a folder's name is not the file's
        { "EURUSDX.csv", nullptr }, // seven letters
        { "ABCDEF.csv", nullptr }, // not currency codes
        // An index or a share: the name's first part, in capitals, with a digit or a point.
        { "/data/USA500.IDXUSD_Ticks_04.09.2023-04.09.2023.csv", "USA500.IDXUSD" },
        { "US30_M1.csv", "US30" },
        { "GER40.csv", "GER40" },
        { "HISTORY.csv", nullptr },
        { "data2023.csv", nullptr },
        { "Q1.csv", nullptr },
    };
    for (const Case &c : cases) {
        const auto symbol = DataSniffing::symbolFromFileName(c.path);
        if (c.symbol)
            EXPECT_EQ(symbol.value_or("none"), c.symbol) << c.path;
        else
            EXPECT_FALSE(symbol) << c.path << " gave " << *symbol;
    }
}

// No file of these names is made by the test, since the name alone decides. EURUSD is also the
// default, as the last case shows when the name holds no symbol.
TEST(DataSniffing, OptionsTakeTheSymbolFromTheDataFileUnlessGiven)
{
    OptionsResult parsed = parseOptions({ "--data", "USDJPY_M1.csv" });
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.symbol.name, "USDJPY");
    EXPECT_EQ(parsed.options.symbol.conversion, QuoteConversion::DivideByPrice);
    parsed = parseOptions({ "--data", "USDJPY_M1.csv", "--symbol", "EURUSD" });
    EXPECT_EQ(parsed.options.symbol.name, "EURUSD");
    parsed = parseOptions({ "--data", "prices.csv" });
    EXPECT_EQ(parsed.options.symbol.name, "EURUSD");
}

TEST(DataSniffing, FoldersDevicesAndUnreadableFilesAreNamed)
{
    // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
    // the six X's.
    char folder[] = "/tmp/korvel-sniff-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string file = std::string(folder) + "/bars.csv";
    std::ofstream(file) << "2024.01.15,00:00,1.1,1.2,1.0,1.1,5\n";
    EXPECT_EQ(DataSniffing::checkDataPath(file), "");
    EXPECT_EQ(DataSniffing::checkDataPath(folder), "this is a folder, not a data file");
    EXPECT_EQ(DataSniffing::checkDataPath("/dev/null"), "this is a device, not a data file");
    EXPECT_NE(
        DataSniffing::checkDataPath(std::string(folder) + "/missing.csv").find("No such file"), std::string::npos);
    // Taking away all permissions does not stop root from reading, so the check would fail there.
    if (::geteuid() != 0) { // root reads every file
        ::chmod(file.c_str(), 0);
        EXPECT_NE(DataSniffing::checkDataPath(file).find("Permission denied"), std::string::npos);
    }
    // The file goes first, as rmdir removes only an empty folder. Its missing permissions do not
    // matter: deleting depends on those of the folder.
    std::remove(file.c_str());
    ::rmdir(folder);
}

// Reads the bytes as a stream, the way a file's content arrives, where the other tests pass a
// string.
CsvResult load(const std::string &bytes)
{
    std::istringstream in(bytes);
    return loadCsvBars(in);
}

TEST(DataSniffing, ByteOrderMarksUtf16AndTabsAreRead)
{
    const std::string plain = "Date,Time,Open,High,Low,Close\n2024.01.15,00:00,1.1,1.2,1.0,1.15\n";
    // Writes the plain text as UTF-16 in either byte order, with or without its mark. The zero
    // byte is built as a character, since a literal holding only a zero would add nothing.
    const auto utf16 = [&](bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (const char c : plain) {
            out += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
        }
        return out;
    };
    struct Case
    {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        { "UTF-8 mark", "\xEF\xBB\xBF" + plain },
        { "UTF-16 LE", utf16(false, true) },
        { "UTF-16 BE", utf16(true, true) },
        { "UTF-16 LE without a mark", utf16(false, false) },
        { "tabs with a header",
            "<DATE>\t<TIME>\t<OPEN>\t<HIGH>\t<LOW>\t<CLOSE>\t<TICKVOL>\n2024.01.15\t00:00:00\t1.1\t1.2\t1.0\t1."
            "15\t7\n" },
        { "tabs without a header", "2024.01.15\t00:00\t1.1\t1.2\t1.0\t1.15\t7\n" },
        { "tabs with a stamp", "20240115 000000\t1.1\t1.2\t1.0\t1.15\t7\n" },
    };
    for (const Case &c : cases) {
        const CsvResult result = load(c.bytes);
        EXPECT_EQ(result.error, "") << c.name;
        ASSERT_EQ(result.bars.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(result.bars[0].close, 1.15) << c.name;
    }
    // Bytes 0 and 1 are the mark and 2 and 3 the letter D, so this replaces the next letter by
    // U+0420. Its low byte alone is a blank: a reader that dropped the high byte would take it for
    // a space and miss the error.
    std::string foreign = utf16(false, true);
    foreign[4] = '\x20', foreign[5] = '\x04'; // a Cyrillic letter
    EXPECT_NE(load(foreign).error.find("UTF-16"), std::string::npos) << load(foreign).error;
    EXPECT_EQ(parseCsvBars(utf16(false, true)).error, "") << "a text in memory is decoded as a file is";
}

// The oversized text is put in a price, in a time and in the header, then in an option's value, as
// each is quoted by its own message.
TEST(DataSniffing, ErrorMessagesQuoteAtMostAboutEightyCharacters)
{
    const std::string huge(10'000'000, 'x');
    for (const std::string &text : { "2024.01.15,00:00," + huge + ",1.2,1.0,1.1,5\n",
             "2024.01.15,00:00,1.1,1.2,1.0,1.1,5\n2024.01.15," + huge + ",1.1,1.2,1.0,1.1,5\n",
             "Date," + huge + "\n" }) {
        const CsvResult result = parseCsvBars(text);
        EXPECT_FALSE(result.error.empty());
        // Leaves room for the words around the quoted part, which itself stays near eighty
        // characters.
        EXPECT_LT(result.error.size(), 250u) << result.error.substr(0, 300);
    }
    EXPECT_LT(parseOptions({ "--leverage", huge }).error.size(), 250u);
}

TEST(DataSniffing, DigitsAreTheMostDecimalsThePricesCarry)
{
    EXPECT_EQ(parseCsvBars("2024.01.15,00:00,145.1,145.25,144.9,145.213,5\n").decimals, 3);
    EXPECT_EQ(parseCsvBars("2024.01.15,00:00,1.1,1.2,1.0,1.10025,5\n").decimals, 5);
    EXPECT_EQ(parseCsvBars("2024.01.15,00:00,4500,4510,4490,4505,5\n").decimals, 0);
}

// The gap between two bars is usually their period, but here it is thousands of years. The period
// has to stay at one day, 86400 seconds, so the last bar's final tick falls on 23:59:59 of its own
// date.
TEST(DataSniffing, TwoBarsFarApartEndTheTestOnTheirOwnDay)
{
    const CsvResult result = parseCsvBars("1971.01.04,00:00,1.1,1.2,1.0,1.1,5\n9999.12.30,00:00,1.1,1.2,1.0,1.1,5\n");
    ASSERT_EQ(result.error, "");
    Tick ticks[4];
    barTicks(result.bars[1], barPeriod(result.bars), ticks);
    EXPECT_EQ(TextFormat::dateTime(ticks[3].time), "9999.12.30 23:59:59");
    EXPECT_EQ(barPeriod(result.bars), 86400);
}

} // namespace
