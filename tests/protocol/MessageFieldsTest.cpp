// SPDX-License-Identifier: MIT
#include "protocol/MessageFields.h"

#include <gtest/gtest.h>

using namespace protocol;
using Strings = std::vector<std::string>;

namespace {

// Checks the helpers that cut message text into sections, lines, fields and words and that build
// the key of a row. The tests are tables of input and expected result, with most of the weight on
// empty parts. The helpers differ there: splitting into fields or lines keeps inner empty parts,
// while splitting a line into words drops them. Pieces and words are counted from 1, and a number
// out of range gives an empty text, not an error.
TEST(MessageFieldsTest, PadWithZeros)
{
    // The width is a minimum: "1234" is not cut to 3, and a width of 0 or below leaves the text as
    // it is.
    const struct
    {
        const char *text;
        int width;
        const char *expected;
    } cases[] = { { "7", 3, "007" }, { "42", 3, "042" }, { "123", 3, "123" }, { "1234", 3, "1234" }, { "", 3, "000" },
        { "5", 0, "5" }, { "5", -2, "5" } };
    for (const auto &c : cases)
        EXPECT_EQ(padWithZeros(c.text, c.width), c.expected) << c.text;
}

TEST(MessageFieldsTest, Piece)
{
    // A missing piece and an empty one both come back as "", so the result alone cannot tell them
    // apart.
    const struct
    {
        const char *text;
        const char *separator;
        int n;
        const char *expected;
    } cases[] = {
        { "a\n---\nb", "\n---\n", 1, "a" },
        { "a\n---\nb", "\n---\n", 2, "b" },
        { "a\n---\nb", "\n---\n", 3, "" },
        { "only", "\n---\n", 1, "only" },
        { "only", "\n---\n", 2, "" },
        { "\n---\nb", "\n---\n", 1, "" },
        { "a\n---\n\n---\nc", "\n---\n", 3, "c" },
        { "a,b", ",", 0, "" },
        { "", ",", 1, "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(piece(c.text, c.separator, c.n), c.expected) << c.text << " #" << c.n;
}

TEST(MessageFieldsTest, SplitFieldsAndLines)
{
    // One empty field at the very end is dropped and no more: "a,b," gives two fields, "a,b,,"
    // gives three.
    const struct
    {
        const char *text;
        Strings expected;
    } fields[] = {
        { "", {} },
        { "a", { "a" } },
        { "a,b", { "a", "b" } },
        { "a,,b", { "a", "", "b" } },
        { "a,b,", { "a", "b" } },
        { "a,b,,", { "a", "b", "" } },
        { ",a", { "", "a" } },
        { ",", { "" } },
        { " a , b", { " a ", " b" } },
    };
    for (const auto &c : fields)
        EXPECT_EQ(splitFields(c.text), c.expected) << c.text;

    // A line may end in LF, CR LF or a lone CR. CR LF counts as one break, so "a\n\r\nb" holds one
    // empty line, not two.
    const struct
    {
        const char *text;
        Strings expected;
    } lines[] = {
        { "a", { "a" } },
        { "a\nb", { "a", "b" } },
        { "a\r\nb", { "a", "b" } },
        { "a\rb", { "a", "b" } },
        { "a\n", { "a" } },
        { "a\n\nb", { "a", "", "b" } },
        { "a\n\r\nb", { "a", "", "b" } },
        { "\n", { "" } },
        { "a\r\n\r\n", { "a", "" } },
    };
    for (const auto &c : lines)
        EXPECT_EQ(splitLines(c.text), c.expected) << c.text;
}

TEST(MessageFieldsTest, LineWordsAndKey)
{
    // Leading and doubled commas are skipped, so ",,42,,sell," starts with the word 42 and has the
    // key 042. A line without words still gets a key, 000.
    const struct
    {
        const char *line;
        Strings words;
        const char *key;
    } cases[] = {
        { "7,buy,1.1", { "7", "buy", "1.1" }, "007" },
        { ",,42,,sell,", { "42", "sell" }, "042" },
        { "1234", { "1234" }, "1234" },
        { "", {}, "000" },
        { ",,,", {}, "000" },
    };
    for (const auto &c : cases) {
        const Strings words = lineWords(c.line);
        EXPECT_EQ(words, c.words) << c.line;
        EXPECT_EQ(rowKey(c.line), c.key) << c.line;
        // The key must equal the first word padded to three digits, so code that takes either
        // route finds the same row.
        EXPECT_EQ(padWithZeros(word(words, 1), 3), c.key) << c.line;
    }
    EXPECT_EQ(word({ "a", "b" }, 2), "b");
    EXPECT_EQ(word({ "a", "b" }, 3), "");
    EXPECT_EQ(word({ "a", "b" }, 0), "");
}

} // namespace
