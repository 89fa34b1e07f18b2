#pragma once

#include <string>
#include <string_view>

namespace dorvina::utf8 {

// The one reading of UTF-8 that LIKE and the word index share, so that both see the same
// characters in any text. Decodes the character at `i` and advances `i` past it. Well-formed
// UTF-8 (SQLite's text) reads as usual. Of broken bytes: a stray continuation byte is one
// character standing for itself; a lead byte takes the next one to three bytes whatever they
// are (fewer at the end of the text). Stored word indexes were cut into words this way, so
// this reading stays as it is.
inline char32_t decode(std::string_view s, size_t& i)
{
    const unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    if (c >= 0x80 && c < 0xC0)
        extra = 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Appends the UTF-8 bytes of `c`.
inline void encode(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace dorvina::utf8
