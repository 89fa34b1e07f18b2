/*
 * Tests TSoftwareControls against a freshly built fixture database. Each test builds a Module,
 * which records every message the module reports, makes the fixture's folder the current directory
 * and connects with the program's own connection string. The tests check three things: the exact
 * SQL text each helper leaves in TempQuery, the values it returns, and how errors are surfaced.
 * The header and footer tests seed and inspect the page-setup key in a UserStore kept in its own
 * temporary folder.
 */
#include "Codec1256.h"
#include "ConnectionString.h"
#include "PageSetup.h"
#include "SoftwareControls.h"
#include "TestDatabase.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <QFont>
#include <QGuiApplication>
#include <QTest>

using namespace dorvina;

namespace {

// Records reported texts in one list that tests count and search, and answers every question with
// yes so no test waits on a prompt.
class RecordedMessages final : public MessagePresenter
{
public:
    void error(const QString& text) override { errors << text; }
    void information(const QString& text) override { errors << text; }
    bool question(const QString&) override { return true; }
    QStringList errors;
};

// Expected rule columns come back as bytes in code page 1256, so expected Persian text is encoded
// the same way before comparing.
QByteArray sb(const QString& text)
{
    return cp1256::fromUnicode(text);
}

// The data module on the fixture's file, with its own store and recorded messages.
struct Module
{
    // The presenter goes in before anything can report. The current directory must be the
    // fixture's before connecting, because the program's connection string names the file only as
    // Db.mdb.
    Module()
    {
        installMessagePresenter(&messages);
        QDir::setCurrent(fixture.dir.path());
        controls.ADOConnection1.setConnectionString(TSoftwareControls::ProgramConnectionString());
    }
    // Uninstalled here so a later test never reports into this destroyed object.
    ~Module() { installMessagePresenter(nullptr); }

    // Members are constructed in declaration order: the fixture file and the store exist before
    // controls is built with a pointer to store.
    test::TestDatabase fixture;
    QTemporaryDir storeDir;
    UserStore store{storeDir.filePath("registry.json")};
    TSoftwareControls controls{&store};
    RecordedMessages messages;
};

} // namespace

