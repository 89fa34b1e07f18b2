#pragma once

#include <QString>
#include <QtGlobal>

// Text on its way into the rules database. The search statements match stored text by its
// letters as windows-1256 has them (yeh U+064A, either kaf, a space or a ZWNJ between parts of
// a word), and the screens show it through that code page; text from outside (laws published
// on the web, word-processor files) spells the same words with other letters and marks. This
// routine rewrites such text once, as it enters, so that a word typed on a Persian keyboard
// finds it. The database builder and the importer both write through it.
//
// The rule, in the order applied:
//  - letter forms: Arabic presentation forms become their letters; alef, waw and yeh followed
//    by a separate madda or hamza become the one letter (آ أ إ ؤ ئ); a hamza above heh and the
//    letters heh with yeh above, heh goal and ae become heh (ه), as the code page has no other.
//  - yeh: U+06CC and U+0649 become U+064A, everywhere: a word typed on a Persian keyboard
//    reaches the search with U+064A (the code page has no U+06CC), so that is what it must
//    meet. U+0649 written as the Arabic alef maksura (in a quoted Arabic phrase) is not kept
//    either: once the marks are gone nothing tells it from U+0649 written as a yeh, and
//    importing an exported database must change nothing.
//  - digits: Persian and Arabic-Indic digits become ASCII digits; the Arabic decimal and
//    thousands separators become "/" and ",", the Arabic percent sign "%".
//  - tatweel is removed, except a single one after a letter standing alone (the abbreviation
//    هـ as in "هـ.ش" or a clause letter), which is how that letter is written.
//  - marks (harakat, tanwin, shadda, sukun, superscript alef, Quranic signs) are removed: the
//    title and body are the columns searched and also the text shown, and a mark between two
//    letters hides the word from a search. Persian print is read without them, so the text
//    stays readable; the letters are never touched. One mark stays: the tanwin after a final
//    alef (اً, as in قانوناً), which is Persian spelling and, last in its word, hides nothing.
//  - joints: a ZWNJ beside a space, a line break, another ZWNJ or an end of the text is
//    removed (the space is the joint there); a no-break space becomes a space.
//  - directional marks: a left-to-right or right-to-left mark (U+200E, U+200F) beside white
//    space, a line break, a ZWNJ or an end of the text is removed; one between two letters
//    becomes a ZWNJ, the joint such texts meant (windows-1256 has both marks, so texts made
//    with it carry them where a keyboard types a ZWNJ, and a word typed in a search misses
//    them). Elsewhere (beside a digit or a sign) a mark stays: it orders mixed text on screen.
//  - line breaks: LF, CR and the Unicode line and paragraph separators become CR LF.
//  - invisible format characters (zero-width space, byte-order mark, bidirectional
//    embeddings and isolates, soft hyphen, Arabic letter mark) are removed.
//  - outside the code page: any other character windows-1256 lacks becomes "?", as the code
//    page conversion makes it (a character beyond the first plane is one "?").
//
// Kaf (U+0643) and keheh (U+06A9) are left as they are: the search matches either. A word
// written without its joint (میشود for می‌شود) cannot be told from one word and stays
// so. Applying the routine to its own result changes nothing.
namespace dorvina::inbound {

// What the routine changed, counted per kind (in characters of the source text).
struct Changes
{
    qint64 yeh = 0;
    qint64 digits = 0;
    qint64 tatweel = 0;
    qint64 marks = 0;
    qint64 letterForms = 0;
    qint64 joints = 0;
    qint64 lineBreaks = 0;
    qint64 invisible = 0;
    qint64 outside = 0;            // outside the code page, written "?"
    qint64 directionalRemoved = 0; // directional marks removed
    qint64 directionalJoints = 0;  // directional marks (a run of them) made a ZWNJ

    Changes& operator+=(const Changes& other);
    qint64 total() const;
    // "yeh 2,098, digits 140, tatweel 3, ..., outside the code page 0": every kind, in this
    // order.
    QString text() const;
    // "removed 3, made joints 2": the directional marks, which text() leaves out.
    QString directionalText() const;
};

// The text in the database's conventions. Adds what it changed to `changes` when given.
QString normalized(const QString& text, Changes* changes = nullptr);

} // namespace dorvina::inbound
