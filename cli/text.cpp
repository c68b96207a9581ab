/*
 * Renders byte strings as quoted, escaped text for messages, and trims Unicode white space. Every
 * walk over a text goes through decode, which yields one code point and its length, or invalid
 * with a length of one. A bad byte therefore never stops a walk and is escaped on its own.
 * isPrintable does a binary search over a table of code point ranges. quote and quoteChar fall
 * back to appendEscaped for anything that is not printable, and quoteWords uses backquotes only
 * when canBackquote finds nothing that would need escaping. trimRightSpace steps backwards one
 * sequence at a time through lastRuneStart.
 */
#include "cli/text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace cli {
namespace {

// An inclusive span of code points, first through last.
struct Range {
    std::uint32_t first;
    std::uint32_t last;
};

// Must be sorted by first and must not overlap, because isPrintable's upper_bound search relies on
// that order.
constexpr Range printableRanges[] = {
#include "cli/printable_table.inc"
};

// Lies above U+10FFFF, so it can never equal a rune that decoded successfully.
constexpr char32_t invalid = 0xFFFFFFFF;

// size counts the bytes consumed and is at least 1, so every loop over decode makes progress.
struct Decoded {
    char32_t rune; // invalid for a byte that starts no valid sequence
    std::size_t size;
};

// Decodes the UTF-8 sequence at the front of text (not empty). Overlong forms, surrogates and
// values above U+10FFFF are invalid; an invalid sequence consumes one byte.
Decoded decode(std::string_view text) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80)
        return {b0, 1};
    std::size_t size;
    char32_t rune;
    char32_t min;
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms. 0x80–0xBF are
    // continuation bytes, and 0xF5 and above would exceed U+10FFFF. All of these fall through to
    // invalid.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        size = 2, rune = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        size = 3, rune = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        size = 4, rune = b0 & 0x07, min = 0x10000;
    } else {
        return {invalid, 1};
    }
    // A sequence cut off at the end of the text consumes one byte, like any other invalid one.
    if (text.size() < size)
        return {invalid, 1};
    for (std::size_t i = 1; i < size; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80)
            return {invalid, 1};
        // For example, E2 82 AC starts with rune 0x2, becomes 0x82, then (0x82 << 6) | 0x2C =
        // 0x20AC, which passes the 0x800 minimum.
        rune = (rune << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms such as E0 80 80, which would decode to 0. Surrogates are
    // rejected because UTF-8 may not encode them.
    if (rune < min || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF))
        return {invalid, 1};
    return {rune, size};
}

// Writes exactly the given number of lowercase hex digits, most significant first and zero-padded;
// bits above them are dropped. Value 0x7F with 2 digits gives "7f".
void appendHex(std::string& out, std::uint32_t value, int digits) {
    static constexpr char hex[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xF];
}

// Appends the escape for a code point that cannot be printed as it is.
void appendEscaped(std::string& out, char32_t r) {
    // The named C escapes are tried first, so a tab gives \t rather than \x09.
    switch (r) {
    case '\a':
        out += "\\a";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\v':
        out += "\\v";
        return;
    default:
        break;
    }
    if (r < 0x20 || r == 0x7F) {
        out += "\\x";
        appendHex(out, r, 2);
    } else if (r < 0x10000) {
        out += "\\u";
        appendHex(out, r, 4);
    } else {
        out += "\\U";
        appendHex(out, r, 8);
    }
}

// True for tab through carriage return, the space, the listed non-ASCII separators, and
// U+2000–U+200A.
bool isSpace(char32_t r) {
    switch (r) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return r >= 0x2000 && r <= 0x200A;
    }
}

// The start of the last UTF-8 sequence in text (not empty), with what it decodes to.
std::size_t lastRuneStart(std::string_view text) {
    const std::size_t end = text.size();
    // Looks back at most four bytes for a byte that is not a continuation byte. If the sequence
    // starting there decodes to exactly the bytes up to the end, that is the last rune. Otherwise
    // the last byte stands alone, as decode would treat it. For example, "a\x80" finds 'a' at back
    // 2, which decodes to size 1, not 2, so the lone 0x80 is taken.
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const std::size_t start = end - back;
        const auto b = static_cast<unsigned char>(text[start]);
        if ((b & 0xC0) != 0x80)
            return decode(text.substr(start)).size == back ? start : end - 1;
    }
    // Four or more trailing continuation bytes leave the last byte as a sequence of its own.
    return end - 1;
}

