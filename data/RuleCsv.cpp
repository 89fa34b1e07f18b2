/*
 * Reads rule records from CSV text into JSON objects. decodedText picks UTF-16 by its byte-order
 * mark, otherwise UTF-8 with an optional mark, and falls back to cp1256 when UTF-8 decoding fails.
 * csv::records splits the text into records, each tagged with the line it starts on, honouring
 * quoted cells that hold commas, doubled quotes and line breaks. csv::object then maps one record
 * through the header: ids and groups become numbers, repealed becomes a boolean and body_file
 * becomes the file's text under "body". Publication columns go into a nested object, list columns
 * become arrays, and errors go through refuse.
 */
#include "RuleCsv.h"

#include "Codec1256.h"
#include "Inbound.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>

namespace dorvina::ruleio {

// Only ASCII 0 to 9 count; an empty string is not digits, so it is never read as a number.
bool isDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString decodedText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(body);
    // hasError is checked after the whole body is decoded, so one invalid UTF-8 sequence makes the
    // entire body read through cp1256.
    return utf8.hasError() ? cp1256::toUnicode(body) : text;
}

namespace csv {
namespace {

const char* const kPublicationColumns[] = {"confirmation_date", "notice_number",  "notice_date",
                                           "signature_date",    "gazette_number", "file_number",
                                           "publication_date"};
const char* const kListColumns[] = {"executors", "subjects", "repeals", "repealed_by"};

bool isOneOf(const QString& name, const char* const* first, const char* const* last)
{
    return std::find_if(first, last, [&](const char* c) { return name == QLatin1String(c); })
           != last;
}

} // namespace

bool isColumn(const QString& name)
{
    static const char* const kRuleColumns[] = {"id",   "title",     "group",   "approval_date",
                                               "body", "body_file", "repealed"};
    return isOneOf(name, std::begin(kRuleColumns), std::end(kRuleColumns))
           || isOneOf(name, std::begin(kPublicationColumns), std::end(kPublicationColumns))
           || isOneOf(name, std::begin(kListColumns), std::end(kListColumns));
}

std::vector<Record> records(const QString& text)
{
    std::vector<Record> records;
    // line counts physical lines, including those inside quoted cells, so each record carries the
    // line it starts on.
    Record current{1, {}};
    QString cell;
    qint64 line = 1;
    bool quoted = false, cellStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted cell adds one quote: "a""b" gives a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted cell only as the cell's first character; in ab"c the quote is
        // plain text.
        if (c == u'"' && cell.isEmpty() && !cellStarted) {
            quoted = cellStarted = true;
        } else if (c == u',') {
            current.cells << cell;
            cell.clear();
            cellStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CRLF counts as one line break.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            current.cells << cell;
            // A blank line yields one empty cell and is dropped, while a line holding only ","
            // gives two empty cells and is kept.
            if (!(current.cells.size() == 1 && current.cells[0].isEmpty()))
                records.push_back(current);
            cell.clear();
            cellStarted = false;
            current = {++line, {}};
        } else {
            cell += c;
            cellStarted = true;
        }
    }
    if (quoted)
        refuse(
            QStringLiteral("a quoted cell that starts on line %1 is not closed").arg(current.line));
    // The last record is kept even without a final line break.
    current.cells << cell;
    if (!(current.cells.size() == 1 && current.cells[0].isEmpty()))
        records.push_back(current);
    return records;
}

QJsonObject object(const QStringList& header, const QStringList& cells, const QDir& folder)
{
    // Every record must have exactly as many cells as the header names.
    if (cells.size() != header.size())
        refuse(QStringLiteral("%1 cells where the header names %2")
                   .arg(cells.size())
                   .arg(header.size()));
    QJsonObject o, publication;
    for (qsizetype k = 0; k < header.size(); ++k) {
        const QString& name = header[k];
        const QString& cell = cells[k];
        // An empty cell leaves its key out of the object altogether.
        if (cell.isEmpty())
            continue;
        // The digit test runs on the normalized text: "12" is stored as the number 12, while "12a"
        // keeps the cell as written.
        const QString digits = inbound::normalized(cell);
        if (name == QLatin1String("id") || name == QLatin1String("group")) {
            if (isDigits(digits))
                o.insert(name, double(digits.toLongLong()));
            else
                o.insert(name, cell);
        } else if (name == QLatin1String("repealed")) {
            // Case and surrounding spaces are ignored, so " YES " gives true; any other value is
            // refused.
            const QString v = cell.trimmed().toLower();
            if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
                o.insert(name, true);
            else if (v == QLatin1String("false") || v == QLatin1String("0")
                     || v == QLatin1String("no"))
                o.insert(name, false);
            else
                refuse(QStringLiteral("'repealed' must be true, false, 1, 0, yes or no"));
        } else if (name == QLatin1String("body_file")) {
            // The suffix is checked before the file, read relative to folder, is opened. The text
            // goes under "body", and QJsonObject::insert replaces, so whichever of body and
            // body_file comes later in the header wins.
            const QString suffix = QFileInfo(cell).suffix().toLower();
            if (suffix != QLatin1String("txt") && suffix != QLatin1String("htm")
                && suffix != QLatin1String("html"))
                refuse(QStringLiteral("body_file '%1' is neither .txt nor .htm").arg(cell));
            QFile file(folder.filePath(cell));
            if (!file.open(QIODevice::ReadOnly))
                refuse(
                    QStringLiteral("cannot read body_file '%1': %2").arg(cell, file.errorString()));
            o.insert(QStringLiteral("body"), decodedText(file.readAll()));
        } else if (isOneOf(name, std::begin(kPublicationColumns), std::end(kPublicationColumns))) {
            publication.insert(name, cell);
        } else if (isOneOf(name, std::begin(kListColumns), std::end(kListColumns))) {
            QJsonParseError error;
            const QJsonDocument list = QJsonDocument::fromJson(cell.toUtf8(), &error);
            // The cell must parse as a JSON array such as ["a","b"]; an object or malformed JSON
            // is refused.
            if (error.error != QJsonParseError::NoError || !list.isArray())
                refuse(QStringLiteral("column '%1' must hold a JSON list").arg(name));
            o.insert(name, list.array());
        } else {
            // Other columns, title and approval_date among them, are kept as text as written.
            o.insert(name, cell);
        }
    }
    // The publication object is added only when at least one publication cell is non-empty.
    if (!publication.isEmpty())
        o.insert(QStringLiteral("publication"), publication);
    return o;
}

} // namespace csv
} // namespace dorvina::ruleio
