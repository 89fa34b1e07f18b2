/*
 * Checks `dorvina glossary` against a 300-rule Db.mdb, to which initTestCase adds one entry
 * through a direct Connection: a Word with an apostrophe and a Term holding a tab. The whole
 * glossary must come out in the order of Word. A typed text must match entries literally, with %
 * matching anything, no folding of letter forms and no trimming. Argument mistakes are refused
 * with 2, a missing file or a broken pattern fails with 1, and either way only stderr is written.
 */
#include "CliRun.h"
#include "Commands.h"
#include "Database.h"
#include "SoftwareControls.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

QStringList lines(const QString& out)
{
    return out.split(u'\n', Qt::SkipEmptyParts);
}

const QString kHeader = QStringLiteral("Id\tWord\tTerm");
const QString kQuoted = QStringLiteral("حق'الکشف");

} // namespace

class TestCliGlossary : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    int total = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QCOMPARE(dorvinaCli({"makedb", "--rules", "300"}).status, 0);
        Connection db;
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(QStringLiteral("Db.mdb")));
        // The apostrophe is doubled inside the SQL literal, and the Term is joined around char(9),
        // so it stores a tab between its two parts.
        db.executeNative(QStringLiteral("insert into dbo_terminology (Word, Term) values ('%1', "
                                        "'مزد يافتن' || char(9) || 'دو سطر')")
                             .arg(QString(kQuoted).replace(u'\'', QStringLiteral("''"))));
        const Result count = dorvinaCli({"sql", "select count(*) from dbo_terminology"});
        // total counts every entry, the added one included; later cases expect it as the number of
        // rows.
        total = lines(count.out).value(1).toInt();
        QVERIFY(total > 300);
    }

    void wholeGlossaryOrdered()
    {
        const Result r = dorvinaCli({"glossary"});
        QCOMPARE(r.status, 0);
        const QStringList rows = lines(r.out);
        QCOMPARE(rows.first(), kHeader);
        QCOMPARE(rows.size(), total + 1);
        const Result words = dorvinaCli({"sql", "select Id from dbo_terminology order by Word"});
        for (int i = 1; i < rows.size(); ++i)
            QCOMPARE(rows.at(i).section(u'\t', 0, 0), lines(words.out).at(i));
    }

    void typedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows"); // -1: every entry
        // A lone apostrophe finds only the added entry, so an apostrophe in the typed text is
        // matched as a character.
        QTest::newRow("quote") << QStringLiteral("'") << 1;
        // % matches every entry.
        QTest::newRow("percent") << QStringLiteral("%") << -1;
        QTest::newRow("as stored") << QStringLiteral("الکشف") << 1;
        // The other kaf form finds nothing, because letters are not folded.
        QTest::newRow("other kaf not folded") << QStringLiteral("الكشف") << 0;
        QTest::newRow("blank kept") << QStringLiteral("الکشف ") << 0;
        // An empty text lists the whole glossary, the same as giving no text.
        QTest::newRow("empty text lists all") << QString() << -1;
    }

    void typedText()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        const Result r = dorvinaCli({"glossary", "--db", "Db.mdb", text});
        QCOMPARE(r.status, 0);
        const QStringList out = lines(r.out);
        QCOMPARE(out.first(), kHeader);
        QCOMPARE(out.size() - 1, rows < 0 ? total : rows);
        // The single match is always the added entry.
        if (rows == 1) {
            const QStringList fields = out.at(1).split(u'\t');
            QCOMPARE(fields.value(1), kQuoted);
            QCOMPARE(fields.value(2), QStringLiteral("مزد يافتن\\tدو سطر")); // escaped as sql does
        }
    }

    void refusalsAndFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("two texts") << QStringList{"glossary", "a", "b"} << 2;
        QTest::newRow("unknown option") << QStringList{"glossary", "--bogus"} << 2;
        QTest::newRow("db without value") << QStringList{"glossary", "--db"} << 2;
        QTest::newRow("missing file") << QStringList{"glossary", "--db", "none.mdb"} << 1;
        // An unclosed bracket is an invalid LIKE pattern for the engine: a failure with status 1,
        // not a refusal.
        QTest::newRow("broken pattern") << QStringList{"glossary", "["} << 1;
    }

    void refusalsAndFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        const Result r = dorvinaCli(args);
        QCOMPARE(r.status, status);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliGlossary)
#include "tst_cli_glossary.moc"
