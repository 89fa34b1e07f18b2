/*
 * Implements the report command: the first argument chooses the terms or years report. The
 * remaining options are checked by a callback, which refuses the years-only options when the
 * report is terms. Bars come from the reports query helpers run on the rules database and are
 * printed as label/value rows. With --png or --svg, ReportChart draws the same bars into a file,
 * which needs a QGuiApplication. reportNeedsRendering lets the caller decide whether to create one
 * before run.
 */
#include "Cli.h"
#include "Database.h"
#include "ReportChart.h"
#include "ReportQuery.h"

#include <QGuiApplication>

namespace dorvina::cli {
namespace {

// The chart as the reports screen draws it, at a fixed size, into a PNG or SVG file.
bool renderChart(const QList<reports::Bar>& bars, const QString& title, const QString& path,
                 bool svg)
{
    // The image size is the same whatever the number of bars.
    const QSize size(1000, 600);
    ReportChart chart;
    // With animation off, the bars are at their final geometry when the file is written.
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.showBars(bars, title);
    return svg ? chart.writeSvg(path, size) : chart.writePng(path, size);
}

} // namespace

bool reportNeedsRendering(const QStringList& args)
{
    // This looks at every argument, so a value spelled "--png" (as in --keyword --png) also asks
    // for the graphical application.
    return !args.isEmpty() && args.first() == QLatin1String("report")
           && (args.contains(QStringLiteral("--png")) || args.contains(QStringLiteral("--svg")));
}

// Prints the bars of a chart of the reports screen as "label<TAB>value" lines (the label of
// each bar's point), after a header line; with --png or --svg also draws the chart.
int reportCommand(const QStringList& allArgs, const Io& io)
{
    QStringList args = allArgs;
    if (args.isEmpty())
        return io.refuse(QStringLiteral("report needs 'terms' or 'years'"));
    // takeFirst removes the report kind, so the option reading sees only the rest of the line.
    const QString kind = args.takeFirst();
    if (kind != QLatin1String("terms") && kind != QLatin1String("years"))
        return io.refuse(QStringLiteral("unknown report '%1'").arg(kind));
    const bool years = kind == QLatin1String("years");

    const Grammar grammar{{"--ascending"},
                          {"--png", "--svg", "--group", "--from", "--to", "--keyword"},
                          Grammar::AllRefused};
    const QStringList yearOptions{"--group", "--from", "--to", "--keyword", "--ascending"};
    int group = 0;
    QString from, to;
    Arguments a;
    const QString wrong = readArguments(
        args, grammar, a, [&](const QString& option, const QString& value) -> QString {
            if (yearOptions.contains(option) && !years)
                return QStringLiteral("%1 belongs to the years report").arg(option);
            if (option == QLatin1String("--group")) {
                bool ok = false;
                // --group is 1-based and has no upper bound here. Below it becomes groupIndex
                // group - 1, and a number past the choices gives an empty title through value().
                group = value.toInt(&ok);
                if (!ok || group < 1)
                    return QStringLiteral("--group takes a group number from 1");
            } else if (option == QLatin1String("--from") || option == QLatin1String("--to")) {
                QString why;
                const QString year = solarYearOption(option, value, why);
                if (year.isEmpty())
                    return why;
                (option == QLatin1String("--from") ? from : to) = year;
            }
            return {};
        });
    if (!wrong.isEmpty())
        return io.refuse(wrong);
    const QString png = a.value(QStringLiteral("--png"));
    const QString svg = a.value(QStringLiteral("--svg"));
    // qobject_cast yields null when qApp is a plain QCoreApplication, so drawing is refused before
    // the database is opened.
    if ((!png.isEmpty() || !svg.isEmpty()) && !qobject_cast<QGuiApplication*>(qApp))
        return io.refuse(QStringLiteral("drawing a chart needs the graphical application"));

    DataModule data(a.db);
    Query query(data.controls.ADOConnection1);
    QList<reports::Bar> bars;
    QString title;
    if (years) {
        // The screen's first choices, then what the options change.
        const reports::ReportChoices choices = reports::loadReportChoices(data.controls);
        reports::YearCriteria c = reports::initialCriteria(choices);
        if (group > 0) {
            c.groupIndex = group - 1;
            c.groupTitle = choices.groups.value(group - 1);
        }
        if (a.has(QStringLiteral("--from")))
            c.fromYear = from;
        if (a.has(QStringLiteral("--to")))
            c.toYear = to;
        c.keyword = a.value(QStringLiteral("--keyword"));
        c.newestFirst = a.has(QStringLiteral("--ascending"));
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

    RowPrinter rows(io.out, {QStringLiteral("label"), QStringLiteral("value")});
    for (const reports::Bar& bar : bars)
        rows.add({bar.pointLabel, QString::number(bar.value, 'g', 15)});
    rows.finish();
    // The rows are already printed when drawing fails, so a write failure leaves the full table on
    // out and exits with 1.
    if (!png.isEmpty() && !renderChart(bars, title, png, false))
        return io.stop(QStringLiteral("dorvina: cannot write '%1'").arg(png), Failed);
    if (!svg.isEmpty() && !renderChart(bars, title, svg, true))
        return io.stop(QStringLiteral("dorvina: cannot write '%1'").arg(svg), Failed);
    return Ok;
}

} // namespace dorvina::cli
