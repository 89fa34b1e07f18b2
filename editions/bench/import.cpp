// Speed of moving rules in and out: the large corpus exported as JSON Lines and imported into
// a database without rules, what the normalisation found to change on the way back, and the
// time to bring the word index up to date after 100 new rules. Not a test: it prints figures.
//
//   dorvina_bench_import [--db PATH]
//
// The corpus file is built when it is missing (120,000 rules); it is only read.

#include "BenchSetup.h"
#include "Database.h"
#include "NativeRows.h"
#include "RuleExport.h"
#include "RuleImport.h"
#include "RuleRows.h"
#include "Schema.h"
#include "SoftwareControls.h"
#include "TextIndex.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace dorvina;

namespace {

// Sets the connection string the program itself would use for the file at `path`, then opens it;
// every connection in this bench is made this way.
void connect(Connection& c, const QString& path)
{
    c.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
    c.open();
}

// A new database with the source's schema, groups and parliamentary terms, and no rules.
void makeEmptyCopy(const QString& source, const QString& path)
{
    // The file is created with the program's password before either connection opens it, so `to`
    // opens an existing file. The schema, groups and terms then go in through one write
    // transaction.
    Connection::createFile(path, TSoftwareControls::DatabasePassword());
    Connection from, to;
    connect(from, source);
    connect(to, path);
    createSchema(to);
    WriteTransaction transaction(to);
    RuleTables tables(to);
    // Group ids are copied as they are, so the group numbers in the exported rules still name the
    // same groups after the import.
    NativeRows groups(from.handle(), "SELECT Id, GroupTitle FROM RuleGroups ORDER BY Id");
    while (groups.step())
        tables.insertGroup(groups.integer(0), groups.string(1));
    // Prepared once, then bound and run for each term row of the source.
    NativeStatement term(to, "INSERT INTO ParliamentTerms (dore, StartDate, EndDate) VALUES "
                             "(?1, ?2, ?3)");
    NativeRows terms(from.handle(), "SELECT dore, StartDate, EndDate FROM ParliamentTerms");
    while (terms.step()) {
        term.bind(1, terms.integer(0));
        term.bind(2, terms.string(1));
        term.bind(3, terms.string(2));
        term.run();
    }
    // Commit comes only after every group and term is in. If a step throws first, the commit is
    // never reached.
    transaction.commit();
}

// SHA-256 of the file's bytes. A file that cannot be opened hashes no data, so two unreadable
// files compare equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        hash.addData(&f);
    return hash.result();
}

// The first `count` rules of an export as new rules: no id, another title, no relations.
void writeNewRules(const QString& from, const QString& to, int count)
{
    // Reads one JSON object per line of the export. It stops after `count` lines or at the end of
    // the input, whichever comes first.
    QFile in(from), out(to);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    for (int i = 0; i < count && !in.atEnd(); ++i) {
        QJsonObject o = QJsonDocument::fromJson(in.readLine()).object();
        // Without an id the import treats each line as a new rule. Without repeals and repealed_by
        // it carries no relations to other rules.
        for (const char* field : {"id", "repeals", "repealed_by"})
            o.remove(QLatin1String(field));
        // A fixed word is put before the title, so the new rules' titles differ from those already
        // in the copy.
        o.insert("title", QStringLiteral("بازنشر ") + o.value("title").toString());
        // Compact output plus a newline keeps one object per line, as JSON Lines needs.
        out.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }
}

ruleio::ImportReport importInto(const QString& db, const QString& file)
{
    Connection c;
    connect(c, db);
    // The import runs with default options. `read` takes the whole file, and `finish` returns the
    // report of counts, times, changes and index state.
    ruleio::RuleImport import(c, {});
    import.read(file);
    return import.finish();
}

// Reads VmHWM, which is given in kB, and divides by 1024. For example, "VmHWM:  204800 kB" becomes
// 204800 / 1024 = 200 MB. The mid(6) skips the six characters of "VmHWM:". It returns 0 when the
// status file cannot be read.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return double(line.mid(6).trimmed().split(' ').first().toLongLong()) / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bench::BenchOptions options = bench::benchOptions(app.arguments(), 1);
    try {
        bench::ensureLargeCorpus(options.db);
        // Every file the bench writes lives in this folder, so the corpus file itself is only
        // read.
        QTemporaryDir work;
        const QString exported = work.filePath("all.jsonl");
        {
            Connection source;
            // Kept inside the block, so this connection to the corpus ends before the import work
            // starts.
            connect(source, options.db);
            const ruleio::ExportReport e = ruleio::exportRules(source, {}, exported);
            std::printf("export: %lld rules, %.0f MB of JSON Lines in %.1f s (%.0f rules/s)\n",
                        e.rules, double(e.bytes) / 1e6, e.seconds, double(e.rules) / e.seconds);
        }

        const QString empty = work.filePath("Empty.mdb");
        makeEmptyCopy(options.db, empty);
        // std::clock counts processor time of the process. It is printed beside the report's wall
        // time, which other work on the machine can lengthen.
        const std::clock_t cpuBefore = std::clock();
        const ruleio::ImportReport r = importInto(empty, exported);
        const double cpu = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        std::printf("import into a database without rules: %lld rules, %.0f MB in %.1f s: "
                    "%.0f rules/s, %.1f MB/s; %.1f s of processor time (%.0f rules/s); peak "
                    "resident memory %.0f MB (the file is mapped)\n",
                    r.rules, double(r.bytes) / 1e6, r.seconds, double(r.rules) / r.seconds,
                    double(r.bytes) / 1e6 / r.seconds, cpu, double(r.rules) / cpu,
                    peakResidentMb());
        // The changes text reports what normalisation altered in the re-imported rules.
        std::printf("normalisation of the re-imported corpus: %s; directional marks: %s\n",
                    qPrintable(r.changes.text()), qPrintable(r.changes.directionalText()));
        {
            Connection c;
            connect(c, empty);
            // The import into the empty copy is followed by a full index build on the same file,
            // timed separately.
            const textindex::BuildReport built = textindex::build(c);
            std::printf("word index of the imported rules built in %.1f s\n", built.seconds);
            const QString again = work.filePath("again.jsonl");
            ruleio::exportRules(c, {}, again);
            // A byte-for-byte equal second export shows that export and import round-trip the
            // corpus.
            std::printf("exported again: %s the first export\n",
                        digest(again) == digest(exported) ? "byte for byte" : "DIFFERENT from");
        }
        QFile::remove(empty);

        const QString copy = work.filePath("Copy.mdb");
        // The 100 new rules go into a copy of the full corpus, so they are timed against a
        // realistic index.
        QFile::copy(options.db, copy);
        const QString hundred = work.filePath("new.jsonl");
        // The first 100 rules of the export become the new rules.
        writeNewRules(exported, hundred, 100);
        // The report's indexSeconds is the time the import spent bringing the word index up to
        // date.
        const ruleio::ImportReport n = importInto(copy, hundred);
        std::printf("100 new rules into %lld: imported in %.2f s, index brought up to date in "
                    "%.2f s (%s)\n",
                    r.rules, n.seconds, n.indexSeconds,
                    n.index == ruleio::ImportReport::Index::Updated ? "updated" : "not updated");
        {
            Connection c;
            connect(c, copy);
            // An empty reason means the index is usable. A full rebuild of the same copy is then
            // timed for comparison.
            std::printf("search index after it: %s; a rebuild takes %.1f s\n",
                        textindex::unusableReason(c).isEmpty() ? "in use" : "NOT in use",
                        textindex::build(c).seconds);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const ruleio::InputError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
