/*
 * Converts between UTF-16 text and a single-byte code page. Bytes below 0x80 stand for themselves,
 * and the upper 128 bytes are looked up in a fixed table. Encoding goes the other way through a
 * reverse map. That map is built once, on first use, and also takes a few extra characters.
 * Decoding gives a character for every byte, while encoding turns whatever the map lacks into "?".
 */
#include "Codec1256.h"

#include <array>
#include <unordered_map>

namespace dorvina::cp1256 {
namespace {

// Bytes 0x80..0xFF; 0x00..0x7F are ASCII.
// clang-format off
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0679, 0x2039, 0x0152, 0x0686, 0x0698, 0x0688,
    0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x06A9, 0x2122, 0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA,
    0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F,
    0x06C1, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627,
    0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F,
    0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7,
    0x0637, 0x0638, 0x0639, 0x063A, 0x0640, 0x0641, 0x0642, 0x0643,
    0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF,
    0x064B, 0x064C, 0x064D, 0x064E, 0x00F4, 0x064F, 0x0650, 0x00F7,
    0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
};
// clang-format on

const std::unordered_map<char16_t, unsigned char>& reverseTable()
{
    // The function-local static is built on first call only, and C++ guarantees that build happens
    // once even when several threads call at the same time.
    static const auto table = [] {
        std::unordered_map<char16_t, unsigned char> map;
        for (int i = 0; i < 128; ++i)
            map.emplace(kHigh[i], static_cast<unsigned char>(0x80 + i));
        // emplace never overwrites a key already present, so if an extra character also appears in
        // the table, the table's byte wins.
        map.emplace(u'\u06CC', 0xED); // Persian yeh stored as Arabic yeh
        for (char16_t d = 0; d < 10; ++d) {
            // Both digit ranges map to ASCII digits, so decoding gives back '0'..'9' and never the
            // original digit characters.
            map.emplace(static_cast<char16_t>(0x06F0 + d), static_cast<unsigned char>('0' + d));
            map.emplace(static_cast<char16_t>(0x0660 + d), static_cast<unsigned char>('0' + d));
        }
        return map;
    }();
    return table;
}

} // namespace

char16_t charOf(unsigned char byte)
{
    // The upper half is indexed from zero: byte 0x80 reads kHigh[0] and byte 0xFF reads
    // kHigh[127].
    return byte < 0x80 ? char16_t(byte) : kHigh[byte - 0x80];
}

QByteArray fromUnicode(QStringView text)
{
    const auto& reverse = reverseTable();
    QByteArray out;
    // No output byte needs more than one input unit, so this is an upper bound; a surrogate pair
    // gives one byte from two units.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        // Only the high surrogate is looked up; it is never a key of the map, so a whole pair
        // yields a single '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character outside the code page, one "?"
        const auto found = reverse.find(c);
        out.append(found == reverse.end() ? '?' : char(found->second));
    }
    return out;
}

QString toUnicode(QByteArrayView bytes)
{
    // Every byte gives exactly one UTF-16 unit, so the length is known in advance and every slot
    // is written below.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dest = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dest[i] = QChar(charOf(static_cast<unsigned char>(bytes[i])));
    return out;
}

} // namespace dorvina::cp1256
