/*
 * Imports rules from JSON Lines files, or from a folder holding one CSV file, inside one write
 * transaction. RuleImport::read may be called once per input. Each record becomes a JSON object,
 * RecordParser checks it and turns it into a normalised RuleRecord, and State::write inserts the
 * rule, replaces it or counts it as unchanged. A repeal relation whose other rule is not yet known
 * waits in pending until finish. finish saves those relations, checks that no two rules repeal
 * each other, brings the text index up to date and commits. A dry run or an empty import is rolled
 * back. Each failure is thrown as an InputError that names the file and line.
 */
#include "RuleImport.h"

#include "Database.h"
#include "NativeRows.h"
#include "RuleCsv.h"
#include "RuleRows.h"
#include "TextIndex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace dorvina::ruleio {

InputError::InputError(const QString& where, const QString& why)
    : Failure(where + QStringLiteral(": ") + why)
{
}

namespace {

// The 33-year arithmetic rule of the solar calendar's leap years.
bool isLeapYear(int year)
{
    // Example: for 1403, 25*1403+11 = 35086, and 35086 mod 33 = 7, which is below 8, so 1403 is a
    // leap year. For 1404 the remainder is 32, so it is not.
    return (25 * year + 11) % 33 < 8;
}

int daysInMonth(int year, int month)
{
    // Months 1 to 6 have 31 days and months 7 to 11 have 30. Month 12 has 30 in a leap year and 29
    // otherwise.
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeapYear(year) ? 30 : 29;
}

// The fields of a record, read from its JSON object into the rule, each text in the
// database's conventions.
class RecordParser
{
public:
    // Each normalisation is counted into the caller's Changes, which is held by reference and must
    // outlive the parser.
    explicit RecordParser(inbound::Changes& changes) : m_changes(changes) {}

    struct Parsed
    {
        RuleRecord rule;
        // hasId is false when the record leaves out its id, and write then assigns one. A group
        // arrives either as an id (groupIsId) or as a trimmed title.
        bool hasId = false;
        bool groupIsId = false;
        QString groupTitle;
    };

    Parsed parse(const QJsonObject& o)
    {
        Parsed p;
        // Keys come in any order. A key given twice has already been refused by the caller,
        // because QJsonObject keeps only one of the two.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString key = it.key();
            const QJsonValue v = it.value();
            RuleRecord& r = p.rule;
            if (key == QLatin1String("id")) {
                r.id = id(v, "id");
                p.hasId = true;
            } else if (key == QLatin1String("title")) {
                r.title = text(v, "title");
            } else if (key == QLatin1String("group")) {
                // A JSON number is taken as a group id and a JSON string as a group title.
                if (v.isDouble()) {
                    r.group = id(v, "group");
                    p.groupIsId = true;
                } else if (v.isString()) {
                    p.groupTitle = text(v, "group").trimmed();
                    if (p.groupTitle.isEmpty())
                        refuse(QStringLiteral("the group's title is empty"));
                } else {
                    refuse(QStringLiteral("'group' must be a group id (a number) or a group "
                                          "title (a text)"));
                }
            } else if (key == QLatin1String("approval_date")) {
                r.approvalDate = date(v, "approval_date");
            } else if (key == QLatin1String("body")) {
                r.body = text(v, "body");
            } else if (key == QLatin1String("repealed")) {
                if (!v.isBool())
                    refuse(QStringLiteral("'repealed' must be true or false"));
                r.repealed = v.toBool();
            } else if (key == QLatin1String("publication")) {
                r.publication = publication(v);
            } else if (key == QLatin1String("executors")) {
                for (const QJsonValue& e : array(v, "executors"))
                    r.executors << text(e, "executors");
            } else if (key == QLatin1String("subjects")) {
                for (const QJsonValue& e : array(v, "subjects"))
                    r.subjects.push_back(subject(e));
            } else if (key == QLatin1String("repeals") || key == QLatin1String("repealed_by")) {
                // The keys matched here are ASCII, so Latin-1 keeps the field name exact for
                // messages.
                const QByteArray name = key.toLatin1();
                auto& links = key == QLatin1String("repeals") ? r.repeals : r.repealedBy;
                for (const QJsonValue& e : array(v, name.constData()))
                    links.push_back(link(e, name.constData()));
            } else {
                refuse(QStringLiteral("unknown field '%1'").arg(key));
            }
        }
        // These checks follow the loop because fields may come in any order. Every field not
        // checked here is optional and stays empty.
        if (!o.contains(QLatin1String("title")))
            refuse(QStringLiteral("the title is missing"));
        if (p.rule.title.trimmed().isEmpty())
            refuse(QStringLiteral("the title is empty"));
        if (!o.contains(QLatin1String("group")))
            refuse(QStringLiteral("the group is missing"));
        if (!o.contains(QLatin1String("approval_date")))
            refuse(QStringLiteral("approval_date is missing"));
        return p;
    }

private:
    QString text(const QJsonValue& v, const char* field)
    {
        // A JSON null, number or list is refused as well as a missing text. Accepted text is
        // normalised, and the change is counted.
        if (!v.isString())
            refuse(QStringLiteral("'%1' must be a text").arg(QLatin1String(field)));
        const QString given = v.toString();
        if (given.contains(QChar(0)))
            refuse(QStringLiteral("'%1' holds a NUL character").arg(QLatin1String(field)));
        return inbound::normalized(given, &m_changes);
    }

