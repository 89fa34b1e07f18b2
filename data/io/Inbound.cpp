/*
 * Rewrites text entering the database into its windows-1256 conventions in two passes. normalized
 * first checks whether any letter form needs replacing, and only then lets withPlainLetterForms
 * rebuild the text. normalizedText then makes the main pass into an Output buffer, deciding
 * joints, tatweel and marks from what it has already written and what it will keep next. Both
 * passes add to one Changes, whose total decides whether the rewritten copy or the original text
 * is returned.
 */
#include "Inbound.h"

#include "Codec1256.h"

#include <QLocale>

#include <bitset>

namespace dorvina::inbound {
namespace {

constexpr char16_t kAlef = 0x0627, kWaw = 0x0648, kYeh = 0x064A, kHeh = 0x0647;
constexpr char16_t kAlefMaksura = 0x0649, kFarsiYeh = 0x06CC, kTatweel = 0x0640;
constexpr char16_t kTanwinFath = 0x064B, kZwnj = 0x200C;
constexpr char16_t kLrm = 0x200E, kRlm = 0x200F;

bool isLetter(char16_t c)
{
    // Tatweel lies inside the first range and is excluded, so it never counts as a letter.
    return (c >= 0x0620 && c <= 0x064A && c != kTatweel) || (c >= 0x066E && c <= 0x06D3)
           || c == 0x06D5 || (c >= 0x06FA && c <= 0x06FC);
}

bool isMark(char16_t c)
{
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED);
}

// A neighbour that is a word part means the position lies inside a word; the tatweel and tanwin
// rules test for it.
bool isWordPart(char16_t c)
{
    return isLetter(c) || isMark(c) || c == kTatweel;
}

bool isInvisible(char16_t c)
{
    // Each of these is dropped by normalizedText and counted as invisible, and nextKept looks past
    // them.
    return c == 0x200B || c == 0x2060 || c == 0xFEFF || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069) || c == 0x061C || c == 0x00AD;
}

// What makes a ZWNJ beside it pointless: white space, a line break, another ZWNJ.
bool isJointBreak(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x00A0 || c == kZwnj
           || c == 0x2028 || c == 0x2029;
}

const std::bitset<0x10000>& codePage()
{
    // Built once, on first use, by mapping every byte 0..255 through the code page and setting the
    // bit of the UTF-16 unit it gives. normalizedText tests each character above ASCII against it.
    static const std::bitset<0x10000> set = [] {
        std::bitset<0x10000> s;
        for (int b = 0; b < 256; ++b)
            s.set(cp1256::charOf(static_cast<unsigned char>(b)));
        return s;
    }();
    return set;
}

bool isPresentationForm(char16_t c)
{
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

// A letter and a combining madda or hamza that the code page has as one letter.
char16_t composed(char16_t letter, char16_t mark)
{
    // A result of 0 means the pair has no single letter, and the caller keeps both. For heh with
    // hamza it returns heh itself, so the caller's replacement leaves heh and drops the hamza.
    switch (mark) {
    case 0x0653:
        return letter == kAlef ? 0x0622 : 0;
    case 0x0654:
        if (letter == kAlef)
            return 0x0623;
        if (letter == kWaw)
            return 0x0624;
        if (letter == kYeh || letter == kFarsiYeh || letter == kAlefMaksura)
            return 0x0626;
        if (letter == kHeh)
            return kHeh; // the ezafe hamza: the code page writes the bare heh
        return 0;
    case 0x0655:
        return letter == kAlef ? 0x0625 : 0;
    default:
        return 0;
    }
}

bool needsLetterForms(QStringView text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Every character the first pass replaces lies at or above the first combining mark
        // tested, so smaller ones are skipped at once.
        if (c < 0x0653)
            continue;
        if ((c >= 0x0653 && c <= 0x0655) || c == 0x06C0 || c == 0x06C1 || c == 0x06C2 || c == 0x06D5
            || isPresentationForm(c))
            return true;
    }
    return false;
}

