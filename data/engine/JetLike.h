#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// LIKE as the rules database understands it: "%" any run, "_" any one character, "[...]" a
// character class with ranges ("[a-z]") and negation ("[!...]"), "[]" matching nothing at all
// (zero characters). Latin letters compare without regard to case; every other character
// compares exactly (a range holds the code points between its ends, and a Latin letter is in
// it when either of its cases is). Works on UTF-8 text, character by character.
namespace dorvina::jet {

class LikePattern
{
public:
    // Throws DbError(invalidPatternMessage()) for an unclosed "[".
    explicit LikePattern(std::string_view utf8Pattern);

    bool matches(std::string_view utf8Text) const;

    // True for a pattern "%X%" whose X is one or more literals and (not negated) classes none
    // of which can match a character of `separators`. A text then matches exactly when one of
    // its runs between separators matches.
    bool isInfixWithin(std::u32string_view separators) const;
    // For any pattern: each longest run of literals and classes that cannot match a separator,
    // as a pattern "%run%". Every text the pattern matches has, for each run, a word (a run of
    // the text between separators) that the run's pattern matches.
    std::vector<std::string> wordPieces(std::u32string_view separators) const;
    // The longest run of consecutive literals and classes whose characters all become one
    // character under `fold`, as the UTF-8 bytes of the folded characters: the folded form of
    // every matching text holds it.
    std::string foldedRequiredBytes(char32_t (*fold)(char32_t)) const;
    // UTF-8 bytes every matching text holds (empty when the pattern has no such run).
    const std::string& requiredBytes() const { return m_required; }

private:
    struct Element
    {
        enum Kind { Literal, AnyOne, AnyRun, Class } kind = Literal;
        char32_t ch = 0;                                   // Literal: folded character
        bool negated = false;                              // Class
        std::vector<std::pair<char32_t, char32_t>> ranges; // Class: as written, inclusive
        bool matches(char32_t c) const;
    };
    std::vector<Element> m_elements;
    // Per element that follows an AnyRun: the UTF-8 bytes of the literals from there on that
    // can be searched for directly (no case variants), else empty.
    std::vector<std::string> m_seek;
    // The longest such run anywhere in the pattern: a text without it cannot match.
    std::string m_required;
    static size_t find(std::string_view s, const std::string& needle, size_t from);
};

// The case folding used by LIKE and by text equality: Latin letters to lower case.
char32_t foldLatin(char32_t c);

} // namespace dorvina::jet
