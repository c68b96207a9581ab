// Texts as the command line shows them: quoting of words in messages, Unicode white space, and
// lower-casing for suggestions. Everything works on bytes that are meant to be UTF-8 but may
// not be; invalid bytes are never dropped, only escaped.
//
//   quote("a\"b")            => "a\"b"        (double quotes, backslash escapes)
//   quote("tab\there")       => "tab\there"
//   quote("\x7f\xff")        => "\x7f\xff"
//   quote("\xEF\xBB\xBF")    => "\ufeff"      (printable letters such as é stay as they are)
//   quoteChar('x')           => 'x'           quoteChar('\'') => '\''
//   quoteWords({"a", "b`"})  => [`a` "b`"]    (backquotes where the word allows them)
//   plainWords({"a", "b"})   => [a b]
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// A text in double quotes: the double quote and the backslash escaped, and every character that
// cannot be printed written as an escape (\n, \t, \x7f, \u00a0, ...). Bytes that are not valid
// UTF-8 become \xNN.
std::string quote(std::string_view text);

// One byte in single quotes, escaped like quote() but with the single quote escaped instead of
// the double one. A byte of 0x80 and above is not a character alone and shows as '\xNN'.
std::string quoteChar(unsigned char c);

// A list of words in square brackets, separated by single blanks, each word between
// backquotes; a word that holds a backquote, a control character other than tab, DEL, a
// byte-order mark or invalid UTF-8 is written with quote() instead.
std::string quoteWords(std::span<const std::string> words);

// A list of words in square brackets, separated by single blanks, unquoted.
std::string plainWords(std::span<const std::string> words);

// The text without trailing (or leading and trailing) Unicode white space.
std::string_view trimRightSpace(std::string_view text);
std::string_view trimSpace(std::string_view text);

// The texts joined into one string (one allocation).
std::string cat(std::initializer_list<std::string_view> parts);

// ASCII letters lower-cased, every other byte unchanged.
std::string toLowerAscii(std::string_view text);

// Whether the code point is printable: a letter, mark, number, punctuation, symbol or the ASCII
// space.
bool isPrintable(char32_t c);

} // namespace cli