// The first step: letters written in forms the code page lacks, as its letters.
QString withPlainLetterForms(QStringView text, Changes& changes)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A madda or hamza can only join the character already output. At the start of the text it
        // passes through, and the second pass removes it as a mark. Example: alef then 0x0654
        // leaves the one letter 0x0623 and adds 1 to letterForms.
        if (c >= 0x0653 && c <= 0x0655 && !out.isEmpty()) {
            if (const char16_t one = composed(out.back().unicode(), c)) {
                out.back() = QChar(one);
                ++changes.letterForms;
                continue;
            }
        }
        if (c == 0x06C0 || c == 0x06C1 || c == 0x06C2 || c == 0x06D5) {
            out += QChar(kHeh);
            ++changes.letterForms;
            continue;
        }
        if (isPresentationForm(c)) {
            // decomposition gives the Unicode compatibility letters. A ligature becomes several
            // letters yet counts once. A form without a decomposition falls through unchanged, to
            // be tested against the code page later.
            const QString letters = QChar(c).decomposition();
            if (!letters.isEmpty()) {
                // An isolated mark is a space carrying it: the mark alone is what it means.
                const bool spacedMark =
                    letters.size() > 1 && letters[0] == u' ' && isMark(letters[1].unicode());
                out += spacedMark ? letters.mid(1) : letters;
                ++changes.letterForms;
                continue;
            }
        }
        out += QChar(c);
    }
    return out;
}

// The routine's result, written into room for the longest it can be: every character of the
// text becomes at most two.
class Output
{
public:
    explicit Output(qsizetype length) : m_text(2 * length, Qt::Uninitialized)
    {
        // data() gives a writable pointer into the buffer, so m_text must not be touched otherwise
        // until take trims it to what was written. Example: "a\nb" reserves 6 units and yields
        // "a\r\nb", 4.
        m_begin = m_end = reinterpret_cast<char16_t*>(m_text.data());
    }
    void put(char16_t c) { *m_end++ = c; }
    void putLineBreak()
    {
        *m_end++ = u'\r';
        *m_end++ = u'\n';
    }
    bool isEmpty() const { return m_end == m_begin; }
    // The character `back` places from the end; 0 before the start.
    char16_t written(qsizetype back) const { return m_end - m_begin >= back ? m_end[-back] : 0; }
    QString take()
    {
        m_text.truncate(m_end - m_begin);
        return std::move(m_text);
    }

private:
    QString m_text;
    char16_t* m_begin;
    char16_t* m_end;
};

// Each character is copied, replaced, or dropped and counted. ASCII other than CR and LF passes
// unchanged and is never counted.
QString normalizedText(QStringView s, Changes& changes)
{
    const std::bitset<0x10000>& inCodePage = codePage();
    Output out(s.size());
    const auto at = [&s](qsizetype k) -> char16_t {
        return k >= 0 && k < s.size() ? s[k].unicode() : char16_t(0);
    };
    // The character the output gets after position k (where it follows a ZWNJ, a mark,
    // tatweel or a directional mark, all of these go): the removed ones are looked past, so
    // that a second run decides as the first did.
    const auto nextKept = [&s](qsizetype k) -> char16_t {
        while (k < s.size()
               && (isMark(s[k].unicode()) || isInvisible(s[k].unicode()) || s[k] == kTatweel
                   || s[k] == kLrm || s[k] == kRlm))
            ++k;
        return k < s.size() ? s[k].unicode() : char16_t(0);
    };
    const auto written = [&out](qsizetype back) { return out.written(back); };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            // A CR LF pair is already right and is not counted; a lone CR or LF counts as one
            // change.
            if (c == u'\r') {
                if (at(i + 1) == u'\n')
                    ++i;
                else
                    ++changes.lineBreaks;
                out.putLineBreak();
            } else if (c == u'\n') {
                ++changes.lineBreaks;
                out.putLineBreak();
            } else {
                out.put(c);
            }
            continue;
        }
        if ((c >= 0x06F0 && c <= 0x06F9) || (c >= 0x0660 && c <= 0x0669)) {
            // Both digit blocks hold the value in the low four bits: 0x06F5 & 0x0F is 5, giving
            // '5', and 0x0663 gives '3'.
            out.put(u'0' + (c & 0x0F));
            ++changes.digits;
            continue;
        }
        switch (c) {
        case 0x066A:
        case 0x066B:
        case 0x066C:
            out.put(c == 0x066A ? u'%' : c == 0x066B ? u'/' : u',');
            ++changes.digits;
            continue;
        case kFarsiYeh:
        case kAlefMaksura:
            out.put(kYeh);
            ++changes.yeh;
            continue;
        case kTatweel: {
            // The whole run is decided at once. Example: a space, heh, two tatweels, '.':
            // written(1) is a letter, written(2) a space, nextKept '.', so one tatweel is written
            // and tatweel grows by 1. Inside a word all of the run goes. Setting i to the run's
            // last lets the loop step past it.
            qsizetype end = i;
            while (at(end) == kTatweel)
                ++end;
            const bool loneLetter =
                isLetter(written(1)) && !isWordPart(written(2)) && !isWordPart(nextKept(end));
            if (loneLetter)
                out.put(kTatweel);
            changes.tatweel += (end - i) - (loneLetter ? 1 : 0);
            i = end - 1;
            continue;
        }
        case kZwnj:
            // Because nextKept is used, a ZWNJ followed by marks and then a space still counts as
            // beside the space.
            if (out.isEmpty() || isJointBreak(written(1)) || isJointBreak(nextKept(i + 1))
                || nextKept(i + 1) == 0)
                ++changes.joints;
            else
                out.put(c);
            continue;
        case kLrm:
        case kRlm: {
            // A run of marks is one place: where it stands decides for all of it.
            qsizetype end = i;
            while (at(end) == kLrm || at(end) == kRlm)
                ++end;
            const char16_t next = nextKept(end);
            const char16_t before = written(1);
            // Example: letter, LRM, RLM, letter writes one ZWNJ, adds 1 to directionalJoints and 1
            // to directionalRemoved, so the two marks count as two changes. Beside a digit or sign
            // the run is copied and counted nowhere.
            if (out.isEmpty() || next == 0 || isJointBreak(before) || isJointBreak(next)) {
                changes.directionalRemoved += end - i;
            } else if (isWordPart(before) && isLetter(next)) {
                out.put(kZwnj);
                changes.directionalJoints += 1;
                changes.directionalRemoved += end - i - 1;
            } else {
                for (qsizetype k = i; k < end; ++k)
                    out.put(s[k].unicode());
            }
            i = end - 1;
            continue;
        }
        case 0x00A0:
            out.put(u' ');
            ++changes.joints;
            continue;
        case 0x2028:
        case 0x2029:
            out.putLineBreak();
            ++changes.lineBreaks;
            continue;
        default:
            break;
        }
        if (isMark(c)) {
            // Only tanwin fath right after a written alef and last in its word stays; every other
            // mark is dropped and counted.
            const bool persianTanwin =
                c == kTanwinFath && written(1) == kAlef && !isWordPart(nextKept(i + 1));
            if (persianTanwin)
                out.put(c);
            else
                ++changes.marks;
            continue;
        }
        if (isInvisible(c)) {
            ++changes.invisible;
            continue;
        }
        // A valid pair is consumed together and becomes a single '?'; an unpaired surrogate also
        // becomes '?'.
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(at(i + 1)))
            ++i;
        if (QChar::isSurrogate(c) || !inCodePage.test(c)) {
            out.put(u'?');
            ++changes.outside;
            continue;
        }
        out.put(c);
    }
    return out.take();
}

} // namespace

