// The commands of the search panel: search and subject.

#include "Cli.h"
#include "Database.h"
#include "SearchQuery.h"

#include <optional>

namespace dorvina::cli {
namespace {

// The results list's default ordering, appended to every statement it runs.
QString ordered(const QString& statement)
{
    return statement + QStringLiteral(" order by ") + QStringLiteral(" ApprovalDate ")
           + QStringLiteral(" desc");
}

// Runs the statement with the results list's ordering and writes the rows as `dorvina sql`
// does.
void printOrdered(TSoftwareControls& controls, const QString& statement, std::FILE* out)
{
    Query query(controls.ADOConnection1);
    query.setSql(ordered(statement));
    query.open();
    printRows(query, out);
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
    search::SearchCriteria criteria;
    QStringList itemTexts;
    QList<int> groups; // 1-based, as given
    std::optional<QString> from, to;
};

// Takes each option in as it is read; the refusal reason, or empty text.
QString takeSearchOption(const QString& option, const QString& value, SearchOptions& o)
{
    if (option == QLatin1String("--exact")) {
        o.criteria.exactWord = true;
    } else if (option == QLatin1String("--no-similar")) {
        o.criteria.similarWords = false;
    } else if (option == QLatin1String("--type") || option == QLatin1String("--place")) {
        const std::optional<int> n = numberIn(value, 0, 2);
        if (!n)
            return QStringLiteral("%1 takes 0, 1 or 2").arg(option);
        (option == QLatin1String("--type") ? o.criteria.searchType : o.criteria.place) = *n;
    } else if (option == QLatin1String("--term")) {
        o.criteria.term = value;
    } else if (option == QLatin1String("--item")) {
        o.itemTexts << value;
    } else if (option == QLatin1String("--group")) {
        const std::optional<int> n = numberIn(value, 1, 1'000'000);
        if (!n)
            return QStringLiteral("--group takes a group number from 1");
        o.groups << *n;
    } else if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
        QString why;
        const QString date = solarDateOption(option, value, why);
        if (date.isEmpty())
            return why;
        (option == QLatin1String("--from") ? o.from : o.to) = date;
    }
    return {};
}

} // namespace

int searchCommand(const QStringList& args, const Io& io)
{
    const Grammar grammar{{"--exact", "--no-similar", "--statement"},
                          {"--type", "--term", "--item", "--place", "--group", "--from", "--to"},
                          Grammar::AllRefused};
    SearchOptions o;
    Arguments a;
    const QString wrong =
        readArguments(args, grammar, a, [&o](const QString& option, const QString& value) {
            return takeSearchOption(option, value, o);
        });
    if (!wrong.isEmpty())
        return io.refuse(wrong);
    DataModule data(a.db);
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
            return io.refuse(QStringLiteral("there is no group %1: the database has %2 groups")
                                 .arg(n)
                                 .arg(groupCount));
        criteria.checkedGroups[n - 1] = true;
    }

    // A message of the search panel (the user's mistake) is shown as the panel shows it.
    for (const QString& text : o.itemTexts) {
        const QString message = search::addTermToList(criteria.items, text);
        if (!message.isEmpty())
            return io.stop(message, Refused);
    }

    const QString refused = search::refuseSearch(criteria);
    if (!refused.isEmpty())
        return io.stop(refused, Refused);

    search::SearchQueryBuilder builder(data.controls);
    criteria.fromDate = o.from ? *o.from : selectorText(builder.EarliestDate(criteria));
    criteria.toDate = o.to ? *o.to : selectorText(builder.LatestDate(criteria));

    // Building the statement records the terms, also when it is only printed. A history
    // that could not be written leaves the answer whole: the rows, then the warning.
    const QString statement = builder.SearchStatement(criteria);
    if (a.has(QStringLiteral("--statement")))
        print(io.out, statement + u'\n');
    else
        printOrdered(data.controls, statement, io.out);
    if (!builder.HistoryFailure().isEmpty())
        print(io.err, QStringLiteral("dorvina: the search history was not saved: %1\n")
                          .arg(builder.HistoryFailure()));
    return Ok;
}

int subjectCommand(const QStringList& args, const Io& io)
{
    Arguments a;
    const Grammar grammar{{"--statement"}, {"--main", "--sub"}, Grammar::AllRefused};
    if (const QString why = readArguments(args, grammar, a); !why.isEmpty())
        return io.refuse(why);
    if (!a.has(QStringLiteral("--main")))
        return io.refuse(QStringLiteral("--main is required"));

    const QString statement = search::SearchQueryBuilder::SubjectStatement(
        a.value(QStringLiteral("--main")), a.value(QStringLiteral("--sub")));
    if (a.has(QStringLiteral("--statement"))) {
        print(io.out, statement + u'\n');
        return Ok;
    }
    DataModule data(a.db);
    printOrdered(data.controls, statement, io.out);
    return Ok;
}

} // namespace dorvina::cli
