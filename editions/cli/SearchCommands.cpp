#include "SearchCommands.h"

#include "Commands.h"
#include "Database.h"
#include "Help.h"
#include "SearchQuery.h"
#include "SoftwareControls.h"

#include <optional>

namespace dorvina::cli {
namespace {

// The results list's default ordering, appended to every statement it runs.
QString ordered(const QString& statement)
{
    return statement + QStringLiteral(" order by ") + QStringLiteral(" ApprovalDate ")
           + QStringLiteral(" desc");
}

// A message of the search panel: the user's mistake, shown as the panel shows it.
int panelMessage(std::FILE* err, const QString& message)
{
    print(err, message + u'\n');
    return Refused;
}

// The data module on the chosen file, installed as the program's one instance while it lives.
class DataModule
{
public:
    explicit DataModule(const QString& dbPath)
    {
        installSoftwareControls(&controls);
        controls.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(dbPath));
    }
    TSoftwareControls controls; // the page setup is never touched here
};

// Runs the statement with the results list's ordering and writes the rows as `dorvina sql`
// does: a header of column names, then one line per row, fields tab separated.
void printRows(TSoftwareControls& controls, const QString& statement, std::FILE* out)
{
    Query query(controls.ADOConnection1);
    query.setSql(ordered(statement));
    query.open();
    QStringList header;
    for (const QString& name : query.fieldNames())
        header << escapeField(name);
    QString text = header.join(u'\t') + u'\n';
    for (query.first(); !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << escapeField(query.field(i).asString());
        text += fields.join(u'\t') + u'\n';
        if (text.size() > 1 << 20) {
            print(out, text);
            text.clear();
        }
    }
    print(out, text);
}

// A whole number from `low` to `high`, or nothing.
std::optional<int> numberIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low || n > high)
        return std::nullopt;
    return n;
}

// The text a date selector shows for a looked-up date: empty lists when there is none.
QString selectorText(const std::optional<search::PersianDate>& date)
{
    if (!date)
        return QStringLiteral("//");
    return QStringLiteral("%1/%2/%3")
        .arg(date->year)
        .arg(date->month, 2, 10, QLatin1Char('0'))
        .arg(date->day, 2, 10, QLatin1Char('0'));
}

struct SearchOptions
{
    QString db = QStringLiteral("Db.mdb");
    search::SearchCriteria criteria;
    QStringList itemTexts;
    QList<int> groups; // 1-based, as given
    std::optional<QString> from, to;
    bool statementOnly = false;
};

// Reads the options in order; the refusal text, or empty text when all were understood.
QString parseSearch(const QStringList& args, SearchOptions& o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--exact")) {
            o.criteria.exactWord = true;
            continue;
        }
        if (arg == QLatin1String("--no-similar")) {
            o.criteria.similarWords = false;
            continue;
        }
        if (arg == QLatin1String("--statement")) {
            o.statementOnly = true;
            continue;
        }
        static const QStringList withValue{"--db",    "--type",  "--term", "--item",
                                           "--place", "--group", "--from", "--to"};
        if (!withValue.contains(arg))
            return QStringLiteral("unknown argument '%1'").arg(arg);
        if (i + 1 >= args.size())
            return QStringLiteral("%1 lacks its value").arg(arg);
        const QString value = args.at(++i);
        if (arg == QLatin1String("--db")) {
            o.db = value;
        } else if (arg == QLatin1String("--type") || arg == QLatin1String("--place")) {
            const std::optional<int> n = numberIn(value, 0, 2);
            if (!n)
                return QStringLiteral("%1 takes 0, 1 or 2").arg(arg);
            (arg == QLatin1String("--type") ? o.criteria.searchType : o.criteria.place) = *n;
        } else if (arg == QLatin1String("--term")) {
            o.criteria.term = value;
        } else if (arg == QLatin1String("--item")) {
            o.itemTexts << value;
        } else if (arg == QLatin1String("--group")) {
            const std::optional<int> n = numberIn(value, 1, 1'000'000);
            if (!n)
                return QStringLiteral("--group takes a group number from 1");
            o.groups << *n;
        } else {
            QString why;
            const QString date = solarDateOption(arg, value, why);
            if (date.isEmpty())
                return why;
            (arg == QLatin1String("--from") ? o.from : o.to) = date;
        }
    }
    if (o.db.isEmpty())
        return QStringLiteral("--db takes a file name");
    return {};
}

} // namespace

