// Quoting of words in messages, over input that a careless escape gets wrong.
#include "cli/text.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(Quote, EscapesWhatCannotBePrinted) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", R"("")"},
        {"plain words", R"("plain words")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"back`quote 'single'", R"("back`quote 'single'")"},
        {"tab\tnl\ncr\r", R"("tab\tnl\ncr\r")"},
        {"\a\b\f\v", R"("\a\b\f\v")"},
        {std::string("nul\0esc\x1b", 8), R"("nul\x00esc\x1b")"},
        {"del\x7f", R"("del\x7f")"},
        {"\xff\xfe", R"("\xff\xfe")"},
        {"\xc3", R"("\xc3")"},                 // a sequence cut short
        {"\xc0\xaf", R"("\xc0\xaf")"},         // an overlong form
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"}, // a surrogate
        {"\xef\xbb\xbf"
         "bom",
         R"("\ufeffbom")"},
        {"\xc2\x85", R"("\u0085")"}, // a C1 control
        {"no\xc2\xa0"
         "break",
         R"("no\u00a0break")"},
        {"\xf3\xa0\x80\x81", R"("\U000e0001")"}, // a format character above the BMP
        {"caf\xc3\xa9 \xce\xbb \xe6\x97\xa5 \xf0\x9f\x98\x80",
         "\"caf\xc3\xa9 \xce\xbb \xe6\x97\xa5 \xf0\x9f\x98\x80\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quote(c.in), c.out) << c.out;
}

// Single quotes are used here, so the single quote is escaped and the double quote is not. A lone
// byte 0xc3 is not a whole character, so it becomes \xc3.
TEST(Quote, SingleCharacter) {
    EXPECT_EQ(quoteChar('x'), "'x'");
    EXPECT_EQ(quoteChar('='), "'='");
    EXPECT_EQ(quoteChar('"'), "'\"'");
    EXPECT_EQ(quoteChar('\''), R"('\'')");
    EXPECT_EQ(quoteChar('\\'), R"('\\')");
    EXPECT_EQ(quoteChar('\t'), R"('\t')");
    EXPECT_EQ(quoteChar(0), R"('\x00')");
    EXPECT_EQ(quoteChar(0x7f), R"('\x7f')");
    EXPECT_EQ(quoteChar(0xc3), R"('\xc3')");
}

// A word goes in backquotes when it needs no escapes and contains no backquote, with a raw tab
// allowed. Otherwise it falls back to quote's double-quoted form, as "back`q" and "nl\n" show.
TEST(Quote, ListOfWords) {
    const std::vector<std::string> words = {"plain",   "tab\there", "caf\xc3\xa9", "",
                                            "back`q",  "nl\n",      "del\x7f",     "\xef\xbb\xbf",
                                            "bad\xff", "\xc2\x85",  "say \"x\""};
    EXPECT_EQ(quoteWords(words), "[`plain` `tab\there` `caf\xc3\xa9` `` \"back`q\" \"nl\\n\" "
                                 "\"del\\x7f\" \"\\ufeff\" \"bad\\xff\" \"\\u0085\" `say \"x\"`]");
    EXPECT_EQ(quoteWords({}), "[]");
    EXPECT_EQ(plainWords({}), "[]");
    const std::vector<std::string> two = {"foo", "bar baz"};
    // plainWords joins with single spaces and no quoting, so "bar baz" reads the same as two
    // separate words.
    EXPECT_EQ(plainWords(two), "[foo bar baz]");
}

// Trimming removes only white-space code points decoded from whole UTF-8 sequences. An invalid
// byte, a stray continuation byte or a non-white format character stops it.
TEST(WhiteSpace, TrimsUnicodeSpaceOnly) {
    EXPECT_EQ(trimRightSpace("text \t\n\v\f\r"), "text");
    EXPECT_EQ(trimRightSpace("  inner\n line\xc2\xa0\xe2\x80\x83\xe3\x80\x80"), "  inner\n line");
    EXPECT_EQ(trimRightSpace("text\xff "), "text\xff");
    EXPECT_EQ(trimRightSpace("text\xa0"), "text\xa0"); // a stray continuation byte is no space
    EXPECT_EQ(trimRightSpace("\xe2\x80\x8b"), "\xe2\x80\x8b"); // zero width space is not white
    // trimSpace applies the same rule at both ends, and a string of nothing but spaces becomes
    // empty.
    EXPECT_EQ(trimSpace("\t word \xc2\x85"), "word");
    EXPECT_EQ(trimSpace(" \n "), "");
}

} // namespace
} // namespace cli
