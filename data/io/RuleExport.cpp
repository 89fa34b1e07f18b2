/*
 * Writes the chosen rules as JSON Lines, one object per rule, with its own small JSON encoder.
 * exportRules first loads every group's title and counts how often each title occurs, then
 * collects the ids of the rules to write in ascending order, so that a binary search can tell
 * whether a repealing rule is written as well. For each id, RuleReader fills one RuleRecord, and
 * ObjectWriter and putString append its members to a buffer. That buffer goes to a QSaveFile each
 * time it passes 1 MB, and the target file is replaced only by the final commit.
 */
#include "RuleExport.h"

#include "Database.h"
#include "NativeRows.h"
#include "RuleRows.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSaveFile>

#include <algorithm>

namespace dorvina::ruleio {
namespace {

// Appends a JSON string: quotes, backslashes and control characters escaped, everything else
// as UTF-8.
void putString(QByteArray& out, const QString& text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    // The loop walks UTF-8 bytes, not characters. Bytes of multibyte sequences are 0x80 or above,
    // may be negative as char, and fall through to be copied unchanged, because the cast below
    // treats them as unsigned.
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Writes the members of one JSON object, each after a comma but the first; empty texts and
// lists are left out.
class ObjectWriter
{
public:
    // The brace opens when the writer is built and closes when it is destroyed, so a writer's
    // scope bounds its object. A nested writer must be gone before its parent writes its next key.
    explicit ObjectWriter(QByteArray& out) : m_out(out) { m_out += '{'; }
    ~ObjectWriter() { m_out += '}'; }

    // Writes the separator and the member name only. The caller then appends the value straight
    // into the same buffer.
    void key(const char* name)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += name;
        m_out += "\":";
    }
    void text(const char* name, const QString& value)
    {
        if (value.isEmpty())
            return;
        key(name);
        putString(m_out, value);
    }
    // Unlike text, a number is always written, even when it is zero.
    void number(const char* name, qint64 value)
    {
        key(name);
        m_out += QByteArray::number(value);
    }

private:
    QByteArray& m_out;
    bool m_first = true;
};

// An empty list writes nothing at all, not even its key.
void putLinks(QByteArray& out, ObjectWriter& rule, const char* name,
              const std::vector<RepealLink>& links)
{
    if (links.empty())
        return;
    rule.key(name);
    out += '[';
    for (size_t k = 0; k < links.size(); ++k) {
        if (k)
            out += ',';
        // Each link's writer closes its brace at the end of the loop body, before the next comma
        // is added.
        ObjectWriter link(out);
        link.number("rule", links[k].rule);
        link.text("title", links[k].title);
        link.text("date", links[k].date);
        link.text("description", links[k].description);
    }
    out += ']';
}

} // namespace

ExportReport exportRules(Connection& connection, const QList<qint64>& groups, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = connection.handle();

    // A group goes out by its title, which another database can match, unless the title does
    // not name it alone.
    QHash<qint64, QString> groupTitles;
    QHash<QString, int> titleUses;
    {
        NativeRows rows(db, "SELECT Id, GroupTitle FROM RuleGroups");
        while (rows.step()) {
            const QString title = rows.string(1).trimmed();
            groupTitles.insert(rows.integer(0), title);
            ++titleUses[title];
        }
    }
    std::vector<qint64> ids;
    {
        // ORDER BY Id keeps ids sorted. The binary search in written depends on that order, and it
        // also sets the output order.
        NativeRows rows(db, "SELECT Id, RuleGroup FROM Rules ORDER BY Id");
        // An empty groups list selects every rule.
        while (rows.step())
            if (groups.isEmpty() || groups.contains(rows.integer(1)))
                ids.push_back(rows.integer(0));
    }
    const auto written = [&ids](qint64 id) {
        return std::binary_search(ids.begin(), ids.end(), id);
    };

    // QSaveFile writes to a temporary file. If an exception leaves before commit, the file at path
    // stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    ExportReport report;
    RuleReader reader(connection);
    RuleRecord r;
    QByteArray out;
    for (const qint64 id : ids) {
        // A rule that the reader cannot read is skipped and is not counted.
        if (!reader.read(id, r))
            continue;
        {
            // This scope closes the rule's brace before the newline that ends its line.
            ObjectWriter rule(out);
            rule.number("id", r.id);
            rule.text("title", r.title);
            const QString group = groupTitles.value(r.group);
            // An empty title, or one shared by several groups, falls back to the numeric id.
            if (!group.isEmpty() && titleUses.value(group) == 1)
                rule.text("group", group);
            else
                rule.number("group", r.group);
            rule.text("approval_date", r.approvalDate);
            // false is the default and is left out, like other empty fields.
            if (r.repealed) {
                rule.key("repealed");
                out += "true";
            }
            if (!r.publication.isEmpty()) {
                rule.key("publication");
                ObjectWriter p(out);
                const Publication& pub = r.publication;
                p.text("confirmation_date", pub.confirmationDate);
                p.text("notice_number", pub.noticeNumber);
                p.text("notice_date", pub.noticeDate);
                p.text("signature_date", pub.signatureDate);
                p.text("gazette_number", pub.gazetteNumber);
                p.text("file_number", pub.fileNumber);
                p.text("publication_date", pub.publicationDate);
            }
            if (!r.executors.isEmpty()) {
                rule.key("executors");
                out += '[';
                for (qsizetype k = 0; k < r.executors.size(); ++k) {
                    if (k)
                        out += ',';
                    putString(out, r.executors[k]);
                }
                out += ']';
            }
            if (!r.subjects.empty()) {
                rule.key("subjects");
                out += '[';
                for (size_t k = 0; k < r.subjects.size(); ++k) {
                    if (k)
                        out += ',';
                    ObjectWriter s(out);
                    s.text("main", r.subjects[k].main);
                    s.text("sub", r.subjects[k].sub);
                    s.text("description", r.subjects[k].description);
                }
                out += ']';
            }
            putLinks(out, rule, "repeals", r.repeals);
            // A relation goes with its repealing rule; with this one only when that one stays
            // behind.
            std::erase_if(r.repealedBy, [&](const RepealLink& l) { return written(l.rule); });
            putLinks(out, rule, "repealed_by", r.repealedBy);
            rule.text("body", r.body);
        }
        out += '\n';
        ++report.rules;
        // Flushes past 1,048,576 bytes so the buffer does not grow with the whole export.
        if (out.size() > (1 << 20)) {
            report.bytes += file.write(out);
            out.clear();
        }
    }
    report.bytes += file.write(out);
    // Only here does the written file replace the one at path.
    if (!file.commit())
        throw DbError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    report.seconds = double(timer.nsecsElapsed()) / 1e9;
    return report;
}

} // namespace dorvina::ruleio