// Rejects what could not be shown as is between backquotes: invalid bytes, the backquote itself,
// controls other than tab, DEL, the byte-order mark, and the C1 controls U+0080–U+009F.
bool canBackquote(std::string_view word) {
    while (!word.empty()) {
        const Decoded d = decode(word);
        word.remove_prefix(d.size);
        const char32_t r = d.rune;
        if (r == invalid || r == '`' || r == 0x7F || r == 0xFEFF || (r < 0x20 && r != '\t') ||
            (r >= 0x80 && r <= 0x9F))
            return false;
    }
    return true;
}

} // namespace

bool isPrintable(char32_t c) {
    // upper_bound finds the first range starting above c, so only the range just before it can
    // hold c. With no such range, c lies below every range.
    const auto it = std::upper_bound(std::begin(printableRanges), std::end(printableRanges), c,
                                     [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(printableRanges) && c <= std::prev(it)->last;
}

std::string quote(std::string_view text) {
    std::string out;
    // Sized for the common case: nothing escaped, plus the two quotes.
    out.reserve(text.size() + 2);
    out += '"';
    while (!text.empty()) {
        const Decoded d = decode(text);
        // Only the one raw byte that decode consumed is escaped; quote("\xff") gives "\xff".
        if (d.rune == invalid) {
            out += "\\x";
            appendHex(out, static_cast<unsigned char>(text[0]), 2);
        } else if (d.rune == '"' || d.rune == '\\') {
            out += '\\';
            out += static_cast<char>(d.rune);
        } else if (isPrintable(d.rune)) {
            // A printable rune is copied as its original bytes, so é stays two bytes.
            out.append(text.substr(0, d.size));
        } else {
            appendEscaped(out, d.rune);
        }
        text.remove_prefix(d.size);
    }
    out += '"';
    return out;
}

// A single byte is never decoded. Below 0x80 the byte equals its code point, so isPrintable and
// appendEscaped apply directly, and a double quote shows unescaped as '"'.
std::string quoteChar(unsigned char c) {
    std::string out = "'";
    if (c >= 0x80) {
        out += "\\x";
        appendHex(out, c, 2);
    } else if (c == '\'' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
    } else if (isPrintable(c)) {
        out += static_cast<char>(c);
    } else {
        appendEscaped(out, c);
    }
    out += '\'';
    return out;
}

std::string quoteWords(std::span<const std::string> words) {
    std::string out = "[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += ' ';
        // A backquoted word is appended raw; canBackquote has already ruled out anything that
        // would need escaping.
        if (canBackquote(words[i]))
            out.append("`").append(words[i]).append("`");
        else
            out += quote(words[i]);
    }
    out += ']';
    return out;
}

std::string plainWords(std::span<const std::string> words) {
    std::string out = "[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += words[i];
    }
    out += ']';
    return out;
}

// Drops trailing white space runes one at a time. An invalid byte stops the trim and is kept.
std::string_view trimRightSpace(std::string_view text) {
    while (!text.empty()) {
        const std::size_t start = lastRuneStart(text);
        const Decoded d = decode(text.substr(start));
        if (d.rune == invalid || !isSpace(d.rune))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

// Trims the front first, then the back. The result views the caller's text and is valid only while
// that text lives.
std::string_view trimSpace(std::string_view text) {
    while (!text.empty()) {
        const Decoded d = decode(text);
        if (d.rune == invalid || !isSpace(d.rune))
            break;
        text.remove_prefix(d.size);
    }
    return trimRightSpace(text);
}

std::string cat(std::initializer_list<std::string_view> parts) {
    // The sizes are summed first so that a single reserve covers every append.
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    std::string out;
    out.reserve(size);
    for (std::string_view part : parts)
        out.append(part);
    return out;
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    // Works byte by byte, so the bytes of multibyte UTF-8 sequences, all 0x80 or above, pass
    // through unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace cli
