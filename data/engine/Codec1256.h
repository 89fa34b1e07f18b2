#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The windows-1256 (Arabic) single-byte code page. Search terms, statements and HTML pages are
// assembled in it, as the stored data and the browser pages expect.
namespace dorvina::cp1256 {

// Unicode to windows-1256. Best fit: the Persian yeh U+06CC becomes U+064A (0xED), Persian and
// Arabic-Indic digits become ASCII digits; every other character outside the code page, and
// every unpaired surrogate, becomes "?".
QByteArray fromUnicode(QStringView text);

// windows-1256 to Unicode; every byte has a character.
QString toUnicode(QByteArrayView bytes);

// The Unicode character of one byte.
char16_t charOf(unsigned char byte);

// Round trip through the code page: what a Unicode text becomes after the conversion.
inline QString fit(QStringView text)
{
    return toUnicode(fromUnicode(text));
}

} // namespace dorvina::cp1256