Changes& Changes::operator+=(const Changes& other)
{
    // Field by field, so one Changes can sum the results of many texts.
    yeh += other.yeh;
    digits += other.digits;
    tatweel += other.tatweel;
    marks += other.marks;
    letterForms += other.letterForms;
    joints += other.joints;
    lineBreaks += other.lineBreaks;
    invisible += other.invisible;
    outside += other.outside;
    directionalRemoved += other.directionalRemoved;
    directionalJoints += other.directionalJoints;
    return *this;
}

qint64 Changes::total() const
{
    // Includes the directional counts that text() leaves out; normalized compares this with zero.
    return yeh + digits + tatweel + marks + letterForms + joints + lineBreaks + invisible + outside
           + directionalRemoved + directionalJoints;
}

QString Changes::directionalText() const
{
    // The English locale gives the group separators of "2,098" whatever the system locale is.
    const QLocale numbers(QLocale::English);
    return QStringLiteral("removed %1, made joints %2")
        .arg(numbers.toString(directionalRemoved), numbers.toString(directionalJoints));
}

QString Changes::text() const
{
    const QLocale numbers(QLocale::English);
    const std::pair<const char*, qint64> kinds[] = {
        {"yeh", yeh},
        {"digits", digits},
        {"tatweel", tatweel},
        {"marks", marks},
        {"letter forms", letterForms},
        {"joints", joints},
        {"line breaks", lineBreaks},
        {"invisible", invisible},
        {"outside the code page", outside},
    };
    QStringList parts;
    for (const auto& [name, count] : kinds)
        parts << QLatin1String(name) + u' ' + numbers.toString(count);
    return parts.join(QStringLiteral(", "));
}

QString normalized(const QString& text, Changes* changes)
{
    // Counting into a local first makes the zero test concern this text only, not what the
    // caller's Changes already held.
    Changes counted;
    QString out = needsLetterForms(text)
                      ? normalizedText(withPlainLetterForms(text, counted), counted)
                      : normalizedText(text, counted);
    if (changes)
        *changes += counted;
    // Every change is counted: a text that needed none is handed back itself, unshared.
    return counted.total() == 0 ? text : out;
}

} // namespace dorvina::inbound
