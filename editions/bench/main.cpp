// Speed of the search statements on a large corpus, by the scan and by the word index in the
// same run, with their rows compared, after the cost of opening the file and of its quick
// check. Not a test: it prints figures.
//
//   dorvina_bench [--db PATH] [--rules N] [--runs K] [--huge-id ID] [--open-only]
//
// The corpus file is built when it is missing (120,000 rules by default). The time to open the
// index is measured with and without the check of its postings. With --huge-id, the statements
// run a second time after the rule of the largest identifier is given ID (and the index is
// rebuilt), to compare time and memory; the rule gets its identifier back afterwards. With
// --open-only, the bench stops after measuring the open.

#include "Codec1256.h"
#include "Database.h"
#include "MakeDb.h"
#include "Normalize.h"
#include "Resident.h"
#include "SoftwareControls.h"
#include "TextIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <unordered_set>
#include <vector>

using namespace dorvina;

namespace {

// Place is where a term is looked for. Join is how several terms combine.
enum class Place { Title, Body, TitleAndBody };
enum class Join { One, Or, And };

// One row of the results table: a label and the settings that statementFor turns into SQL.
struct Case
{
    const char* name;
    Place place;
    bool similar;
    Join join;
    QStringList terms;
};

// The select list and join of the search statement. Its second column is Rules.Id, which idsOf
// reads. The conditions are appended after "where".
const char kHead[] = "select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh as "
                     "Mansokh,Rules.ApprovalDate,RuleGroups.GroupTitle from  RuleGroups INNER "
                     "JOIN Rules ON RuleGroups.Id = Rules.RuleGroup where ";
// Group 2 across its whole date range. The dates are zero-padded text, so comparing them as
// strings follows their order in time.
const char kGroupsAndDates[] = "(  RuleGroup=2) and  ( ApprovalDate >= '1285/06/18' and "
                               "ApprovalDate<='1390/12/29')";

QString quotedText(const QString& s)
{
    return quoted(s);
}

// The term goes to single-byte code page 1256, through the basic or the similar LIKE-pattern
// builder, and back to Unicode to be spliced into the SQL text.
QString pattern(const QString& term, bool similar)
{
    const QByteArray single = cp1256::fromUnicode(term);
    return cp1256::toUnicode(similar ? normalize::SimilarLikePattern(single)
                                     : normalize::BasicLikePattern(single));
}

// The condition of one term, as the search panel builds it (whole word off).
QString termCondition(const QString& term, const Case& c)
{
    // The "%n%" pattern already matches every title that "n%" or "%n" matches. All three stay so
    // that the statement has the panel's form.
    const QString n = pattern(term, c.similar);
    switch (c.place) {
    case Place::Title:
        return " (title like " + quotedText("%" + n + "%") + " or " + " title like "
               + quotedText(n + "%") + " or " + " title like " + quotedText("%" + n) + ")";
    case Place::Body:
        return " (Body like " + quotedText("%" + n + "%") + ")";
    case Place::TitleAndBody:
        return " ((Body like " + quotedText("%" + n + "%") + " or " + " title like "
               + quotedText("%" + n + "%") + " or " + " title like " + quotedText(n + "%") + " or "
               + " title like " + quotedText("%" + n) + "))";
    }
    // Reached by no enumerator of Place; it only gives the function a return on every path.
    return {};
}

// A list is wrapped in parentheses so an Or cannot bind with the group and date filter. For
// example, Or over {rare, common} gives "(cond(rare) Or cond(common)) And (RuleGroup=2) and
// (...)".
QString statementFor(const Case& c)
{
    if (c.join == Join::One)
        return kHead + termCondition(c.terms.first(), c) + " and " + kGroupsAndDates;
    QString list;
    for (int i = 0; i < c.terms.size(); ++i) {
        if (i > 0)
            list += c.join == Join::Or ? " Or " : " And ";
        list += termCondition(c.terms.at(i), c);
    }
    return kHead + QString("(") + list + ") And " + kGroupsAndDates;
}

// Takes the vector by value, so the caller's order is left alone. An even count gives the upper
// middle: {3,1,2,4} sorts to {1,2,3,4}, and index 2 gives 3.
double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Copies of the texts, used to count word forms and bytes. The statements themselves do not use
// them.
struct Texts
{
    std::vector<std::string> titles, bodies;
    qint64 titleBytes = 0, bodyBytes = 0;
};

// The texts the statements have to look at: titles and bodies of the group and date range.
Texts loadTexts(Connection& db)
{
    Texts t;
    Query q(db);
    // The same filter as the statements, without the join to the groups table.
    q.setSql(QString("select Title, Body from Rules where ") + kGroupsAndDates);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // toStdString gives UTF-8, so the byte totals are UTF-8 sizes.
        t.titles.push_back(q.field(0).asString().toStdString());
        t.bodies.push_back(q.field(1).asString().toStdString());
        t.titleBytes += qint64(t.titles.back().size());
        t.bodyBytes += qint64(t.bodies.back().size());
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString path = "bench-data/Db-120000.mdb";
    int rules = 120000;
    int runs = 5;
    qint64 hugeId = 0;
    QStringList args = app.arguments();
    // --open-only is removed before the pair loop because it takes no value. Left in, it would
    // shift every later flag onto a value slot.
    const bool openOnly = args.removeAll(QStringLiteral("--open-only")) > 0;
    // Flags are read in pairs of name and value. An unknown name is skipped together with its
    // value, and a last flag with no value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--db")
            path = args[i + 1];
        else if (args[i] == "--rules")
            rules = args[i + 1].toInt();
        else if (args[i] == "--runs")
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--huge-id")
            hugeId = args[i + 1].toLongLong();
    }
    try {
        if (!QFileInfo::exists(path)) {
            std::printf("building %s with %d rules...\n", qPrintable(path), rules);
            // Flushed so the message appears before a build that may take long.
            std::fflush(stdout);
            QElapsedTimer build;
            build.start();
            demo::CorpusOptions options;
            options.rules = rules;
            QDir().mkpath(QFileInfo(path).absolutePath());
            demo::makeDatabase(path, options, false);
            std::printf("built in %.1f s, %.0f MB\n", double(build.elapsed()) / 1000.0,
                        double(QFileInfo(path).size()) / 1e6);
        }
        Connection db;
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        QElapsedTimer timer;
        timer.start();
        db.open();
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        // The quick check that damage() runs is timed on its own. An empty list of damage counts
        // as sound.
        const bool sound = db.damage().isEmpty();
        std::printf("opening %.0f ms; the quick check a writer runs once %.0f ms (%s, %.0f MB)\n",
                    openMs, double(timer.nsecsElapsed()) / 1e6, sound ? "sound" : "damaged",
                    double(QFileInfo(path).size()) / 1e6);
        timer.restart();
        Texts texts = loadTexts(db);
        size_t distinctForms = 0;
        {
            std::unordered_set<std::string_view> forms;
            std::vector<std::string_view> found;
            for (const std::string& body : texts.bodies) {
                found.clear();
                // words appends views of the words it finds in the body. `found` is cleared for
                // each body, so only new views are added to the set.
                textindex::words(body, found);
                forms.insert(found.begin(), found.end());
            }
            distinctForms = forms.size();
        }
        std::printf("corpus %s: %zu rules in group 2 and the date range, titles %.1f MB, bodies "
                    "%.1f MB holding %zu distinct word forms (read in %.1f s)\n",
                    qPrintable(path), texts.titles.size(), double(texts.titleBytes) / 1e6,
                    double(texts.bodyBytes) / 1e6, distinctForms, double(timer.elapsed()) / 1000.0);
        texts = Texts(); // the bench's own copy goes before the engine's memory is measured
        // Taken after the bench's copy of the texts is freed, so the later figures show the
        // engine's own growth.
        const qint64 residentBefore = bench::residentBytes();
        const QString whyNot = textindex::unusableReason(db);
        std::printf("search index: %s\n",
                    qPrintable(whyNot.isEmpty() ? QStringLiteral("in use") : whyNot));
        // Opening the index as a new connection does (the file cached by the system).
        {
            // With the check, without it; taken in turns. Processor time beside the wall time,
            // which other work on the machine lengthens.
            std::vector<double> opened[2], processor[2];
            // At least three rounds even when --runs is 1 or 2. The check and no-check opens
            // alternate within each round, so neither always runs first.
            for (int r = 0; r < std::max(runs, 3); ++r) {
                for (const bool check : {true, false}) {
                    // Closing before each open makes the reader start as a new connection would.
                    // The handle the connection then gives is what the reader opens on.
                    db.close();
                    sqlite3* handle = db.handle();
                    timer.restart();
                    const std::clock_t cpu = std::clock();
                    const auto reader = TextIndexReader::open(handle, nullptr, check);
                    // Slot 0 holds the opens with the check and slot 1 those without, in both
                    // arrays.
                    processor[check ? 0 : 1].push_back(double(std::clock() - cpu) * 1000.0
                                                       / CLOCKS_PER_SEC);
                    opened[check ? 0 : 1].push_back(double(timer.nsecsElapsed()) / 1e6);
                }
            }
            std::printf("index open: %.1f ms (processor %.1f ms) with the check of the "
                        "postings, %.1f ms (processor %.1f ms) without it; medians\n",
                        medianMs(opened[0]), medianMs(processor[0]), medianMs(opened[1]),
                        medianMs(processor[1]));
        }
        std::printf("\n");
        if (openOnly)
            return 0;

        // A rare word, a common one, one of two letters and another common word to join with it.
        // Together they make the cases below.
        const QString rare = QString::fromUtf8("نيكاراگوئه");
        const QString common = QString::fromUtf8("قانون");
        const QString twoLetters = QString::fromUtf8("حق");
        const QString other = QString::fromUtf8("دولت");
        const std::vector<Case> cases = {
            {"title, basic, common", Place::Title, false, Join::One, {common}},
            {"title, similar, common", Place::Title, true, Join::One, {common}},
            {"title, basic, rare", Place::Title, false, Join::One, {rare}},
            {"title, basic, two letters", Place::Title, false, Join::One, {twoLetters}},
            {"title, basic, or list", Place::Title, false, Join::Or, {rare, common}},
            {"title, basic, and list", Place::Title, false, Join::And, {common, other}},
            {"body, basic, rare", Place::Body, false, Join::One, {rare}},
            {"body, similar, rare", Place::Body, true, Join::One, {rare}},
            {"body, basic, common", Place::Body, false, Join::One, {common}},
            {"body, basic, two letters", Place::Body, false, Join::One, {twoLetters}},
            {"body, similar, and list", Place::Body, true, Join::And, {common, other}},
            {"title+body, basic, rare", Place::TitleAndBody, false, Join::One, {rare}},
            {"title+body, similar, or list", Place::TitleAndBody, true, Join::Or, {rare, other}},
        };
        // Kept as a lambda so the same table can be printed again after the identifier change.
        const auto runCases = [&] {
            std::printf("%-32s %9s %9s %8s %7s %5s %s\n", "statement", "scan ms", "index ms",
                        "speed-up", "rows", "same", "index");
            // Collects column 1 (Rules.Id) of each row in the order the query gives. The
            // comparison of the two paths is therefore order-sensitive.
            const auto idsOf = [](Query& q) {
                std::vector<qint64> ids;
                for (int i = 0; i < q.recordCount(); ++i)
                    ids.push_back(q.row(i)[1].integer);
                return ids;
            };
            for (const Case& c : cases) {
                const QString sql = statementFor(c) + " order by ApprovalDate desc";
                std::vector<double> scanned, indexed;
                std::vector<qint64> scanIds, indexIds;
                for (int r = 0; r < runs; ++r) {
                    // DORVINA_NO_INDEX set means the statement is run by the scan. Scan and index
                    // alternate within each run.
                    for (const bool useIndex : {false, true}) {
                        if (useIndex)
                            qunsetenv("DORVINA_NO_INDEX");
                        else
                            qputenv("DORVINA_NO_INDEX", "1");
                        Query q(db);
                        q.setSql(sql);
                        timer.restart();
                        // Only the open is timed; reading the ids happens outside the timer.
                        q.open();
                        (useIndex ? indexed : scanned)
                            .push_back(double(timer.nsecsElapsed()) / 1e6);
                        (useIndex ? indexIds : scanIds) = idsOf(q);
                    }
                }
                // Unset again so explain and any later statement use the index.
                qunsetenv("DORVINA_NO_INDEX");
                // What the index did for each body predicate, shortened to its path and counts.
                QStringList paths;
                // Explain lines for body predicates are cut to the text after their last ": ",
                // which gives the path and counts.
                for (const QString& line : db.explain(sql))
                    if (line.startsWith(QLatin1String("Body")))
                        paths << line.mid(line.lastIndexOf(QLatin1String(": ")) + 2);
                const double scan = medianMs(scanned), index = medianMs(indexed);
                // The speed-up is scan time over index time. It prints 0 when the index time is
                // zero, so nothing is divided by zero.
                std::printf("%-32s %9.1f %9.1f %8.1f %7zu %5s %s\n", c.name, scan, index,
                            index > 0 ? scan / index : 0.0, indexIds.size(),
                            scanIds == indexIds ? "yes" : "NO", qPrintable(paths.join(u';')));
                std::fflush(stdout);
            }
        };
        runCases();
        std::printf("\nresident memory: %.0f MB before the statements, %.0f MB after them, "
                    "%.0f MB at most\n",
                    double(residentBefore) / 1e6, double(bench::residentBytes()) / 1e6,
                    double(bench::peakResidentBytes()) / 1e6);
        if (hugeId > 0) {
            // Changes the rule's Id directly, rebuilds the index so its postings follow the new
            // Id, then closes the connection.
            const auto move = [&](qint64 from, qint64 to) {
                db.executeNative(
                    QStringLiteral("UPDATE Rules SET Id = %1 WHERE Id = %2").arg(to).arg(from));
                textindex::build(db);
                db.close();
            };
            Query largest(db);
            largest.setSql(QStringLiteral("select max(Id) from Rules"));
            largest.open();
            // The largest Id is read as text and converted, so an empty table gives 0.
            const qint64 formerId = largest.field(0).asString().toLongLong();
            largest.close();
            std::printf("\nthe rule %lld numbered %lld:\n", formerId, hugeId);
            move(formerId, hugeId);
            // The peak is taken before the second table, so it can be printed beside the peak
            // after it.
            const qint64 peakBefore = bench::peakResidentBytes();
            runCases();
            std::printf("\nresident memory: %.0f MB after the statements, %.0f MB at most "
                        "(%.0f MB before them)\n",
                        double(bench::residentBytes()) / 1e6,
                        double(bench::peakResidentBytes()) / 1e6, double(peakBefore) / 1e6);
            // Gives the rule back its former Id and rebuilds the index again.
            move(hugeId, formerId);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