int searchCommand(const QStringList& args, std::FILE* out, std::FILE* err)
{
    SearchOptions o;
    const QString wrong = parseSearch(args, o);
    if (!wrong.isEmpty())
        return refuseWith(err, wrong, kSearchUsage);
    try {
        DataModule data(o.db);
        search::SearchCriteria& criteria = o.criteria;

        // The check list holds one entry per rule group; the panel checks the second.
        StringItems titles;
        data.controls.LoadRuleGroupTitles(titles, "GroupTitle");
        const qsizetype groupCount = titles.items.size();
        criteria.checkedGroups = QList<bool>(groupCount, false);
        if (o.groups.isEmpty()) {
            if (groupCount >= 2)
                criteria.checkedGroups[1] = true;
        }
        for (const int n : o.groups) {
            if (n > groupCount)
                return refuseWith(err,
                                  QStringLiteral("there is no group %1: the database has %2 groups")
                                      .arg(n)
                                      .arg(groupCount),
                                  kSearchUsage);
            criteria.checkedGroups[n - 1] = true;
        }

        for (const QString& text : o.itemTexts) {
            const QString message = search::addTermToList(criteria.items, text);
            if (!message.isEmpty())
                return panelMessage(err, message);
        }

        const QString refused = search::refuseSearch(criteria);
        if (!refused.isEmpty())
            return panelMessage(err, refused);

        search::SearchQueryBuilder builder(data.controls);
        criteria.fromDate = o.from ? *o.from : selectorText(builder.EarliestDate(criteria));
        criteria.toDate = o.to ? *o.to : selectorText(builder.LatestDate(criteria));

        // Building the statement records the terms, also when it is only printed. A history
        // that could not be written leaves the answer whole: the rows, then the warning.
        const QString statement = builder.SearchStatement(criteria);
        if (o.statementOnly)
            print(out, statement + u'\n');
        else
            printRows(data.controls, statement, out);
        if (!builder.HistoryFailure().isEmpty())
            print(err, QStringLiteral("dorvina: the search history was not saved: %1\n")
                           .arg(builder.HistoryFailure()));
        return Ok;
    } catch (const DbError& e) {
        print(err, e.message() + u'\n');
        return Failed;
    }
}

int subjectCommand(const QStringList& args, std::FILE* out, std::FILE* err)
{
    QString db = QStringLiteral("Db.mdb");
    std::optional<QString> mainSubject;
    QString subSubject;
    bool statementOnly = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--statement")) {
            statementOnly = true;
            continue;
        }
        if (arg != QLatin1String("--db") && arg != QLatin1String("--main")
            && arg != QLatin1String("--sub"))
            return refuseWith(err, QStringLiteral("unknown argument '%1'").arg(arg), kSubjectUsage);
        if (i + 1 >= args.size())
            return refuseWith(err, QStringLiteral("%1 lacks its value").arg(arg), kSubjectUsage);
        const QString value = args.at(++i);
        if (arg == QLatin1String("--db"))
            db = value;
        else if (arg == QLatin1String("--main"))
            mainSubject = value;
        else
            subSubject = value;
    }
    if (!mainSubject)
        return refuseWith(err, QStringLiteral("--main is required"), kSubjectUsage);
    if (db.isEmpty())
        return refuseWith(err, QStringLiteral("--db takes a file name"), kSubjectUsage);

    const QString statement =
        search::SearchQueryBuilder::SubjectStatement(*mainSubject, subSubject);
    if (statementOnly) {
        print(out, statement + u'\n');
        return Ok;
    }
    try {
        DataModule data(db);
        printRows(data.controls, statement, out);
        return Ok;
    } catch (const DbError& e) {
        print(err, e.message() + u'\n');
        return Failed;
    }
}

} // namespace dorvina::cli
