// The windows-1256 code page: every byte has a character that converts back to it, and every
// character (a surrogate pair is one) becomes exactly one byte.
//
// Input: read as bytes of the code page, as UTF-8 and as UTF-16 code units.

#include "Codec1256.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace dorvina;

namespace {

void check(bool ok, const char* what, QByteArrayView input)
{
    if (ok)
        return;
    fprintf(stderr, "%s: %s\n", what, input.toByteArray().toHex(' ').constData());
    abort();
}

void checkText(QStringView text, QByteArrayView input)
{
    const QByteArray bytes = cp1256::fromUnicode(text);
    qsizetype n = 0; // characters so far, and the byte of the next one
    for (qsizetype i = 0; i < text.size(); ++i, ++n) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // The best fits the header names: ASCII stays, the Persian yeh and both kinds of
        // Eastern digits become the Arabic yeh and ASCII digits.
        const int expected = c < 0x80                     ? c
                             : c >= 0x06F0 && c <= 0x06F9 ? '0' + (c - 0x06F0)
                             : c >= 0x0660 && c <= 0x0669 ? '0' + (c - 0x0660)
                             : c == 0x06CC                ? 0xED
                                                          : -1;
        if (expected >= 0)
            check(n < bytes.size() && uint8_t(bytes[n]) == expected, "a best fit differs", input);
    }
    check(bytes.size() == n, "not one byte per character", input);
    // What the conversion gives is text of the code page, which converts without loss.
    const QString fitted = cp1256::toUnicode(bytes);
    check(cp1256::fromUnicode(fitted) == bytes, "fitted text does not convert back", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));

    const QString text = cp1256::toUnicode(input);
    check(text.size() == input.size(), "not one character per byte", input);
    for (qsizetype i = 0; i < input.size(); ++i)
        check(text[i] == QChar(cp1256::charOf(uint8_t(input[i]))), "charOf differs", input);
    check(cp1256::fromUnicode(text) == input, "bytes do not convert back", input);
    check(cp1256::fit(text) == text, "text of the code page changed", input);

    checkText(QString::fromUtf8(input), input);
    std::u16string units(size / 2, u'\0');
    memcpy(units.data(), data, units.size() * 2);
    checkText(units, input);
    return 0;
}
