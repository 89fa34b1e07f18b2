#include "JetLike.h"

#include "DbError.h"
#include "Utf8.h"

#include <cstring>
#include <string>

namespace dorvina::jet {
namespace {

using utf8::decode;
using utf8::encode;

bool hasCaseVariant(char32_t c)
{
    return foldLatin(c) != c || (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
}

} // namespace

char32_t foldLatin(char32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    return c;
}

// The other case of a Latin letter, or the character itself.
char32_t otherCase(char32_t c)
{
    const char32_t lower = foldLatin(c);
    if (lower != c)
        return lower;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    return c;
}

bool LikePattern::Element::matches(char32_t c) const
{
    switch (kind) {
    case Literal:
        return foldLatin(c) == ch;
    case AnyOne:
        return true;
    case Class: {
        // A range holds the code points between its ends as written; a Latin letter is in it
        // when either of its cases is.
        const auto within = [this](char32_t x) {
            for (const auto& [lo, hi] : ranges)
                if (x >= lo && x <= hi)
                    return true;
            return false;
        };
        const char32_t other = otherCase(c);
        return (within(c) || (other != c && within(other))) != negated;
    }
    case AnyRun:
        break;
    }
    return false;
}

LikePattern::LikePattern(std::string_view p)
{
    size_t pos = 0;
    while (pos < p.size()) {
        const char32_t c = decode(p, pos);
        Element e;
        e.kind = Element::Literal;
        if (c == '%') {
            if (!m_elements.empty() && m_elements.back().kind == Element::AnyRun)
                continue; // "%%" is one run
            e.kind = Element::AnyRun;
        } else if (c == '_') {
            e.kind = Element::AnyOne;
        } else if (c == '[') {
            e.kind = Element::Class;
            bool closed = false;
            bool first = true;
            while (pos < p.size()) {
                char32_t m = decode(p, pos);
                if (m == ']') {
                    closed = true;
                    break;
                }
                if (first && m == '!') {
                    e.negated = true;
                    first = false;
                    continue;
                }
                first = false;
                char32_t hi = m;
                // "a-z" is a range; a "-" first or last in the class stands for itself.
                if (pos + 1 < p.size() && p[pos] == '-' && p[pos + 1] != ']') {
                    ++pos;
                    hi = decode(p, pos);
                }
                e.ranges.emplace_back(std::min(m, hi), std::max(m, hi));
            }
            if (!closed)
                throw DbError(invalidPatternMessage());
            if (e.ranges.empty() && !e.negated)
                continue; // "[]" matches the empty string
        } else {
            e.ch = foldLatin(c);
        }
        m_elements.push_back(std::move(e));
    }
    // Runs of literals without case variants match their UTF-8 bytes exactly: after a "%" the
    // text can be searched for the whole run at once, and the longest run anywhere must occur
    // in every matching text.
    // One pass: each run is encoded once, however long the pattern.
    const auto plain = [](const Element& e) {
        return e.kind == Element::Literal && !hasCaseVariant(e.ch);
    };
    m_seek.resize(m_elements.size());
    for (size_t i = 0; i < m_elements.size();) {
        if (!plain(m_elements[i])) {
            ++i;
            continue;
        }
        std::string run;
        const size_t start = i;
        for (; i < m_elements.size() && plain(m_elements[i]); ++i)
            encode(m_elements[i].ch, run);
        // Only the whole run can be sought: one starting inside it would follow a literal.
        if (start > 0 && m_elements[start - 1].kind == Element::AnyRun)
            m_seek[start] = run;
        if (run.size() > m_required.size())
            m_required = std::move(run);
    }
}

bool LikePattern::isInfixWithin(std::u32string_view separators) const
{
    const size_t m = m_elements.size();
    if (m < 3 || m_elements.front().kind != Element::AnyRun
        || m_elements.back().kind != Element::AnyRun)
        return false;
    for (size_t i = 1; i + 1 < m; ++i) {
        const Element& e = m_elements[i];
        if (e.kind == Element::AnyRun || e.kind == Element::AnyOne)
            return false;
        if (e.kind == Element::Class && e.negated)
            return false;
        for (const char32_t sep : separators)
            if (e.matches(sep))
                return false;
    }
    return true;
}

std::string LikePattern::foldedRequiredBytes(char32_t (*fold)(char32_t)) const
{
    // The one folded character an element stands for, or 0 when it stands for several.
    const auto single = [fold](const Element& e) -> char32_t {
        if (e.kind == Element::Literal)
            return fold(e.ch);
        if (e.kind != Element::Class || e.negated || e.ranges.empty())
            return 0;
        char32_t folded = 0;
        for (const auto& [lo, hi] : e.ranges) {
            if (hi - lo > 64)
                return 0;
            for (char32_t c = lo; c <= hi; ++c) {
                // Latin letters stand for both cases here, as LIKE compares them.
                const char32_t f = fold(c);
                if (folded && f != folded)
                    return 0;
                folded = f;
            }
        }
        return folded;
    };
    std::string best, run;
    for (const Element& e : m_elements) {
        const char32_t c = single(e);
        if (!c) {
            if (run.size() > best.size())
                best = run;
            run.clear();
            continue;
        }
        encode(c, run);
    }
    return run.size() > best.size() ? run : best;
}

std::vector<std::string> LikePattern::wordPieces(std::u32string_view separators) const
{
    std::vector<std::string> pieces;
    std::string run;
    const auto flush = [&] {
        if (!run.empty())
            pieces.push_back("%" + run + "%");
        run.clear();
    };
    for (const Element& e : m_elements) {
        bool inWord = e.kind == Element::Literal || (e.kind == Element::Class && !e.negated);
        for (size_t k = 0; inWord && k < separators.size(); ++k)
            inWord = !e.matches(separators[k]);
        if (!inWord) {
            flush();
            continue;
        }
        // No separator can be among these characters, so none of "%_[]!-" needs escaping.
        if (e.kind == Element::Literal) {
            encode(e.ch, run);
        } else {
            run.push_back('[');
            for (const auto& [lo, hi] : e.ranges) {
                encode(lo, run);
                if (hi != lo) {
                    run.push_back('-');
                    encode(hi, run);
                }
            }
            run.push_back(']');
        }
    }
    flush();
    return pieces;
}

size_t LikePattern::find(std::string_view s, const std::string& needle, size_t from)
{
    if (from > s.size())
        return std::string_view::npos;
    const void* at = memmem(s.data() + from, s.size() - from, needle.data(), needle.size());
    return at ? size_t(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
}

bool LikePattern::matches(std::string_view s) const
{
    const size_t m = m_elements.size();
    size_t p = 0, pos = 0;
    size_t starP = size_t(-1), starPos = 0;
    if (!m_required.empty() && find(s, m_required, 0) == std::string_view::npos)
        return false;
    while (pos < s.size()) {
        if (p < m && m_elements[p].kind == Element::AnyRun) {
            if (p + 1 == m)
                return true; // a closing "%" takes whatever is left
            starP = p++;
            starPos = pos;
            if (p < m && !m_seek[p].empty()) {
                const size_t found = find(s, m_seek[p], pos);
                if (found == std::string_view::npos)
                    return false;
                pos = starPos = found;
            }
            continue;
        }
        size_t next = pos;
        const char32_t c = decode(s, next);
        if (p < m && m_elements[p].matches(c)) {
            ++p;
            pos = next;
            continue;
        }
        if (starP == size_t(-1))
            return false;
        // Let the last "%" swallow one more character and try again from there.
        p = starP + 1;
        decode(s, starPos);
        if (p < m && !m_seek[p].empty()) {
            const size_t found = find(s, m_seek[p], starPos);
            if (found == std::string_view::npos)
                return false;
            starPos = found;
        }
        pos = starPos;
    }
    while (p < m && m_elements[p].kind == Element::AnyRun)
        ++p;
    return p == m;
}

} // namespace dorvina::jet
