/*
 * Turns a CSV file of rules into JSON objects, one per record. Raw bytes become text through
 * decodedText, which tries byte-order-marked UTF-16, then UTF-8, then windows-1256. records splits
 * that text into rows of cells, each tagged with the line it starts on, and object maps one row
 * onto the header's column names. Along the way object reads a body_file from inside the given
 * folder through folderFileBytes and parses list columns as JSON. Failures go through refuse,
 * whose Refusal carries the reason in why.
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
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvina::ruleio {

bool isDigits(const QString& s)
{
    // Only ASCII 0-9 pass, so object turns Persian digits to ASCII before testing.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool looksLikeUtf16(const char* data, qint64 size)
{
    // Counts bytes equal to 0 or 6 separately at even and odd offsets, and answers yes when either
    // offset holds them in at least half its places. Example: 10 bytes give 5 places, and 3 such
    // bytes at even offsets make 2*3 >= 5.
    if (size < 2)
        return false;
    qint64 high[2] = {0, 0};
    for (qint64 k = 0; k < size; ++k)
        if (data[k] == 0 || data[k] == 6)
            ++high[k & 1];
    const qint64 places = size / 2;
    return 2 * high[0] >= places || 2 * high[1] >= places;
}

QString decodedText(const QByteArray& bytes)
{
    // A byte-order mark names the byte order outright and is stripped before decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    if (looksLikeUtf16(bytes.constData(), bytes.size()))
        refuse(QStringLiteral("looks like UTF-16 without a byte-order mark; save it as UTF-8"));
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(body);
    // If the body is not valid UTF-8, the UTF-8 attempt is discarded and the whole body is read as
    // windows-1256.
    return utf8.hasError() ? cp1256::toUnicode(body) : text;
}

QString duplicateKey(const char* json, qint64 size)
{
    // Keeps one stack entry per open object or array, and only objects get a key list. A string is
    // a key only when the next non-blank byte is ':' and the innermost container is an object.
    // Strings are skipped whole, so braces inside them open no level. The result is the first key
    // seen twice in one object, or an empty string.
    std::vector<std::optional<QList<QByteArray>>> levels; // the keys of each object open
    for (qint64 i = 0; i < size; ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            levels.emplace_back();
            if (c == '{')
                levels.back().emplace();
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            levels.pop_back();
        } else if (c == '"') {
            const qint64 start = ++i;
            bool escaped = false;
            for (; i < size && json[i] != '"'; ++i) {
                // A backslash skips the next byte, so an escaped quote does not end the string.
                if (json[i] == '\\') {
                    escaped = true;
                    ++i;
                }
            }
            qint64 next = i + 1;
            while (next < size
                   && (json[next] == ' ' || json[next] == '\t' || json[next] == '\r'
                       || json[next] == '\n'))
                ++next;
            if (next >= size || json[next] != ':' || levels.empty() || !levels.back())
                continue;
            QByteArray key(json + start, std::min(i, size) - start);
            // Parsing an escaped key as a one-element JSON array decodes it, so a key written with
            // escapes and the same key written plainly compare equal.
            if (escaped)
                key =
                    QJsonDocument::fromJson("[\"" + key + "\"]").array().at(0).toString().toUtf8();
            if (levels.back()->contains(key))
                return QString::fromUtf8(key);
            levels.back()->append(key);
        }
    }
    return {};
}

int openRegularFile(const QString& path, QString* why)
{
    // Returns an open descriptor, which the caller must close, or -1 with why set. A failing stat
    // is not refused here: open then fails, and its errno gives the reason.
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A device is not even opened (opening some has effects); without O_NONBLOCK, opening a
    // FIFO would wait for a writer that may never come. What was opened is examined again,
    // as the name may have changed hands in between.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = QStringLiteral("is not a regular file");
        return -1;
    }
    // O_CLOEXEC keeps the descriptor from processes this one starts; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = QStringLiteral("cannot read it: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = QStringLiteral("is not a regular file");
        return -1;
    }
    return fd;
}

QByteArray folderFileBytes(const QDir& folder, const QString& name, qint64 limit)
{
    if (QDir::isAbsolutePath(name))
        refuse(QStringLiteral("must name a file in the folder"));
    // Both paths are canonical, so links and ".." are resolved before comparing. The appended
    // slash means a folder /data/a does not admit /data/ab/x, and a missing folder, whose
    // canonical path is empty, admits nothing.
    const QString inside = folder.canonicalPath();
    const QString real = QFileInfo(folder.filePath(name)).canonicalFilePath();
    if (real.isEmpty())
        refuse(QStringLiteral("cannot be read: there is no such file"));
    if (inside.isEmpty() || !real.startsWith(inside + u'/'))
        refuse(QStringLiteral("lies outside the folder"));
    QString why;
    const int fd = openRegularFile(real, &why);
    if (fd < 0)
        refuse(why);
    // Closes the descriptor on every way out, the refuse calls below included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A link may have been put in the path's place since it was resolved: the file actually
    // opened must lie in the folder as well.
    if (const QString opened =
            QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
        !opened.isEmpty() && !opened.startsWith(inside + u'/'))
        refuse(QStringLiteral("lies outside the folder"));
    struct stat st;
    // With a limit of 8388608, a whole number of MiB, the message reads "is larger than 8 MB";
    // other limits are given in bytes.
    if (::fstat(fd, &st) != 0 || st.st_size > limit)
        refuse(limit % (1 << 20) == 0 ? QStringLiteral("is larger than %1 MB").arg(limit >> 20)
                                      : QStringLiteral("is larger than %1 bytes").arg(limit));
    // The size when opened bounds the read: a file that grows meanwhile is read no further.
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qint64 got = 0;
    // Reads until the buffer is full or the file ends, retrying after EINTR; a file that shrank is
    // truncated to what was read.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(
                QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

namespace csv {
namespace {

const char* const kPublicationColumns[] = {"confirmation_date", "notice_number",  "notice_date",
                                           "signature_date",    "gazette_number", "file_number",
                                           "publication_date"};
const char* const kListColumns[] = {"executors", "subjects", "repeals", "repealed_by"};

bool isOneOf(const QString& name, const char* const* first, const char* const* last)
{
    // Names are compared exactly, letter case included.
    return std::find_if(first, last, [&](const char* c) { return name == QLatin1String(c); })
           != last;
}

} // namespace

bool isColumn(const QString& name)
{
    static const char* const kRuleColumns[] = {"id",   "title",     "group",   "approval_date",
                                               "body", "body_file", "repealed"};
    // True for every name object handles specially; object still stores any other name as a plain
    // string.
    return isOneOf(name, std::begin(kRuleColumns), std::end(kRuleColumns))
           || isOneOf(name, std::begin(kPublicationColumns), std::end(kPublicationColumns))
           || isOneOf(name, std::begin(kListColumns), std::end(kListColumns));
}

std::vector<Record> records(const QString& text)
{
    // A quote opens a quoted cell only as a cell's first character; elsewhere it is kept
    // literally. Inside quotes "" gives one quote, and commas and line breaks belong to the cell.
    // Counting each LF there keeps every record's line where it starts. A row that is a single
    // empty cell, such as a blank line or a final line break, is dropped.
    std::vector<Record> records;
    Record current{1, {}};
    QString cell;
    qint64 line = 1;
    bool quoted = false, cellStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                // Characters after the closing quote join the same cell: "ab"c gives abc.
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                cell += c;
            }
            continue;
        }
        if (c == u'"' && cell.isEmpty() && !cellStarted) {
            quoted = cellStarted = true;
        } else if (c == u',') {
            current.cells << cell;
            cell.clear();
            cellStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF counts as one line end; a lone CR also ends a line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            current.cells << cell;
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
    current.cells << cell;
    if (!(current.cells.size() == 1 && current.cells[0].isEmpty()))
        records.push_back(current);
    return records;
}

QJsonObject object(const QStringList& header, const QStringList& cells, const QDir& folder,
                   qint64 bodyLimit)
{
    // Only non-empty cells count toward body and body_file, so an empty body column beside a
    // body_file is accepted.
    if (cells.size() != header.size())
        refuse(QStringLiteral("%1 cells where the header names %2")
                   .arg(cells.size())
                   .arg(header.size()));
    bool hasBody = false, hasBodyFile = false;
    for (qsizetype k = 0; k < header.size(); ++k) {
        if (cells[k].contains(QChar(0)))
            refuse(QStringLiteral("column '%1' holds a NUL character").arg(header[k]));
        if (!cells[k].isEmpty()) {
            hasBody = hasBody || header[k] == QLatin1String("body");
            hasBodyFile = hasBodyFile || header[k] == QLatin1String("body_file");
        }
    }
    if (hasBody && hasBodyFile)
        refuse(QStringLiteral("both body and body_file are given; give one"));
    QJsonObject o, publication;
    for (qsizetype k = 0; k < header.size(); ++k) {
        const QString& name = header[k];
        const QString& cell = cells[k];
        // An empty cell leaves its field out rather than storing an empty string.
        if (cell.isEmpty())
            continue;
        // Normalizing serves only to recognise digits: an id of "۱۲" is stored as the number 12,
        // while a cell that is not all digits keeps its original text.
        const QString digits = inbound::normalized(cell);
        if (name == QLatin1String("id") || name == QLatin1String("group")) {
            if (isDigits(digits))
                o.insert(name, double(digits.toLongLong()));
            else
                o.insert(name, cell);
        } else if (name == QLatin1String("repealed")) {
            // Case and surrounding blanks are ignored, so " Yes " is true.
            const QString v = cell.trimmed().toLower();
            if (v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes"))
                o.insert(name, true);
            else if (v == QLatin1String("false") || v == QLatin1String("0")
                     || v == QLatin1String("no"))
                o.insert(name, false);
            else
                refuse(QStringLiteral("'repealed' must be true, false, 1, 0, yes or no"));
        } else if (name == QLatin1String("body_file")) {
            const QString suffix = QFileInfo(cell).suffix().toLower();
            if (suffix != QLatin1String("txt") && suffix != QLatin1String("htm")
                && suffix != QLatin1String("html"))
                refuse(QStringLiteral("body_file '%1' is neither .txt nor .htm").arg(cell));
            QString body;
            try {
                // Any refusal from reading or decoding is raised again with the file's name in
                // front of its reason.
                body = decodedText(folderFileBytes(folder, cell, bodyLimit));
            } catch (const Refusal& r) {
                refuse(QStringLiteral("body_file '%1' %2").arg(cell, r.why));
            }
            if (body.contains(QChar(0)))
                refuse(QStringLiteral("body_file '%1' holds a NUL character").arg(cell));
            o.insert(QStringLiteral("body"), body);
        } else if (isOneOf(name, std::begin(kPublicationColumns), std::end(kPublicationColumns))) {
            publication.insert(name, cell);
        } else if (isOneOf(name, std::begin(kListColumns), std::end(kListColumns))) {
            QJsonParseError error;
            const QByteArray utf8 = cell.toUtf8();
            const QJsonDocument list = QJsonDocument::fromJson(utf8, &error);
            if (error.error != QJsonParseError::NoError || !list.isArray())
                refuse(QStringLiteral("column '%1' must hold a JSON list").arg(name));
            // A parsed object keeps one value per key, so a repeated field can only be found in
            // the raw text.
            if (const QString twice = duplicateKey(utf8.constData(), utf8.size()); !twice.isEmpty())
                refuse(QStringLiteral("column '%1': field '%2' is given twice").arg(name, twice));
            o.insert(name, list.array());
        } else {
            o.insert(name, cell);
        }
    }
    // The publication object is added only when at least one of its columns had a value.
    if (!publication.isEmpty())
        o.insert(QStringLiteral("publication"), publication);
    return o;
}

} // namespace csv
} // namespace dorvina::ruleio
