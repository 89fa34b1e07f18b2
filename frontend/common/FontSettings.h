#pragma once

#include <QFont>

#include <optional>

class QWidget;

namespace dorvina {

// Asks the user for a font, starting from `initial`; nothing when the user cancels. The
// platform's font dialog stands behind it; tests answer it.
class FontChooser
{
public:
    virtual ~FontChooser() = default;
    virtual std::optional<QFont> chooseFont(const QFont& initial) = 0;
};

// The toolkit's font dialog, right to left, over `parent`: a font's name, style and size among
// the fonts that write Persian, over a Persian sample text.
class DialogFontChooser final : public FontChooser
{
public:
    explicit DialogFontChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<QFont> chooseFont(const QFont& initial) override;

private:
    QWidget* m_parent;
};

// The display and print font the user picks for rule texts and lists: row 1 of
// FontSettings. The dialog starts with Tahoma 11 pixels regular (where Tahoma is not installed,
// the Persian family that stands for it) and then with the last font chosen during the run; it
// is not read from the database.
class TDisplayFontChoice
{
public:
    explicit TDisplayFontChoice(FontChooser& chooser);
    // Another dialog (tests); the font remembered so far stays.
    void setChooser(FontChooser& chooser) { m_chooser = &chooser; }

    // Runs the dialog; on a choice, writes name, whole points, bold and italic into row 1
    // (only an existing row changes: without one the choice is lost without a message).
    // Returns true when the user chose a font.
    bool ChooseDisplayFont();

    const QFont& FontDialog1() const { return m_font; }
    // The size written for `font`: its points, or its pixels at 96 per inch, rounded.
    static int wholePoints(const QFont& font);

private:
    FontChooser* m_chooser;
    QFont m_font;
};

} // namespace dorvina
