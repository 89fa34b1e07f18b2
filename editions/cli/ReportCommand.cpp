#include "Codec1256.h"
#include "Commands.h"
#include "Database.h"
#include "Help.h"
#include "MoreCommands.h"
#include "ReportChart.h"
#include "ReportQuery.h"
#include "SoftwareControls.h"

#include <QGuiApplication>

namespace dorvina::cli {
namespace {

int refuse(std::FILE* err, const QString& why)
{
    return refuseWith(err, why, kReportUsage);
}

// The chart as the reports screen draws it, at a fixed size, into a PNG or SVG file.
bool renderChart(const QList<reports::Bar>& bars, const QString& title, const QString& path,
                 bool svg)
{
    const QSize size(1000, 600);
    ReportChart chart;
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.showBars(bars, title);
    return svg ? chart.writeSvg(path, size) : chart.writePng(path, size);
}

} // namespace

bool reportNeedsRendering(const QStringList& args)
{
    return !args.isEmpty() && args.first() == QLatin1String("report")
           && (args.contains(QStringLiteral("--png")) || args.contains(QStringLiteral("--svg")));
}

// Prints the bars of a chart of the reports screen as "label<TAB>value" lines (the label of
// each bar's point), after a header line; with --png or --svg also draws the chart.
int reportCommand(const QStringList& allArgs, std::FILE* out, std::FILE* err)
{
    QStringList args = allArgs;
    if (args.isEmpty())
        return refuse(err, QStringLiteral("report needs 'terms' or 'years'"));
    const QString kind = args.takeFirst();
    if (kind != QLatin1String("terms") && kind != QLatin1String("years"))
        return refuse(err, QStringLiteral("unknown report '%1'").arg(kind));
    const bool years = kind == QLatin1String("years");

    QString db = QStringLiteral("Db.mdb"), png, svg, from, to, keyword;
    int group = 0;
    bool ascending = false, fromGiven = false, toGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool takesValue =
            QStringList{"--db", "--png", "--svg", "--group", "--from", "--to", "--keyword"}
                .contains(arg);
        if (takesValue && i + 1 >= args.size())
            return refuse(err, QStringLiteral("%1 lacks its value").arg(arg));
        const bool yearOption = arg == QLatin1String("--group") || arg == QLatin1String("--from")
                                || arg == QLatin1String("--to") || arg == QLatin1String("--keyword")
                                || arg == QLatin1String("--ascending");
        if (yearOption && !years)
            return refuse(err, QStringLiteral("%1 belongs to the years report").arg(arg));
        if (arg == QLatin1String("--db")) {
            db = args.at(++i);
        } else if (arg == QLatin1String("--png")) {
            png = args.at(++i);
        } else if (arg == QLatin1String("--svg")) {
            svg = args.at(++i);
        } else if (arg == QLatin1String("--group")) {
            bool ok = false;
            group = args.at(++i).toInt(&ok);
            if (!ok || group < 1)
                return refuse(err, QStringLiteral("--group takes a group number from 1"));
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            QString why;
            const QString year = solarYearOption(arg, args.at(++i), why);
            if (year.isEmpty())
                return refuse(err, why);
            (arg == QLatin1String("--from") ? from : to) = year;
            (arg == QLatin1String("--from") ? fromGiven : toGiven) = true;
        } else if (arg == QLatin1String("--keyword")) {
            keyword = args.at(++i);
        } else if (arg == QLatin1String("--ascending")) {
            ascending = true;
        } else {
            return refuse(err, QStringLiteral("unknown argument '%1'").arg(arg));
        }
    }
    if (db.isEmpty())
        return refuse(err, QStringLiteral("--db takes a file name"));
    if ((!png.isEmpty() || !svg.isEmpty()) && !qobject_cast<QGuiApplication*>(qApp))
        return refuse(err, QStringLiteral("drawing a chart needs the graphical application"));

    TSoftwareControls data;
    installSoftwareControls(&data);
    struct Uninstall
    {
        ~Uninstall() { installSoftwareControls(nullptr); }
    } uninstall;
    data.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));

    Query query(data.ADOConnection1);
    QList<reports::Bar> bars;
    QString title;
    if (years) {
        // The screen's first choices, then what the options change.
        const reports::ReportChoices choices = reports::loadReportChoices(data);
        reports::YearCriteria c = reports::initialCriteria(choices);
        if (group > 0) {
            c.groupIndex = group - 1;
            c.groupTitle = choices.groups.value(group - 1);
        }
        if (fromGiven)
            c.fromYear = from;
        if (toGiven)
            c.toYear = to;
        c.keyword = keyword;
        c.newestFirst = ascending;
        for (const QString& line : reports::yearStatement(c))
            query.addSql(line);
        query.open();
        bars = reports::yearBars(query);
        title = reports::yearTitle(c);
    } else {
        query.setSql(reports::kTermStatement);
        query.open();
        bars = reports::termBars(query);
        title = reports::kTermTitle;
    }

    QString lines = QStringLiteral("label\tvalue\n");
    for (const reports::Bar& bar : bars)
        lines += escapeField(bar.pointLabel) + u'\t' + QString::number(bar.value, 'g', 15) + u'\n';
    print(out, lines);
    if (!png.isEmpty() && !renderChart(bars, title, png, false)) {
        print(err, QStringLiteral("dorvina: cannot write '%1'\n").arg(png));
        return Failed;
    }
    if (!svg.isEmpty() && !renderChart(bars, title, svg, true)) {
        print(err, QStringLiteral("dorvina: cannot write '%1'\n").arg(svg));
        return Failed;
    }
    return Ok;
}

} // namespace dorvina::cli