    QString date(const QJsonValue& v, const char* field)
    {
        const QString given = text(v, field);
        // An empty value is allowed for optional date fields only. approval_date must always be a
        // valid date.
        if (given.isEmpty() && qstrcmp(field, "approval_date") != 0)
            return given;
        QString why;
        // solarDate returns the canonical form. For example, "1402-1-5" is stored as "1402/01/05".
        const QString d = solarDate(given, &why);
        if (d.isEmpty())
            refuse(QStringLiteral("%1 '%2' %3").arg(QLatin1String(field), given, why));
        return d;
    }

    static qint64 id(const QJsonValue& v, const char* field)
    {
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 1 || d > 9007199254740991.0 || std::floor(d) != d)
            refuse(QStringLiteral("'%1' must be a whole number from 1").arg(QLatin1String(field)));
        return qint64(d);
    }

    static QJsonArray array(const QJsonValue& v, const char* field)
    {
        if (!v.isArray())
            refuse(QStringLiteral("'%1' must be a list").arg(QLatin1String(field)));
        return v.toArray();
    }

    static QJsonObject object(const QJsonValue& v, const char* field)
    {
        if (!v.isObject())
            refuse(QStringLiteral("each of '%1' must be an object").arg(QLatin1String(field)));
        return v.toObject();
    }

    // The fields of a nested object, each a text of the given names.
    template<size_t N>
    void fields(const QJsonObject& o, const char* owner, const char* const (&names)[N],
                QString* const (&targets)[N], const bool (&dates)[N])
    {
        // Each key is matched by a linear search over names. A name that is absent leaves its
        // target empty. dates[k] chooses date checking over plain text.
        for (auto it = o.begin(); it != o.end(); ++it) {
            size_t k = 0;
            while (k < N && it.key() != QLatin1String(names[k]))
                ++k;
            if (k == N)
                refuse(QStringLiteral("unknown field '%1' in '%2'")
                           .arg(it.key(), QLatin1String(owner)));
            *targets[k] = dates[k] ? date(it.value(), names[k]) : text(it.value(), names[k]);
        }
    }

    Publication publication(const QJsonValue& v)
    {
        if (!v.isObject())
            refuse(QStringLiteral("'publication' must be an object"));
        Publication p;
        // The three lists must line up index by index. Here the four date fields are confirmation,
        // notice, signature and publication.
        fields(v.toObject(), "publication",
               {"confirmation_date", "notice_number", "notice_date", "signature_date",
                "gazette_number", "file_number", "publication_date"},
               {&p.confirmationDate, &p.noticeNumber, &p.noticeDate, &p.signatureDate,
                &p.gazetteNumber, &p.fileNumber, &p.publicationDate},
               {true, false, true, true, false, false, true});
        return p;
    }

    Subject subject(const QJsonValue& v)
    {
        Subject s;
        fields(object(v, "subjects"), "subjects", {"main", "sub", "description"},
               {&s.main, &s.sub, &s.description}, {false, false, false});
        return s;
    }

    RepealLink link(const QJsonValue& v, const char* owner)
    {
        QJsonObject o = object(v, owner);
        if (!o.contains(QLatin1String("rule")))
            refuse(QStringLiteral("a relation in '%1' lacks its 'rule'").arg(QLatin1String(owner)));
        RepealLink l;
        // take removes "rule" so that fields does not refuse it as an unknown key. title and date
        // may be left out and are filled later from the other rule.
        l.rule = id(o.take(QLatin1String("rule")), "rule");
        fields(o, owner, {"title", "date", "description"}, {&l.title, &l.date, &l.description},
               {false, true, false});
        return l;
    }

    inbound::Changes& m_changes;
};

