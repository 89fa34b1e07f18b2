// `dorvina show`: the rule's fields as the viewer shows them, its page as the viewer's browser
// receives it, failures (a missing file or rule) and refused command lines.

#include "Codec1256.h"
#include "CliRun.h"
#include "Commands.h"
#include "Database.h"
#include "RulePage.h"
#include "Schema.h"
#include "SoftwareControls.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace dorvina;

namespace {

using Result = test::CliResult;
using test::dorvinaCli;

// The columns `show` prints: the Rules fields, then the identity-record fields under the names the
// command gives them.
const QString kHeader = QStringLiteral(
    "Id\tTitle\tApprovalDate\tRuleGroup\tMansokh\tBody\tTarikheTaeed\tShomareEblaghie\t"
    "TarikheEblaghie\tTarikheEnteshar\tTarikheEmza\tRooznameRasmi\tParvande\n");

// The body of rule 7: an HTML body with a line break and a tab, a Persian yeh (outside the
// single-byte code page) and a backslash.
const QString kBody = QStringLiteral(u"<html><p>ماده یک\tالف</p>\r\n<p>تبصره \\ دو</p></html>");

} // namespace

class TestCliShow : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the database built in initTestCase, shared by every test and data row.
    QString db;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = dir.filePath(QStringLiteral("Db.mdb"));
        // The file is created with the program's password before the schema, so commands can open
        // it as they open any database.
        Connection::createFile(db, TSoftwareControls::DatabasePassword());
        Connection c;
        c.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
        createSchema(c);
        // Font settings row 1 supplies the face the page uses (see printsThePage). Rule 8 gets an
        // empty date and no Shenasname row, so its identity fields print empty.
        c.executeNative(QStringLiteral(
            u"INSERT INTO FontSettings (Id, FontName, FontSize, IsBold,"
            u" IsItalic, Header, Footer) VALUES (1, 'Nazanin', 13, 0, 1, '', '');"
            u"INSERT INTO Rules (Id, Title, ApprovalDate, RuleGroup, Mansokh)"
            u" VALUES (7, 'قانون آزمون', '1375/02/09', 2, 1), (8, 'بی شناسنامه', '', 4, 0);"
            u"INSERT INTO Shenasname (RuleId, TarikheTasvib, ShomareEblaghie,"
            u" TarikheEblaghie, TarikheEmza, ShomareSabteRooznameRasmi,"
            u" ShomareParvande, TarikheEnteshar) VALUES (7, '1375/03/01',"
            u" '12/345', '1375/03/05', '1375/03/02', '14900', 'پ-88', '1375/03/10');"));
        // The body is bound as a parameter rather than written into the SQL text, so the tab, CR
        // LF and backslash reach the column unchanged.
        NativeStatement body(c, "UPDATE Rules SET Body = ? WHERE Id = 7");
        body.bind(1, kBody);
        body.run();
    }

    void printsTheViewersFields_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // Mansokh 1 prints as True. In the body, tab, CR, LF and backslash print escaped as \t,
        // \r, \n and \\, so the rule stays on one tab-separated line. The identity fields follow
        // the header's order: TarikheTasvib under TarikheTaeed, then TarikheEnteshar before
        // TarikheEmza, ShomareSabteRooznameRasmi under RooznameRasmi, and ShomareParvande under
        // Parvande.
        QTest::newRow("with identity record")
            << QStringList{"show", "--db", db, "7"}
            << kHeader
                   + QStringLiteral(u"7\tقانون آزمون\t1375/02/09\t2\tTrue\t"
                                    u"<html><p>ماده یک\\tالف</p>\\r\\n<p>تبصره \\\\ دو</p></html>\t"
                                    u"1375/03/01\t12/345\t1375/03/05\t1375/03/10\t1375/03/02\t"
                                    u"14900\tپ-88\n");
        // The id may come before the options. Mansokh 0 prints as False, and a rule with no
        // identity record prints its empty date and eight empty fields.
        QTest::newRow("without one, options after the id")
            << QStringList{"show", "8", "--db", db}
            << kHeader + QStringLiteral(u"8\tبی شناسنامه\t\t4\tFalse\t\t\t\t\t\t\t\t\n");
    }

    void printsTheViewersFields()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const Result r = dorvinaCli(args);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, expected);
        // A successful show writes nothing to standard error.
        QCOMPARE(r.err, QString());
    }

    void printsThePage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("body");
        QTest::newRow("rule") << "7" << kBody;
    }

    // The page the viewer loads, as the browser reads its single-byte text.
    void printsThePage()
    {
        QFETCH(QString, id);
        QFETCH(QString, body);
        const Result r = dorvinaCli({"show", "--html", "--db", db, id});
        QCOMPARE(r.status, 0);
        // The expected page is rendered in the process from a TSoftwareControls pointed at db. It
        // is uninstalled right after rendering, and the page goes through cp1256::fit before the
        // comparison.
        TSoftwareControls data;
        installSoftwareControls(&data);
        data.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
        const QString page = rulePage(data, body);
        installSoftwareControls(nullptr);
        QCOMPARE(r.out, cp1256::fit(page));
        QVERIFY(r.out.contains(QStringLiteral("findString")));
        QVERIFY(r.out.contains(QStringLiteral("face=\"Nazanin\"")));
        if (!body.isEmpty())
            QVERIFY(r.out.contains(cp1256::fit(u"ماده یک\tالف</p><br><p>"))); // yeh fitted
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no id") << QStringList{"show", "--db", db};
        QTest::newRow("two ids") << QStringList{"show", "--db", db, "7", "8"};
        QTest::newRow("not a number") << QStringList{"show", "--db", db, "7a"};
        QTest::newRow("--db without value") << QStringList{"show", "7", "--db"};
        QTest::newRow("unknown option") << QStringList{"show", "--db", db, "7", "--text"};
    }

    void refuses()
    {
        QFETCH(QStringList, args);
        const Result r = dorvinaCli(args);
        // Refused command lines exit 2, print nothing on standard output, and give the usage on
        // standard error.
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QString());
        QVERIFY(r.err.contains(QStringLiteral("usage: dorvina show")));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QString>("message");
        // The page rows check shorter message pieces than the field rows: "Could not find" in
        // place of the full file message. For a missing rule the message is "no rule" followed by
        // the id.
        QTest::newRow("missing file") << "absent.mdb" << "7" << false << "Could not find file";
        QTest::newRow("missing file, page") << "absent.mdb" << "7" << true << "Could not find";
        QTest::newRow("missing rule") << "Db.mdb" << "99999999" << false << "no rule 99999999";
        QTest::newRow("missing rule, page") << "Db.mdb" << "99" << true << "no rule 99";
    }

    // A failure prints nothing on standard output and says why on standard error.
    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QString, id);
        QFETCH(bool, html);
        QFETCH(QString, message);
        // The file is resolved inside dir, and --html goes after the id.
        QStringList args{"show", "--db", dir.filePath(file), id};
        if (html)
            args << "--html";
        const Result r = dorvinaCli(args);
        // Exit 1 marks a failure while running, as distinct from the exit 2 of a refused command
        // line.
        QCOMPARE(r.status, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_MAIN(TestCliShow)
#include "tst_cli_show.moc"