class TestSoftwareControls : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a statement run on the connection before reading, and the address then
    // expected.
    void law_site_address_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("address");
        QTest::newRow("from Config") << "UPDATE Config SET LawSite='https://laws.test/fa/'"
                                     << "https://laws.test/fa/";
        // An empty LawSite falls back to the built-in address, as does a Config table without the
        // column.
        QTest::newRow("empty value") << "UPDATE Config SET LawSite=''"
                                     << TSoftwareControls::kBuiltInLawSite;
        // A database written before the column existed.
        QTest::newRow("no such column")
            << "DROP TABLE Config; CREATE TABLE Config (Id INTEGER PRIMARY KEY, AppVersion TEXT);"
               "INSERT INTO Config VALUES (1, '1387.1')"
            << TSoftwareControls::kBuiltInLawSite;
    }
    // Besides the address, a missing column must be handled quietly, with nothing reported to the
    // user.
    void law_site_address()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, address);
        Module m;
        m.controls.ADOConnection1.executeNative(prepare);
        QCOMPARE(m.controls.LawSiteAddress(), address);
        QVERIFY(m.messages.errors.isEmpty());
    }

    // Needs no Module: it only parses the static string. The password belongs under the Jet key,
    // and the plain Password entry stays empty.
    void connection_string_names_the_file_and_password()
    {
        const ConnectionString cs(TSoftwareControls::ProgramConnectionString());
        QCOMPARE(cs.value("Data Source"), QString("Db.mdb"));
        QCOMPARE(cs.value("Jet OLEDB:Database Password"), TSoftwareControls::DatabasePassword());
        QCOMPARE(cs.value("Password"), QString());
        QCOMPARE(cs.value("Mode"), QString("Share Deny None"));
        QVERIFY(TSoftwareControls::ProgramConnectionString().endsWith("Jet OLEDB:SFP=False"));
    }

    // TempQuery keeps the text of the last statement run, so each helper's concatenation is
    // checked character for character, including the two spaces after "Delete from".
    void statements_are_joined_exactly()
    {
        Module m;
        TSoftwareControls& c = m.controls;
        c.DeleteRows("Basket", "Id=7");
        QCOMPARE(c.TempQuery.sql(), QString("Delete from  Basket where Id=7"));
        c.InsertRow("SearchHistory", "SearchTerm", "'x'");
        QCOMPARE(c.TempQuery.sql(), QString("insert into SearchHistory (SearchTerm) values ('x')"));
        c.UpdateRows("FontSettings", "FontSize=12", "Id=1");
        QCOMPARE(c.TempQuery.sql(), QString("update FontSettings set FontSize=12 where Id=1"));
        // The row inserted by InsertRow above is counted, so CountRows sees 1; another term gives
        // 0.
        QCOMPARE(c.CountRows("SearchHistory", "SearchTerm='x'"), 1);
        QCOMPARE(c.TempQuery.sql(),
                 QString("Select count(id) as cnt from SearchHistory where SearchTerm='x'"));
        QCOMPARE(c.CountRows("SearchHistory", "SearchTerm='y'"), 0);
        // Rule 10 exists in the fixture; an unknown id such as 999 gives empty bytes rather than
        // an error.
        QCOMPARE(c.ReadRuleColumn("10", "Title"), sb("قانون نفت"));
        QCOMPARE(c.TempQuery.sql(), QString("select top 1 Title from Rules where Id=10"));
        QCOMPARE(c.ReadRuleColumn("999", "Title"), QByteArray());
        // Group 2 holds rules 10 (1358/01/02) and 11 (1386/03/12); sorting descending and taking
        // the top row yields 1386/03/12.
        QCOMPARE(c.LatestApprovalDate("(  RuleGroup=2) and approvaldate>'1285/06/17'"),
                 QByteArray("1386/03/12"));
        QCOMPARE(c.TempQuery.sql(),
                 QString("Select top 1 ApprovalDate from Rules where (  RuleGroup=2) and "
                         "approvaldate>'1285/06/17' order by approvaldate desc"));
        // Group 1 holds only rule 13, dated 1285/06/17, which the strict > excludes, so the result
        // is empty.
        QCOMPARE(c.EarliestApprovalDate("(  RuleGroup=1) and approvaldate>'1285/06/17'"),
                 QByteArray());
    }

    // Every expected value is raw bytes: a yes/no column reads as True, a number as its digits,
    // and both a missing row and a NULL Body as empty.
    void read_value_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("column");
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("no row") << QByteArray("Rules") << QByteArray("Title") << QByteArray("Id=0")
                                << QByteArray();
        QTest::newRow("yes/no") << QByteArray("Rules") << QByteArray("Mansokh")
                                << QByteArray("Id=11") << QByteArray("True");
        QTest::newRow("number") << QByteArray("FontSettings") << QByteArray("FontSize")
                                << QByteArray("id=1") << QByteArray("14");
        QTest::newRow("missing value")
            << QByteArray("Rules") << QByteArray("Body") << QByteArray("Id=12") << QByteArray();
        QTest::newRow("first of several") << QByteArray("Config") << QByteArray("AppVersion")
                                          << QByteArray("Id>0") << QByteArray("1387.1");
    }
    // A fresh Module per row, so each read sees only the fixture's rows.
    void read_value()
    {
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, column);
        QFETCH(QByteArray, condition);
        QFETCH(QByteArray, value);
        Module m;
        QCOMPARE(m.controls.ReadValue(table, column, condition), value);
    }

    // Database failures propagate as DbError rather than being reported. The unterminated quote in
    // 'x makes the insert fail, and the count afterwards shows that no row was added.
    void failures_reach_the_caller()
    {
        Module m;
        QVERIFY_THROWS_EXCEPTION(DbError, m.controls.ReadValue("NoTable", "x", "1=1"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 m.controls.InsertRow("SearchHistory", "SearchTerm", "'x"));
        QCOMPARE(m.controls.CountRows("SearchHistory", "1=1"), 0); // nothing half-written
    }

    // The notes cover quotes of both kinds, CRLF, characters the one-byte code page cannot hold,
    // empty text and a 20000-character note.
    void basket_notes_are_stored_intact_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("plain") << "abc";
        QTest::newRow("one double quote") << "a \"quoted word";
        QTest::newRow("both quotes") << "it's \"\" and '";
        QTest::newRow("line breaks") << "line one\r\nline two";
        QTest::newRow("outside the code page") << QString::fromUtf8("ی Ж 😀");
        QTest::newRow("empty") << "";
        QTest::newRow("very long") << QString(20000, QChar(u'ک'));
    }
    // The note is read back as a QString straight from the connection, so any loss in quoting or
    // encoding on the way in shows up as a mismatch.
    void basket_notes_are_stored_intact()
    {
        QFETCH(QString, note);
        Module m;
        m.controls.InsertBasketRow("10", note);
        Query q(m.controls.ADOConnection1);
        q.setSql("select RuleId, Description from Basket");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.field(0).asInteger(), 10);
        QCOMPARE(q.field(1).asString(), note);
    }

    // LoadRuleGroupTitles appends: two calls over three groups give 6 items. FillComboBox instead
    // replaces what the list held, so "stale" is gone. Its condition string may carry an order by
    // clause.
    void lists_are_filled()
    {
        Module m;
        StringItems groups;
        m.controls.LoadRuleGroupTitles(groups, "GroupTitle");
        m.controls.LoadRuleGroupTitles(groups, "GroupTitle"); // not emptied first
        QCOMPARE(groups.items.size(), 6);
        QCOMPARE(groups.items.at(1), QString("قوانين مجلس"));
        QCOMPARE(groups.items.at(3), QString("قانون اساسي"));
        StringItems years;
        years.addItem("stale");
        m.controls.FillComboBox(years, "AmarWithOwners", "distinct Sal",
                                "Tedad>0 order by sal desc");
        QCOMPARE(years.items, QStringList({"1386", "1370", "1358", "1285"}));
    }

    // Parts are counted from 1 at the slashes. Index 0 and any index past the third give empty
    // bytes, and a truncated date gives whatever text the part has.
    void date_parts_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<int>("which");
        QTest::addColumn<QByteArray>("part");
        QTest::newRow("year") << QByteArray("1285/06/17") << 1 << QByteArray("1285");
        QTest::newRow("month") << QByteArray("1285/06/17") << 2 << QByteArray("06");
        QTest::newRow("day") << QByteArray("1285/06/17") << 3 << QByteArray("17");
        QTest::newRow("none") << QByteArray("1285/06/17") << 0 << QByteArray();
        QTest::newRow("beyond") << QByteArray("1285/06/17") << 4 << QByteArray();
        QTest::newRow("short date") << QByteArray("1285/0") << 2 << QByteArray("0");
        QTest::newRow("empty date") << QByteArray() << 3 << QByteArray();
    }
    void date_parts()
    {
        QFETCH(QByteArray, date);
        QFETCH(int, which);
        QFETCH(QByteArray, part);
        QCOMPARE(TSoftwareControls::PersianDatePart(date, which), part);
    }

    // The apostrophe in the header checks that the value survives SQL quoting on its way into
    // FontSettings row 1.
    void header_and_footer_travel_through_the_database()
    {
        Module m;
        auto key = m.store.openKey(PrintPageSetup::keyPath, true);
        key->writeString("header", "it's &w");
        key->writeString("footer", "&p / &P");
        m.controls.DataModuleCreate();
        QVERIFY(m.messages.errors.isEmpty());
        QCOMPARE(m.controls.ReadValue("FontSettings", "Header", "Id=1"), QByteArray("it's &w"));
        // A print in between leaves the program's values; exit puts the user's back.
        m.controls.PreparePrintPageSetup("title");
        // The saved setup is altered after the print; the assertions show that exit still writes
        // back the user's original values.
        m.controls.pageSetup().SavedPageSetup.header = "something else";
        m.controls.DataModuleDestroy();
        QCOMPARE(key->readString("header").value_or(""), QString("it's &w"));
        QCOMPARE(key->readString("footer").value_or(""), QString("&p / &P"));
    }

    // With no font row, start and exit must both stay silent, and exit must not create the
    // page-setup key.
    void missing_font_row_is_not_an_error_at_start()
    {
        Module m;
        m.controls.ADOConnection1.execute("delete from FontSettings");
        m.controls.DataModuleCreate();
        QVERIFY(m.messages.errors.isEmpty());
        m.controls.DataModuleDestroy();
        auto key = m.store.openKey(PrintPageSetup::keyPath, false);
        QVERIFY(!key); // the key never existed: nothing is written
    }

    // With no font row, the header written after the restore is overwritten at exit with the value
    // the user had at start.
    void missing_font_row_keeps_the_users_header_and_footer()
    {
        Module m;
        auto key = m.store.openKey(PrintPageSetup::keyPath, true);
        key->writeString("header", "it's &w");
        key->writeString("footer", "&p / &P");
        m.controls.ADOConnection1.execute("delete from FontSettings");
        m.controls.DataModuleCreate();
        m.controls.PreparePrintPageSetup("title");
        m.controls.RestorePrintPageSetup();
        key->writeString("header", "changed meanwhile");
        m.controls.DataModuleDestroy();
        QVERIFY(m.messages.errors.isEmpty());
        QCOMPARE(key->readString("header").value_or(""), QString("it's &w"));
        QCOMPARE(key->readString("footer").value_or(""), QString("&p / &P"));
    }

    // A missing file yields one reported error at start rather than an exception; exit adds
    // exactly one more message.
    void missing_database_is_reported_not_thrown()
    {
        Module m;
        QFile::remove(m.fixture.path);
        m.controls.DataModuleCreate();
        QCOMPARE(m.messages.errors.size(), 1);
        QVERIFY2(m.messages.errors.first().contains("Could not find file"),
                 qPrintable(m.messages.errors.first()));
        m.controls.DataModuleDestroy();
        QCOMPARE(m.messages.errors.size(), 2);
    }
};

// No application object is created; the tests need only QtTest and the database.
QTEST_APPLESS_MAIN(TestSoftwareControls)
#include "tst_softwarecontrols.moc"
