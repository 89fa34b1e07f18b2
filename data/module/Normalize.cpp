#include "Normalize.h"

namespace dorvina::normalize {
namespace {

const QByteArray kMarker = QByteArrayLiteral("~2332~");

// windows-1256 codes of the letters involved.
constexpr char kKeheh = char(0x98);
constexpr char kKaf = char(0xDF);
constexpr char kYeh = char(0xED);
constexpr char kZwnj = char(0x9D);
constexpr char kHeh = char(0xE5);
constexpr char kTehMarbuta = char(0xC9);
constexpr char kYehHamza = char(0xC6);
constexpr char kHamza = char(0xC1);
constexpr char kAlefHamza = char(0xC3);
constexpr char kWaw = char(0xE6);
constexpr char kWawHamza = char(0xC4);
constexpr char kAlef = char(0xC7);

QByteArray bytes(std::initializer_list<char> chars)
{
    return QByteArray(chars.begin(), qsizetype(chars.size()));
}

// Replaces the first occurrence of `what` again and again, as long as one is left. After a
// replacement, a new occurrence can only begin where it overlaps the inserted text (from
// length - 1 characters before it), so the text before that is final and is never searched
// again; the result is built in one pass. When `rescan` is false (the repeated search could
// run for ever), each replacement is final and the search goes on after it.
void replaceRepeatedly(QByteArray& s, const QByteArray& what, const QByteArray& with, bool rescan)
{
    const qsizetype length = what.size();
    QByteArray out;
    out.reserve(s.size());
    qsizetype next = 0;        // first byte of s not yet copied to out
    qsizetype rescanFrom = -1; // in out: where an occurrence may begin after the last insertion
    // Does `what` stand at out[k...] followed by s[next...]?
    const auto standsAt = [&](qsizetype k) {
        for (qsizetype n = 0; n < length; ++n) {
            const qsizetype pos = k + n;
            const qsizetype fromS = next + (pos - out.size());
            const char c = pos < out.size() ? out[pos] : fromS < s.size() ? s[fromS] : '\0';
            if ((pos >= out.size() && fromS >= s.size()) || c != what[n])
                return false;
        }
        return true;
    };
    while (true) {
        qsizetype hit = -1;
        for (qsizetype k = std::max<qsizetype>(rescanFrom, 0); rescanFrom >= 0 && k < out.size();
             ++k) {
            if (standsAt(k)) {
                hit = k;
                break;
            }
        }
        if (hit >= 0) {
            const qsizetype taken = hit + length - out.size(); // bytes of the match still in s
            if (taken <= 0) {
                out.replace(hit, length, with);
            } else {
                out.truncate(hit);
                next += taken;
                out += with;
            }
            rescanFrom = std::max<qsizetype>(0, hit - (length - 1));
            continue;
        }
        const qsizetype p = s.indexOf(what, next);
        if (p < 0) {
            out += QByteArrayView(s).sliced(next);
            break;
        }
        out += QByteArrayView(s).sliced(next, p - next);
        const qsizetype at = out.size();
        out += with;
        next = p + length;
        rescanFrom = rescan ? std::max<qsizetype>(0, at - (length - 1)) : -1;
    }
    s = out;
}

} // namespace

QByteArray MarkerReplace(QByteArray s, const QByteArray& find, const QByteArray& replace)
{
    if (find.isEmpty())
        return s;
    // Every pass removes a character of Find that the marker lacks, so the passes end; a Find
    // made only of marker characters (or a Replace holding the marker) would make them run
    // for ever, and then each occurrence is replaced once instead.
    const bool findEnds = std::any_of(find.begin(), find.end(),
                                      [](char c) { return c != '~' && c != '2' && c != '3'; });
    replaceRepeatedly(s, find, kMarker, findEnds);
    const bool replaceEnds = replace.count('3') < 2 && !replace.contains(kMarker);
    replaceRepeatedly(s, kMarker, replace, replaceEnds);
    return s;
}

QByteArray FoldKeheh(const QByteArray& s)
{
    return MarkerReplace(s, bytes({kKeheh}), bytes({kKaf}));
}

QByteArray BasicLikePattern(const QByteArray& s)
{
    const QByteArray kaf = QByteArrayLiteral("~~~~KAF~~~~");
    const QByteArray ye = QByteArrayLiteral("~~~~YE~~~~");
    const QByteArray space = QByteArrayLiteral("~~~~SPACE~~~~");
    QByteArray r = MarkerReplace(s, bytes({kKeheh}), kaf);
    r = MarkerReplace(r, bytes({kKaf}), kaf);
    r = MarkerReplace(r, bytes({kYeh}), ye);
    r = MarkerReplace(r, " ", space);
    r = MarkerReplace(r, bytes({kZwnj}), space);
    r = MarkerReplace(r, kaf, bytes({'[', kKaf, kKeheh, ']'}));
    r = MarkerReplace(r, ye, bytes({'[', kYeh, kYeh, ']'}));
    r = MarkerReplace(r, space, bytes({'[', ' ', kZwnj, ']'}));
    return r;
}

QByteArray SimilarLikePattern(const QByteArray& s)
{
    const QByteArray space = QByteArrayLiteral("~~~~SPACE~~~~");
    const QByteArray kaf = QByteArrayLiteral("~~~~KAF~~~~");
    const QByteArray he = QByteArrayLiteral("~~~~He~~~~");
    const QByteArray hamze = QByteArrayLiteral("~~~~Hamze~~~~");
    const QByteArray vav = QByteArrayLiteral("~~~~Vav~~~~");
    const QByteArray alef = QByteArrayLiteral("~~~~Alef~~~~");
    const QByteArray ye = QByteArrayLiteral("~~~~Ye~~~~");
    QByteArray r = MarkerReplace(s, " ", space);
    r = MarkerReplace(r, bytes({kZwnj}), space);
    r = MarkerReplace(r, bytes({kKeheh}), kaf);
    r = MarkerReplace(r, bytes({kKaf}), kaf);
    r = MarkerReplace(r, kaf, bytes({'[', kKaf, kKeheh, ']'}));
    r = MarkerReplace(r, space, bytes({'[', ' ', kZwnj, ']'}));
    r = MarkerReplace(r, bytes({kHeh}), he);
    r = MarkerReplace(r, bytes({kTehMarbuta}), he);
    r = MarkerReplace(r, bytes({kYehHamza}), hamze);
    r = MarkerReplace(r, bytes({kHamza}), hamze);
    r = MarkerReplace(r, bytes({kAlefHamza}), hamze);
    r = MarkerReplace(r, bytes({kWaw}), vav);
    r = MarkerReplace(r, bytes({kWawHamza}), vav);
    r = MarkerReplace(r, bytes({kAlef}), alef);
    r = MarkerReplace(r, bytes({kYeh}), ye);
    r = MarkerReplace(r, vav, bytes({'[', kWaw, kWawHamza, kYehHamza, ']'}));
    r = MarkerReplace(r, ye, bytes({'[', kWawHamza, kYehHamza, kHamza, kYeh, ']'}));
    r = MarkerReplace(
        r, hamze, bytes({'[', kWaw, kAlef, kWawHamza, kYehHamza, kHamza, kYeh, kAlefHamza, ']'}));
    r = MarkerReplace(r, he, bytes({'[', kHeh, kTehMarbuta, ']'}));
    r = MarkerReplace(r, alef, bytes({'[', kAlef, kYehHamza, kHamza, kAlefHamza, ']'}));
    return r;
}

} // namespace dorvina::normalize
