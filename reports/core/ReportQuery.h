#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace dorvina {

class Query;
class TSoftwareControls;

namespace reports {

// The statements and bars of the two charts, without widgets: the reports screen and the
// command line build and read them the same way.

// The per-term chart's statement; the axis labels tell the two charts apart by it.
extern const QString kTermStatement;  // "select * from RulesReport"
extern const QString kTermTitle;      // the per-term chart's title
extern const QByteArray kYearWait;    // the wait message of the per-year chart (single-byte)

// What the per-year chart is drawn for, as the screen's lists and box hold it.
struct YearCriteria
{
    QString fromYear;     // as listed; trimmed and quoted into the statement
    QString toYear;
    int groupIndex = -1;  // position in the group list, -1 when none is chosen
    QString groupTitle;   // for the title
    QString keyword;      // as typed; empty for none
    bool newestFirst = false; // "صعودی" chosen: the statement gets its second line "desc"
};

// The choice lists and the choices the screen starts with.
struct ReportChoices
{
    QStringList years;    // newest first
    QStringList groups;   // in the order of the table
    int fromIndex = 5;    // the sixth year from the newest
    int toIndex = 0;      // the newest
    int groupIndex = 1;   // the second group
};

// Fills the three lists as the screen does when it opens (three statements on the data
// module). Indexes past the end of a list stay as they are: such a list has no selection.
ReportChoices loadReportChoices(TSoftwareControls& data);
// The criteria the screen starts with: the choices' years and group, no keyword, "نزولی".
YearCriteria initialCriteria(const ReportChoices& choices);

// The per-year statement as the query's lines: the statement, then "desc" when newest first.
// A keyword is folded into its similar-letter pattern; every literal has its quotes doubled,
// so no keyword or year can change the statement's structure.
QStringList yearStatement(const YearCriteria& criteria);
// "مجموعه <group> از <from> تا <to> - <keyword>", fitted to the code page.
QString yearTitle(const YearCriteria& criteria);

// One bar: its value, the label of its point (shown in the legend) and the label under it on
// the axis.
struct Bar
{
    double value = 0;
    QString pointLabel;
    QString axisLabel;

    friend bool operator==(const Bar&, const Bar&) = default;
};

// The bars of an opened query, in row order. Per-term rows ("dore", "RuleCount") are
// labelled "دوره " + dore, their axis by position ("دوره " + 1, 2, ...); per-year rows
// ("tedad", "Sal") "سال " + sal, their axis by the row's sal.
QList<Bar> termBars(Query& query);
QList<Bar> yearBars(Query& query);

// The bottom-axis label for a value index, read as the screen reads it from the open query:
// by position for the per-term chart, from the row at that position otherwise. Empty for an
// index below 0 or past the rows, or a closed query.
QString axisLabel(Query& query, int valueIndex);

} // namespace reports
} // namespace dorvina
