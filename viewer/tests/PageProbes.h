#pragma once

// What the browser tests read back from pages and from PDFs of their previews.

#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace dorvina::test {

// Script giving the marked element holding the selection, and the selected text: "id|text".
inline const QString kSelectionProbe =
    QStringLiteral("(function () {"
                   "  var s = window.getSelection();"
                   "  if (!s.rangeCount || s.isCollapsed) return '|';"
                   "  var n = s.getRangeAt(0).commonAncestorContainer;"
                   "  if (n.nodeType != 1) n = n.parentElement;"
                   "  n = n.closest('[id]');"
                   "  return (n ? n.id : '') + '|' + s.toString();"
                   "})()");

// Text of a PDF page in a comparable form: compatibility forms folded (shaped Arabic letters
// come back as presentation forms), white space removed.
inline QString pdfPageText(QPdfDocument& pdf, int page)
{
    QString text = pdf.getAllText(page).text().normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Qt's PDF reader may read a line holding both directions in one reading order, so the words
// of a piece can come out reversed. A line counts as printed in either order.
inline bool hasLine(const QString& pageText, const QString& line)
{
    QStringList words =
        line.normalized(QString::NormalizationForm_KC).split(u' ', Qt::SkipEmptyParts);
    const QString forward = words.join(QString());
    std::reverse(words.begin(), words.end());
    return pageText.contains(forward) || pageText.contains(words.join(QString()));
}

} // namespace dorvina::test
