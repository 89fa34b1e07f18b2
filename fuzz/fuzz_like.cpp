// LIKE with character classes against a plain matcher written from the rules alone, and the
// promises the search index builds on (required bytes, word pieces, infix patterns).
//
// Input: the pattern, a 0x00 byte, the text (no 0x00: the whole input is the pattern and the
// text is empty).

#include "DbError.h"
#include "JetLike.h"
#include "TextIndex.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using dorvina::jet::foldLatin;
using dorvina::jet::LikePattern;

namespace {

// The characters of a text as LIKE and the word index read them: the engine's one reading of
// UTF-8 (well-formed text as usual; broken bytes as that reading takes them).
std::u32string decode(std::string_view s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();)
        out.push_back(dorvina::utf8::decode(s, i));
    return out;
}

std::string encode(std::u32string_view text)
{
    std::string out;
    for (const char32_t c : text)
        dorvina::utf8::encode(c, out);
    return out;
}

// The Latin letter of the other case, or the character itself.
char32_t counterpart(char32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 32;
    return c;
}

struct Element
{
    enum Kind { Literal, One, Run, Class } kind;
    char32_t ch;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges; // as written, low end first

    explicit Element(Kind k, char32_t c = 0) : kind(k), ch(c) {}

    bool matches(char32_t c) const
    {
        if (kind == Literal)
            return foldLatin(c) == foldLatin(ch);
        if (kind == One)
            return true;
        const auto inRange = [this](char32_t x) {
            return std::any_of(ranges.begin(), ranges.end(),
                               [x](const auto& r) { return r.first <= x && x <= r.second; });
        };
        return (inRange(c) || inRange(counterpart(c))) != negated;
    }
};

// The elements of a pattern; false for an unclosed "[". A "-" between two members of a class
// makes a range unless "]" follows it.
bool parse(std::string_view p, std::vector<Element>& out)
{
    // "-" and "]" are single bytes that never continue a sequence: looking at the characters
    // after a member is looking at the bytes after it.
    const std::u32string cs = decode(p);
    for (size_t k = 0; k < cs.size(); ++k) {
        const char32_t c = cs[k];
        if (c == '%') {
            out.emplace_back(Element::Run);
        } else if (c == '_') {
            out.emplace_back(Element::One);
        } else if (c != '[') {
            out.emplace_back(Element::Literal, c);
        } else {
            Element e(Element::Class);
            size_t j = k + 1;
            if (j < cs.size() && cs[j] == '!') {
                e.negated = true;
                ++j;
            }
            for (; j < cs.size() && cs[j] != ']'; ++j) {
                char32_t lo = cs[j], hi = lo;
                if (j + 2 < cs.size() && cs[j + 1] == '-' && cs[j + 2] != ']') {
                    hi = cs[j + 2];
                    j += 2;
                }
                e.ranges.emplace_back(std::min(lo, hi), std::max(lo, hi));
            }
            if (j == cs.size())
                return false;
            k = j;
            if (e.negated || !e.ranges.empty())
                out.push_back(std::move(e));
        }
    }
    return true;
}

// Whether the whole text matches: the set of text positions reachable after each element.
bool reference(const std::vector<Element>& pattern, const std::u32string& text)
{
    std::vector<char> reach(text.size() + 1, 0);
    reach[0] = 1;
    for (const Element& e : pattern) {
        std::vector<char> next(text.size() + 1, 0);
        if (e.kind == Element::Run) {
            char any = 0;
            for (size_t j = 0; j <= text.size(); ++j)
                next[j] = any = any || reach[j];
        } else {
            for (size_t j = 0; j < text.size(); ++j)
                next[j + 1] = reach[j] && e.matches(text[j]);
        }
        reach.swap(next);
    }
    return reach[text.size()];
}

bool wellFormed(std::string_view s)
{
    return encode(decode(s)) == s;
}

// The runs of a text between separators.
std::vector<std::u32string> words(const std::u32string& text, std::u32string_view separators)
{
    std::vector<std::u32string> out(1);
    for (const char32_t c : text) {
        if (separators.find(c) != std::u32string_view::npos)
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

char32_t foldWide(char32_t c)
{
    c = foldLatin(c);
    return c == 0x06A9 ? 0x0643 : c == 0x06CC ? 0x064A : c;
}

[[noreturn]] void fail(const char* what, std::string_view pattern, std::string_view text)
{
    fprintf(stderr, "%s\npattern: %.*s\ntext: %.*s\n", what, int(pattern.size()), pattern.data(),
            int(text.size()), text.data());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reference costs pattern length times text length.
    if (size > 4096)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = std::min(input.find('\0'), input.size());
    const std::string_view patternText = input.substr(0, cut);
    const std::string_view text = input.substr(std::min(cut + 1, input.size()));

    // Patterns come from the program's own text, always well-formed UTF-8. A broken one is
    // read the way the word index reads broken bytes, which the plain matcher's rules do not
    // describe: it must only be taken or refused without harm.
    if (!wellFormed(patternText)) {
        try {
            const LikePattern broken{patternText};
            (void)broken.matches(text);
        } catch (const dorvina::DbError&) {
        }
        return 0;
    }

    std::vector<Element> elements;
    const bool valid = parse(patternText, elements);
    std::optional<LikePattern> pattern;
    try {
        pattern.emplace(patternText);
    } catch (const dorvina::DbError&) {
        if (valid)
            fail("refused a valid pattern", patternText, text);
        return 0;
    }
    if (!valid)
        fail("took an unclosed class", patternText, text);

    const std::u32string_view separators = dorvina::textindex::separators();
    const std::u32string chars = decode(text);
    const bool matches = pattern->matches(text);
    const std::vector<std::string> pieces = pattern->wordPieces(separators);
    const bool infix = pattern->isInfixWithin(separators);
    const std::string foldedRequired = pattern->foldedRequiredBytes(foldWide);
    // The text as SQLite hands it over is well-formed UTF-8; the fast paths search its bytes.
    if (!wellFormed(text))
        return 0;
    if (matches != reference(elements, chars))
        fail(matches ? "matched, should not" : "did not match, should", patternText, text);
    const std::vector<std::u32string> runs = words(chars, separators);
    const auto someWord = [&runs](const std::vector<Element>& p) {
        return std::any_of(runs.begin(), runs.end(),
                           [&p](const std::u32string& w) { return reference(p, w); });
    };
    if (infix && someWord(elements) != matches)
        fail("an infix pattern and the words of the text disagree", patternText, text);
    if (!matches)
        return 0;

    if (text.find(pattern->requiredBytes()) == std::string_view::npos)
        fail("required bytes missing from a matching text", patternText, text);
    std::u32string folded = chars;
    std::transform(folded.begin(), folded.end(), folded.begin(), foldWide);
    if (encode(folded).find(foldedRequired) == std::string::npos)
        fail("folded required bytes missing from a matching text", patternText, text);
    for (const std::string& piece : pieces) {
        std::vector<Element> p;
        if (!parse(piece, p) || !someWord(p))
            fail(("no word matches the piece " + piece).c_str(), patternText, text);
    }
    return 0;
}
