// Search-text normalisation (windows-1256): MarkerReplace against the plain repeated replacement
// it stands for, and the LIKE patterns against a letter-by-letter rewriting.
//
// Input: the text, a 0x00 byte, Find, a 0x00 byte, Replace.

#include "Codec1256.h"
#include "DbError.h"
#include "JetLike.h"
#include "Normalize.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace dorvina;

namespace {

// Replaces the first occurrence again and again while one is left (`rescan`), or each
// occurrence of the text as given once.
QByteArray replaceAll(QByteArray s, const QByteArray& what, const QByteArray& with, bool rescan)
{
    if (!rescan)
        return s.replace(what, with);
    for (qsizetype at; (at = s.indexOf(what)) >= 0;)
        s.replace(at, what.size(), with);
    return s;
}

// The repeated replacement runs only where it must end: Find holds a character the marker
// lacks, and Replace holds neither the marker nor two of its "3"s.
QByteArray markerReplace(const QByteArray& s, const QByteArray& find, const QByteArray& replace)
{
    if (find.isEmpty())
        return s;
    const QByteArray marker = "~2332~";
    const bool findEnds = std::any_of(find.begin(), find.end(),
                                      [](char c) { return c != '~' && c != '2' && c != '3'; });
    const bool replaceEnds = replace.count('3') < 2 && !replace.contains(marker);
    return replaceAll(replaceAll(s, find, marker, findEnds), marker, replace, replaceEnds);
}

// Each letter of a LIKE pattern family becomes the class of its family.
QByteArray rewriteLetters(const QByteArray& s, bool similar)
{
    const QByteArray kaf = "[\xDF\x98]", joint = "[ \x9D]";
    QByteArray out;
    for (const char c : s) {
        switch (static_cast<unsigned char>(c)) {
        case 0xDF:
        case 0x98:
            out += kaf;
            break;
        case ' ':
        case 0x9D:
            out += joint;
            break;
        case 0xED:
            out += similar ? "[\xC4\xC6\xC1\xED]" : "[\xED\xED]";
            break;
        case 0xE5:
        case 0xC9:
            out += similar ? QByteArray("[\xE5\xC9]") : QByteArray(1, c);
            break;
        case 0xC6:
        case 0xC1:
        case 0xC3:
            out += similar ? QByteArray("[\xE6\xC7\xC4\xC6\xC1\xED\xC3]") : QByteArray(1, c);
            break;
        case 0xE6:
        case 0xC4:
            out += similar ? QByteArray("[\xE6\xC4\xC6]") : QByteArray(1, c);
            break;
        case 0xC7:
            out += similar ? QByteArray("[\xC7\xC6\xC1\xC3]") : QByteArray(1, c);
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray utf8(const QByteArray& singleByte)
{
    return cp1256::toUnicode(singleByte).toUtf8();
}

[[noreturn]] void fail(const char* what, const QByteArray& s)
{
    fprintf(stderr, "%s: %s\n", what, s.toHex(' ').constData());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The plain replacement costs the square of the text's length.
    if (size > 2048)
        return 0;
    const QList<QByteArray> parts =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QByteArray s = parts.value(0);
    const QByteArray find = parts.value(1);
    const QByteArray replace = parts.value(2);

    if (normalize::FoldKeheh(s) != markerReplace(s, "\x98", "\xDF"))
        fail("FoldKeheh", s);
    if (replace.size() <= 64
        && normalize::MarkerReplace(s, find, replace) != markerReplace(s, find, replace))
        fail("MarkerReplace", s + '|' + find + '|' + replace);

    const QByteArray basic = normalize::BasicLikePattern(s);
    const QByteArray similar = normalize::SimilarLikePattern(s);
    // Every class the patterns add is closed: only the text's own "[" can leave one open.
    if (s.contains('['))
        return 0;
    try {
        const jet::LikePattern basicPattern(utf8(basic).toStdString());
        const jet::LikePattern similarPattern(utf8(similar).toStdString());
        // The marker texts are "~"-bounded words and "2332": a text holding none of their
        // pieces is rewritten letter by letter, and matches its own patterns.
        const bool plain = !s.contains("2332") && std::none_of(s.begin(), s.end(), [](char c) {
            return c == '~' || c == '%' || c == '_' || (c >= 'A' && c <= 'Z')
                   || (c >= 'a' && c <= 'z');
        });
        if (!plain)
            return 0;
        if (basic != rewriteLetters(s, false) || similar != rewriteLetters(s, true))
            fail("not rewritten letter by letter", s);
        if (!basicPattern.matches(utf8(s).toStdString())
            || !similarPattern.matches(utf8(s).toStdString()))
            fail("a text does not match its own pattern", s);
    } catch (const DbError&) {
        fail("a pattern does not compile", s);
    }
    return 0;
}
