// Rendering of rule text to HTML in the user's display font (row 1 of FontSettings).

#include "Codec1256.h"
#include "FindScript.h"
#include "SoftwareControls.h"

namespace dorvina {

struct TSoftwareControls::FontChoice
{
    QByteArray name;
    QByteArray size;
    bool bold = false;
    bool italic = false;
};

namespace {

// FontSettings keeps bold and italic as yes/no values, read as "True" or "False"; anything
// else (no row 1 at all reads as empty text) cannot be shown and stops the caller.
bool booleanText(const QByteArray& text)
{
    if (text.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    throw DbError(QStringLiteral("'%1' is not a valid boolean value").arg(cp1256::toUnicode(text)));
}

} // namespace

TSoftwareControls::FontChoice TSoftwareControls::readFontChoice(bool nameLast)
{
    // Nothing is cached: every rendering reads the row again, so a changed font shows at once.
    FontChoice choice;
    if (!nameLast)
        choice.name = ReadValue("FontSettings", "FontName", "id=1");
    choice.size = ReadValue("FontSettings", "FontSize", "id=1");
    choice.bold = booleanText(ReadValue("FontSettings", "Isbold", "id=1"));
    choice.italic = booleanText(ReadValue("FontSettings", "IsItalic", "id=1"));
    if (nameLast)
        choice.name = ReadValue("FontSettings", "FontName", "id=1");
    return choice;
}

namespace {

QString fontHead(const QByteArray& face, const QByteArray& size)
{
    return cp1256::toUnicode(" <font face=\"" + face + "\" style=\"font-size: " + size + "pt\"  >");
}

QString openStyle(bool bold, bool italic)
{
    return QString(bold ? QStringLiteral("<b>") : QString())
           + (italic ? QStringLiteral("<i>") : QString());
}

QString closeStyle(bool bold, bool italic)
{
    return QString(italic ? QStringLiteral("</i>") : QString())
           + (bold ? QStringLiteral("</b>") : QString());
}

} // namespace

QString TSoftwareControls::FontSpan(const QString& text, const QByteArray& dir)
{
    const FontChoice f = readFontChoice(true);
    return cp1256::toUnicode("<span dir=\"" + dir + "\" style=\"text-align: justify\">")
           + openStyle(f.bold, f.italic) + fontHead(f.name, f.size) + text
           + QStringLiteral("</font>") + closeStyle(f.bold, f.italic) + QStringLiteral("</span>");
}

QString TSoftwareControls::FontDocument(const QString& body, const QByteArray& dir)
{
    const FontChoice f = readFontChoice(true);
    // The body and the font's name come from outside: the page's policy stands first in its
    // head, ahead of anything they hold, so that no markup of theirs runs or fetches.
    return cp1256::toUnicode("<html dir=\"" + dir + "\">") + pagePolicyElement()
           + cp1256::toUnicode("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                               "charset=windows-1256\"><meta http-equiv=\"Content-Language\" "
                               "content=\"fa\"><body style=\"text-align: justify\">")
           + openStyle(f.bold, f.italic) + fontHead(f.name, f.size) + body
           + QStringLiteral("</font>") + closeStyle(f.bold, f.italic)
           + QStringLiteral("</body></html>");
}

QString TSoftwareControls::LineBreaksToBr(const QString& text)
{
    // A text that carries markup (its first "html" stands after some other character) has its
    // CR LF pairs made visible. A plain text has no markup to keep its lines apart, so each of
    // its line breaks (CR LF, or a lone LF or CR) becomes a break as well; a text whose first
    // "html" opens it is neither and stays as it is.
    QByteArray single = cp1256::fromUnicode(text);
    const qsizetype at = single.toLower().indexOf("html");
    if (at == 0)
        return text;
    if (at > 0) {
        single.replace("\r\n", "<br>");
        return cp1256::toUnicode(single);
    }
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    plain.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    plain.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return plain;
}

QString TSoftwareControls::AddFindScript(const QString& html)
{
    return findScript() + html;
}

QFont& TSoftwareControls::ApplyFontSettings(QFont& font)
{
    const FontChoice f = readFontChoice(false);
    bool ok = false;
    const int size = f.size.trimmed().toInt(&ok);
    if (!ok)
        throw DbError(
            QStringLiteral("'%1' is not a valid integer value").arg(cp1256::toUnicode(f.size)));
    font.setFamily(cp1256::toUnicode(f.name));
    font.setPointSize(size);
    if (f.bold) { // bold alone: the other style flags go
        font.setBold(true);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
    }
    if (f.italic)
        font.setItalic(true);
    return font;
}

} // namespace dorvina
