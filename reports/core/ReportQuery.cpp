/*
 * Builds the two charts' statements and titles and turns an opened query's rows into bars, without
 * widgets, so the screen and the command line share them. loadReportChoices fills the lists, and
 * initialCriteria turns the start choices into criteria. yearStatement and yearTitle are built
 * from those criteria, while termBars, yearBars and axisLabel read the query once it is open.
 */
#include "ReportQuery.h"

#include "Codec1256.h"
#include "Database.h"
#include "SoftwareControls.h"

namespace dorvina::reports {

const QString kTermStatement = QStringLiteral("select * from RulesReport");
const QString kTermTitle = QStringLiteral("گزارش تعداد مصوبات دوره هاي مجلس شوراي اسلامي");
const QByteArray kYearWait = cp1256::fromUnicode(u"ايجاد گزارش");

namespace {

QString fieldText(Query& query, const char* name)
{
    return query.fieldByName(QLatin1String(name)).asString();
}

} // namespace

ReportChoices loadReportChoices(TSoftwareControls& data)
{
    ReportChoices choices;
    StringItems years;
    // Years are each distinct Sal whose Tedad is above 1, newest first; groups are the GroupTitle
    // of rows with Id above 0. The start indexes keep their defaults whatever the lists hold.
    data.FillComboBox(years, "AmarWithOwners", "distinct Sal", "Tedad>1 order by sal desc");
    choices.years = years.items;
    StringItems groups;
    data.FillComboBox(groups, "RuleGroups", "GroupTitle", "Id>0");
    choices.groups = groups.items;
    return choices;
}

YearCriteria initialCriteria(const ReportChoices& choices)
{
    YearCriteria c;
    // value() gives an empty year for an index past the list. The group is taken only when its
    // index is in range; otherwise it stays -1 with no title.
    c.fromYear = choices.years.value(choices.fromIndex);
    c.toYear = choices.years.value(choices.toIndex);
    if (choices.groupIndex < choices.groups.size()) {
        c.groupIndex = choices.groupIndex;
        c.groupTitle = choices.groups.at(choices.groupIndex);
    }
    return c;
}

QStringList yearStatement(const YearCriteria& criteria)
{
    QString keyword;
    // A keyword becomes a Like test on the rules' title. Its similar-letter pattern is built in
    // the single-byte code page, and % is added on both sides so it matches anywhere in the title.
    if (!criteria.keyword.isEmpty()) {
        const QByteArray pattern =
            TSoftwareControls::SimilarLikePattern(cp1256::fromUnicode(criteria.keyword));
        keyword = QStringLiteral(" (((rules.title) Like ")
                  + quoted(QStringLiteral("%") + cp1256::toUnicode(pattern) + QStringLiteral("%"))
                  + QStringLiteral(")) and");
    }
    // rulegroup is one past the list position: the second group, index 1, gives rulegroup=2, and
    // no group (-1) gives 0.
    QStringList lines{
        QStringLiteral("SELECT Count(RuleNamesWithYear.ApprovalDate) AS tedad,RuleNamesWithYear."
                       "Sal, RuleNamesWithYear.RuleGroup FROM RuleNamesWithYear WHERE ")
        + keyword + QStringLiteral(" rulegroup=") + QString::number(criteria.groupIndex + 1)
        + QStringLiteral(" and Sal>=") + quoted(criteria.fromYear.trimmed())
        + QStringLiteral(" and Sal<=") + quoted(criteria.toYear.trimmed())
        + QStringLiteral(" GROUP BY RuleNamesWithYear.Sal, RuleNamesWithYear.RuleGroup order by "
                         "RuleNamesWithYear.Sal ")};
    if (criteria.newestFirst)
        lines << QStringLiteral("desc");
    return lines;
}

QString yearTitle(const YearCriteria& criteria)
{
    return cp1256::fit(QStringLiteral("مجموعه ") + criteria.groupTitle + QStringLiteral(" از ")
                       + criteria.fromYear + QStringLiteral(" تا ") + criteria.toYear
                       + QStringLiteral(" - ") + criteria.keyword);
}

QList<Bar> termBars(Query& query)
{
    QList<Bar> bars;
    int position = 0;
    for (query.first(); !query.eof(); query.next()) {
        // position counts rows from 1, so the axis label goes by place while the legend label uses
        // each row's dore. A RuleCount that is not a number gives a value of 0.
        ++position;
        bars.append({query.fieldByName(QStringLiteral("RuleCount")).asString().toDouble(),
                     QStringLiteral("دوره ") + fieldText(query, "dore"),
                     QStringLiteral("دوره ") + QString::number(position)});
    }
    return bars;
}

QList<Bar> yearBars(Query& query)
{
    QList<Bar> bars;
    for (query.first(); !query.eof(); query.next()) {
        const QString sal = fieldText(query, "sal");
        bars.append({fieldText(query, "tedad").toDouble(), QStringLiteral("سال ") + sal, sal});
    }
    return bars;
}

QString axisLabel(Query& query, int valueIndex)
{
    if (valueIndex < 0 || !query.isOpen())
        return QString();
    if (query.sql().contains(kTermStatement))
        return QStringLiteral("دوره ") + QString::number(valueIndex + 1);
    // The per-year label is the sal of the row at that position, found by walking from the first
    // row; the query is left on that row.
    query.first();
    for (int i = 0; i < valueIndex && !query.eof(); ++i)
        query.next();
    return query.eof() ? QString() : fieldText(query, "sal");
}

} // namespace dorvina::reports