// A line of one of the files read, named only when a message needs it.
struct Place
{
    // file is an index into State::files, and line counts from 1.
    qsizetype file;
    qint64 line;
};

QString where(const QString& path, qint64 line)
{
    // Only the file's name is shown, not its folder.
    return QStringLiteral("%1 line %2").arg(QFileInfo(path).fileName()).arg(line);
}

} // namespace

QString solarDate(const QString& text, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QString();
    };
    // Both '-' and '/' separate the parts. The year must have exactly four digits, and month and
    // day one or two each.
    QString t = text.trimmed();
    t.replace(u'-', u'/');
    const QStringList parts = t.split(u'/');
    if (parts.size() != 3 || !isDigits(parts[0]) || !isDigits(parts[1]) || !isDigits(parts[2]))
        return fail(QStringLiteral("is not a date of the form year/month/day"));
    if (parts[0].size() != 4)
        return fail(QStringLiteral("is not a date: the year must have four digits"));
    if (parts[1].size() > 2 || parts[2].size() > 2)
        return fail(QStringLiteral("is not a date of the form year/month/day"));
    const int year = parts[0].toInt(), month = parts[1].toInt(), day = parts[2].toInt();
    // Only "0000" reaches this check, since the year has four digits.
    if (year < 1)
        return fail(QStringLiteral("does not exist in the solar calendar: there is no year 0"));
    if (month < 1 || month > 12)
        return fail(QStringLiteral("does not exist in the solar calendar: there is no month %1")
                        .arg(month));
    if (day < 1 || day > daysInMonth(year, month)) {
        // Example: 1400/12/30 is refused because 1400 is not a leap year (remainder 31), while
        // 1399/12/30 is accepted (remainder 6).
        if (month == 12 && day == 30)
            return fail(QStringLiteral("does not exist in the solar calendar: %1 is not a leap "
                                       "year")
                            .arg(year));
        return fail(QStringLiteral("does not exist in the solar calendar: month %1 has %2 days")
                        .arg(month)
                        .arg(daysInMonth(year, month)));
    }
    // The result is zero-padded, so stored dates sort as text.
    return QStringLiteral("%1/%2/%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// The import's working state; see RuleImport.
struct RuleImport::State
{
    State(Connection& c, const ImportOptions& o) : connection(c), options(o)
    {
        timer.start();
        // The rules stay in memory until the commit, so that the programs reading the file go
        // on reading it meanwhile (a writer that spills pages locks readers out).
        connection.executeNative(QStringLiteral("PRAGMA cache_size = -1048576"));
        transaction.emplace(connection);
        tables = std::make_unique<RuleTables>(connection);
        reader = std::make_unique<RuleReader>(connection);
        index = std::make_unique<textindex::Update>(connection);
        // highest starts at the largest existing id, and rules given without an id are numbered
        // after it.
        NativeRows max(connection.handle(), "SELECT max(Id) FROM Rules");
        max.step();
        highest = max.integer(0);
        max.reset();
        NativeRows groups(connection.handle(), "SELECT Id, GroupTitle FROM RuleGroups");
        while (groups.step()) {
            groupIds.insert(groups.integer(0));
            // Titles are trimmed here as they are in the parser, so a lookup matches despite stray
            // spaces.
            groupByTitle.insert(groups.string(1).trimmed(), groups.integer(0));
            maxGroup = std::max(maxGroup, groups.integer(0));
        }
    }

    void readJsonLines(const QString& path);
    void readFolder(const QString& path);
    void write(RecordParser::Parsed& parsed, Place at);
    qint64 groupOf(const RecordParser::Parsed& parsed);
    bool fillOtherSide(RepealLink& link);
    void writeLinks(const RuleRecord& rule, const RuleRecord* old, Place at);
    QString where(Place at) const { return ruleio::where(files[at.file], at.line); }

    Connection& connection;
    ImportOptions options;
    QElapsedTimer timer;
    std::optional<WriteTransaction> transaction;
    std::unique_ptr<RuleTables> tables;
    std::unique_ptr<RuleReader> reader;
    std::unique_ptr<textindex::Update> index;
    ImportReport report;
    // The highest id seen so far, from the database or from this import.
    qint64 highest = 0;
    // Both write and where index this list, so the file being read is always its last entry.
    QStringList files; // read so far
    // Rule id -> where this import gave it; negative lines for rules that had no id.
    QHash<qint64, Place> seen;
    QSet<qint64> groupIds;
    QHash<QString, qint64> groupByTitle;
    qint64 maxGroup = 0;
    // Relations whose other rule was not at hand when their line was read.
    struct Pending
    {
        Place at;
        // In writeLinks, nasekhId is the rule that repeals and mansokhId the rule that is
        // repealed.
        qint64 nasekhId, mansokhId;
        // True when the link came from the own rule's repeals list. It decides which side's title
        // and date go first to saveRepeal.
        bool otherIsRepealed;
        RepealLink link;
        QString ownTitle, ownDate;
    };
    std::vector<Pending> pending;
    // Every relation this import wrote, for the check that no two rules repeal each other.
    struct Written
    {
        Place at;
        qint64 nasekhId, mansokhId;
    };
    std::vector<Written> written;
};

RuleImport::RuleImport(Connection& connection, const ImportOptions& options)
    : d(std::make_unique<State>(connection, options))
{
}

RuleImport::~RuleImport() = default;

void RuleImport::read(const QString& path)
{
    // The path is added before reading, so the file index used for places is files.size() - 1.
    d->files << path;
    if (QFileInfo(path).isDir())
        d->readFolder(path);
    else
        d->readJsonLines(path);
}

void RuleImport::State::readJsonLines(const QString& path)
{
    QString why;
    // A FIFO or a device is refused before any read. The descriptor then belongs to the QFile,
    // which closes it.
    const int fd = openRegularFile(path, &why);
    if (fd < 0)
        throw InputError(QFileInfo(path).fileName(), why);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        throw InputError(QFileInfo(path).fileName(),
                         QStringLiteral("cannot read it: %1").arg(file.errorString()));
    // Mapped, the lines are parsed where they lie; a file that cannot be mapped is read whole,
    // as far as its size when opened.
    const qint64 opened = file.size();
    QByteArray whole;
    // An empty file is not mapped. The read of zero bytes then leaves the loop with nothing to do.
    const char* data = reinterpret_cast<const char*>(opened > 0 ? file.map(0, opened) : nullptr);
    if (!data) {
        whole = file.read(opened);
        data = whole.constData();
    }
    // When the file was read rather than mapped, it may have shrunk since opening, so the bytes
    // actually read set the size.
    const qint64 size = data == whole.constData() ? whole.size() : opened;
    report.bytes += size;
    RecordParser parser(report.changes);
    const qsizetype fileIndex = files.size() - 1;
    qint64 line = 0;
    for (qint64 start = 0; start < size;) {
        // The last line may lack its '\n'. A trailing '\r' stays in the line, and the JSON parser
        // skips it as whitespace.
        const char* end = static_cast<const char*>(std::memchr(data + start, '\n', size - start));
        const qint64 stop = end ? end - data : size;
        const Place at{fileIndex, ++line};
        qint64 from = start;
        // start moves on before any check, so a skipped blank line still counts toward the line
        // numbers.
        start = stop + 1;
        // A line may hold a long body, but not a file's worth of them.
        if (stop - from > kMaxTextBytes)
            throw InputError(where(at), QStringLiteral("the line is longer than 64 MB"));
        // A UTF-8 byte-order mark is dropped only at the start of the file.
        if (line == 1 && stop - from >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
            from += 3;
        // fromRawData does not copy. bytes points into the mapping or into whole, and both outlive
        // the loop.
        const QByteArray bytes = QByteArray::fromRawData(data + from, stop - from);
        if (bytes.trimmed().isEmpty())
            continue;
        // UTF-16 text is full of NUL bytes, so a NUL is first checked as a sign of the wrong
        // encoding.
        if (const char* nul = static_cast<const char*>(std::memchr(data + from, 0, stop - from)))
            throw InputError(where(at), looksLikeUtf16(data + from, stop - from)
                                            ? QStringLiteral("looks like UTF-16; JSON Lines are "
                                                             "UTF-8")
                                            : QStringLiteral("a NUL byte at byte %1, which JSON "
                                                             "does not allow")
                                                  .arg(nul - (data + from) + 1));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            throw InputError(where(at), QStringLiteral("malformed JSON at byte %1: %2")
                                            .arg(error.offset + 1)
                                            .arg(error.errorString()));
        if (!doc.isObject())
            throw InputError(where(at), QStringLiteral("a line must hold one JSON object"));
        if (const QString twice = duplicateKey(bytes.constData(), bytes.size()); !twice.isEmpty())
            throw InputError(where(at), QStringLiteral("field '%1' is given twice").arg(twice));
        // A Refusal carries only the reason. Here it gains the file and line.
        try {
            RecordParser::Parsed parsed = parser.parse(doc.object());
            write(parsed, at);
        } catch (const Refusal& r) {
            throw InputError(where(at), r.why);
        }
    }
}

void RuleImport::State::readFolder(const QString& path)
{
    const QDir folder(path);
    // Both patterns are listed so that an upper-case .CSV extension is found too. Exactly one
    // match is required.
    const QStringList csv = folder.entryList({QStringLiteral("*.csv"), QStringLiteral("*.CSV")},
                                             QDir::Files, QDir::Name);
    if (csv.size() != 1)
        throw InputError(QFileInfo(path).fileName(),
                         csv.isEmpty()
                             ? QStringLiteral("the folder holds no .csv file")
                             : QStringLiteral("the folder holds more than one .csv file"));
    const QString csvPath = folder.filePath(csv.first());
    // From here on, messages name the CSV file rather than the folder.
    files.last() = csvPath; // the lines named are the CSV's
    std::vector<csv::Record> records;
    try {
        // The CSV itself has no size limit. Body files keep the default limit of csv::object.
        const QByteArray bytes =
            folderFileBytes(folder, csv.first(), std::numeric_limits<qint64>::max());
        report.bytes += bytes.size();
        records = csv::records(decodedText(bytes));
    } catch (const Refusal& r) {
        throw InputError(csv.first(), r.why);
    }
    if (records.empty())
        throw InputError(where(Place{files.size() - 1, 1}),
                         QStringLiteral("the header line is missing"));
    QStringList header;
    // Header names are trimmed before matching. indexOf finds the first occurrence, so for
    // "title,group,title" it returns 0 at k = 2, and the repeat is refused.
    for (const QString& name : records.front().cells)
        header << name.trimmed();
    for (qsizetype k = 0; k < header.size(); ++k) {
        if (!csv::isColumn(header[k]))
            throw InputError(where(Place{files.size() - 1, 1}),
                             QStringLiteral("unknown column '%1'").arg(header[k]));
        if (header.indexOf(header[k]) < k)
            throw InputError(where(Place{files.size() - 1, 1}),
                             QStringLiteral("column '%1' is named twice").arg(header[k]));
    }
    RecordParser parser(report.changes);
    for (size_t k = 1; k < records.size(); ++k) {
        // A record that spans lines (a quoted line break) is named by the line it starts on.
        const Place at{files.size() - 1, records[k].line};
        try {
            const QJsonObject o = csv::object(header, records[k].cells, folder);
            RecordParser::Parsed parsed = parser.parse(o);
            write(parsed, at);
        } catch (const Refusal& r) {
            throw InputError(where(at), r.why);
        }
    }
}

qint64 RuleImport::State::groupOf(const RecordParser::Parsed& p)
{
    // A numeric group must already exist. The message gives the highest known id.
    if (p.groupIsId) {
        if (!groupIds.contains(p.rule.group))
            refuse(QStringLiteral("there is no group %1 (the groups are 1 to %2)")
                       .arg(p.rule.group)
                       .arg(maxGroup));
        return p.rule.group;
    }
    if (const auto found = groupByTitle.constFind(p.groupTitle); found != groupByTitle.cend())
        return *found;
    // An unknown title creates a group numbered after the highest one. For example, with groups 1
    // to 7 the new group is 8. Later records with the same title then reuse it through
    // groupByTitle.
    const qint64 id = ++maxGroup;
    tables->insertGroup(id, p.groupTitle);
    groupIds.insert(id);
    groupByTitle.insert(p.groupTitle, id);
    report.newGroups << QStringLiteral("%1 %2").arg(id).arg(p.groupTitle);
    return id;
}

// The other rule's title and date where the relation leaves them out; false when that rule
// is not (yet) in the database.
bool RuleImport::State::fillOtherSide(RepealLink& link)
{
    // When both title and date are given, the database is not consulted at all.
    if (!link.title.isEmpty() && !link.date.isEmpty())
        return true;
    QString title, date;
    if (!reader->titleAndDate(link.rule, title, date))
        return false;
    // Only the parts the relation leaves out are filled, so given values win over stored ones.
    if (link.title.isEmpty())
        link.title = title;
    if (link.date.isEmpty())
        link.date = date;
    return true;
}

void RuleImport::State::writeLinks(const RuleRecord& r, const RuleRecord* old, Place at)
{
    // Only this rule's own repeals that the record drops are deleted. Relations in which others
    // repeal it are only added, which matches sameLinks.
    if (old)
        for (const RepealLink& o : old->repeals)
            if (std::none_of(r.repeals.begin(), r.repeals.end(),
                             [&](const RepealLink& l) { return l.rule == o.rule; }))
                tables->deleteRepeal(r.id, o.rule);
    for (const bool repeals : {true, false}) {
        // link is a copy, so filling its other side does not alter the record.
        for (RepealLink link : repeals ? r.repeals : r.repealedBy) {
            const qint64 nasekhId = repeals ? r.id : link.rule;
            const qint64 mansokhId = repeals ? link.rule : r.id;
            // Each relation is recorded before it is saved or deferred, so the mutual-repeal check
            // in finish covers both kinds.
            written.push_back({at, nasekhId, mansokhId});
            if (!fillOtherSide(link)) {
                // The other rule may appear later in this import. finish retries the relation once
                // every record has been written.
                pending.push_back(
                    {at, nasekhId, mansokhId, repeals, link, r.title, r.approvalDate});
                continue;
            }
            // saveRepeal always takes the repealing rule's title and date first, then the repealed
            // rule's.
            if (repeals)
                tables->saveRepeal(nasekhId, mansokhId, r.title, r.approvalDate, link.title,
                                   link.date, link.description);
            else
                tables->saveRepeal(nasekhId, mansokhId, link.title, link.date, r.title,
                                   r.approvalDate, link.description);
        }
    }
}

namespace {

// Whether the stored relations already say what the record says: its own list of repealed
// rules exactly, and each rule that repeals it among the stored ones.
bool sameLinks(const RuleRecord& r, const RuleRecord& old)
{
    // repeals is compared as a whole list, order included. repealedBy only has to be contained in
    // the stored list.
    if (r.repeals != old.repeals)
        return false;
    for (const RepealLink& l : r.repealedBy)
        if (std::find(old.repealedBy.begin(), old.repealedBy.end(), l) == old.repealedBy.end())
            return false;
    return true;
}

} // namespace

void RuleImport::State::write(RecordParser::Parsed& p, Place at)
{
    RuleRecord& r = p.rule;
    if (!p.hasId) {
        // Example: with a database maximum of 120, a record without an id becomes 121. After a
        // record with id 200, the next one without an id becomes 201.
        r.id = highest + 1;
    } else if (const auto first = seen.constFind(r.id); first != seen.cend()) {
        const QString given =
            first->line < 0 ? QStringLiteral(", which had no id and was given it") : QString();
        refuse(QStringLiteral("rule %1 is in this import already (%2%3)")
                   .arg(r.id)
                   .arg(where({first->file, std::abs(first->line)}), given));
    }
    highest = std::max(highest, r.id);
    seen.insert(r.id, p.hasId ? at : Place{at.file, -at.line});
    for (const std::vector<RepealLink>* links : {&r.repeals, &r.repealedBy})
        for (const RepealLink& link : *links)
            if (link.rule == r.id)
                refuse(QStringLiteral("rule %1 repeals itself").arg(r.id));
    // Resolving the group may insert a new group, so it is done only after the checks above.
    r.group = groupOf(p);
    // Counted for every accepted record, whatever its outcome below.
    ++report.rules;

    RuleRecord old;
    if (!reader->read(r.id, old)) {
        tables->insertRule(r);
        if (!r.publication.isEmpty())
            tables->insertPublication(r.id, r.publication);
        for (const QString& name : r.executors)
            tables->insertExecutor(r.id, name);
        for (const Subject& s : r.subjects)
            tables->insertSubject(r.id, s);
        writeLinks(r, nullptr, at);
        index->ruleWritten(r.id);
        ++report.added;
        return;
    }
    // The record is a new rule only when the database does not already hold the id.
    if (!options.replace)
        refuse(
            QStringLiteral("rule %1 is in the database already; --replace replaces it").arg(r.id));

    // Filling first lets relations without a title or date compare equal to stored ones that have
    // them.
    for (std::vector<RepealLink>* links : {&r.repeals, &r.repealedBy})
        for (RepealLink& link : *links)
            fillOtherSide(link);
    // These are the fields of the rule's own row. The other parts are compared separately.
    const bool sameRow = r.title == old.title && r.approvalDate == old.approvalDate
                         && r.group == old.group && r.repealed == old.repealed
                         && r.body == old.body;
    const bool same = sameRow && r.publication == old.publication && r.executors == old.executors
                      && r.subjects == old.subjects && sameLinks(r, old);
    if (same) {
        ++report.unchanged;
        return;
    }
    if (!sameRow) {
        const bool bodyChanged = r.body != old.body;
        // The index is given the old body before updateRule overwrites it, then told of the new
        // one afterwards. Reversing this order would leave the index without the old text.
        if (bodyChanged)
            index->bodyReplacing(r.id, old.body);
        tables->updateRule(r);
        // Relations store copies of each rule's title and date, so they are updated along with the
        // rule.
        if (r.title != old.title || r.approvalDate != old.approvalDate)
            tables->renameInRepeals(r.id, r.title, r.approvalDate);
        if (bodyChanged)
            index->ruleWritten(r.id);
    }
    // Each part is replaced by delete and insert, and only when it differs from the stored one.
    if (r.publication != old.publication) {
        tables->deletePublication(r.id);
        if (!r.publication.isEmpty())
            tables->insertPublication(r.id, r.publication);
    }
    if (r.executors != old.executors) {
        tables->deleteExecutors(r.id);
        for (const QString& name : r.executors)
            tables->insertExecutor(r.id, name);
    }
    if (r.subjects != old.subjects) {
        tables->deleteSubjects(r.id);
        for (const Subject& s : r.subjects)
            tables->insertSubject(r.id, s);
    }
    if (!sameLinks(r, old))
        writeLinks(r, &old, at);
    ++report.replaced;
}

ImportReport RuleImport::finish()
{
    State& s = *d;
    // Every rule of this import is written by now, so a relation whose other rule is still unknown
    // is refused.
    for (State::Pending& p : s.pending) {
        if (!s.fillOtherSide(p.link))
            throw InputError(s.where(p.at),
                             QStringLiteral("rule %1 of a repeal relation is neither in "
                                            "the database nor in this import; give its "
                                            "title and date")
                                 .arg(p.link.rule));
        if (p.otherIsRepealed)
            s.tables->saveRepeal(p.nasekhId, p.mansokhId, p.ownTitle, p.ownDate, p.link.title,
                                 p.link.date, p.link.description);
        else
            s.tables->saveRepeal(p.nasekhId, p.mansokhId, p.link.title, p.link.date, p.ownTitle,
                                 p.ownDate, p.link.description);
    }
    // Checked once all is written, so that relations that the import itself removed (a replaced
    // rule's) do not count and the database's own relations do.
    // The later of two lines is the one named.
    for (auto w = s.written.rbegin(); w != s.written.rend(); ++w)
        if (s.reader->repeals(w->mansokhId, w->nasekhId))
            throw InputError(s.where(w->at),
                             QStringLiteral("rules %1 and %2 would repeal each other")
                                 .arg(std::min(w->nasekhId, w->mansokhId))
                                 .arg(std::max(w->nasekhId, w->mansokhId)));
    ImportReport& report = s.report;
    // Nothing read (an empty file, blank lines, a CSV of its header alone): the file is left
    // exactly as it was, as a commit would still write to it.
    if (s.options.dryRun || report.rules == 0) {
        // In a real run with nothing read, an existing index is reported as up to date. A dry run
        // leaves the report's index as it was.
        if (!s.options.dryRun && s.index->hadIndex())
            report.index = ImportReport::Index::Unchanged;
        s.transaction.reset(); // rolled back
        report.seconds = double(s.timer.nsecsElapsed()) / 1e9;
        return report;
    }
    QElapsedTimer indexTimer;
    indexTimer.start();
    bool rebuild = false;
    if (s.index->hadIndex()) {
        report.indexRules = s.index->rulesWritten();
        // If the index cannot be updated in place, it is rebuilt after the commit, outside this
        // transaction.
        if (s.index->finish())
            report.index = report.indexRules > 0 ? ImportReport::Index::Updated
                                                 : ImportReport::Index::Unchanged;
        else
            rebuild = true;
    }
    report.indexSeconds = double(indexTimer.nsecsElapsed()) / 1e9;
    s.transaction->commit();
    // The import's time leaves out the time spent on the index, which is reported separately.
    report.seconds = double(s.timer.nsecsElapsed()) / 1e9 - report.indexSeconds;
    if (rebuild) {
        const textindex::BuildReport built = textindex::build(s.connection);
        report.index = ImportReport::Index::Rebuilt;
        report.indexRules = built.rules;
        report.indexSeconds = built.seconds;
    }
    return report;
}

QString ImportReport::summary() const
{
    // The English locale fixes the digit grouping. For example, 12345 rules are shown as "12,345".
    const QLocale numbers(QLocale::English);
    QString text = QStringLiteral("%1 rules read (%2 MB) in %3 s: %4 added, %5 replaced, %6 "
                                  "unchanged\n")
                       .arg(numbers.toString(rules))
                       .arg(double(bytes) / 1e6, 0, 'f', 1)
                       .arg(seconds, 0, 'f', 2)
                       .arg(numbers.toString(added))
                       .arg(numbers.toString(replaced))
                       .arg(numbers.toString(unchanged));
    for (const QString& group : newGroups)
        text += QStringLiteral("new group %1\n").arg(group);
    text += QStringLiteral("normalised: %1\n").arg(changes.text());
    text += QStringLiteral("directional marks: %1\n").arg(changes.directionalText());
    switch (index) {
    case Index::None:
        text += QStringLiteral("search index: none in this database\n");
        break;
    case Index::Unchanged:
        text += QStringLiteral("search index: up to date\n");
        break;
    case Index::Updated:
        text += QStringLiteral("search index: brought up to date for %1 rules in %2 s\n")
                    .arg(numbers.toString(indexRules))
                    .arg(indexSeconds, 0, 'f', 2);
        break;
    case Index::Rebuilt:
        text += QStringLiteral("search index: rebuilt for %1 rules in %2 s\n")
                    .arg(numbers.toString(indexRules))
                    .arg(indexSeconds, 0, 'f', 2);
        break;
    }
    return text;
}

} // namespace dorvina::ruleio
