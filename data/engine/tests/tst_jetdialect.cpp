/*
 * Checks jet::translate, which rewrites a Jet-style statement into the SQLite form the engine
 * runs, and checks that malformed or too deeply nested statements are refused with DbError.
 * translates compares the output text exactly, so the blanks left where TOP and its number were
 * removed are part of each expected string. refuses only checks that the message contains a key
 * phrase.
 */
#include "DbError.h"
#include "JetDialect.h"

#include <QTest>

using dorvina::DbError;
using dorvina::jet::translate;

class TestJetDialect : public QObject
{
    Q_OBJECT
private slots:
    void translates_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("sqlite");
        // TOP and its number are blanked in place, and LIMIT n is appended at the very end, after
        // the ORDER BY.
        QTest::newRow("top moves to the end")
            << "Select top 1 ApprovalDate from Rules where (  RuleGroup=2) order by approvaldate"
            << "Select   ApprovalDate from Rules where (  RuleGroup=2) order by approvaldate LIMIT "
               "1";
        QTest::newRow("top after distinct") << "select distinct top 2 a from t"
                                            << "select distinct   a from t LIMIT 2";
        // A TOP inside parentheses gets its LIMIT just before the closing parenthesis, after the
        // sub-select's own ORDER BY.
        QTest::newRow("top in a sub-statement")
            << "select * from t where id in (select top 1 id from u order by d)"
            << "select * from t where id in (select   id from u order by d LIMIT 1)";
        // Double-quoted text becomes single-quoted: a lone single quote inside is doubled, and a
        // doubled double quote becomes one.
        QTest::newRow("double-quoted text becomes single-quoted") << "values (12,\"a'b\"\"c\")"
                                                                  << "values (12,'a''b\"c')";
        QTest::newRow("single-quoted text kept") << "title like '%[كک]ش[وؤئ]ر% [!a-z]'"
                                                 << "title like '%[كک]ش[وؤئ]ر% [!a-z]'";
        // Only bare true and false become 1 and 0; a quoted 'true' and a name after a dot stay as
        // they are.
        QTest::newRow("true and false, not inside texts or names")
            << "Mansokh=true or IsBold=FALSE or x='true' or t.true=1"
            << "Mansokh=1 or IsBold=0 or x='true' or t.true=1";
        QTest::newRow("closing semicolon") << "select * from Basket;  "
                                           << "select * from Basket";
        QTest::newRow("bracketed name kept") << "select [word] from dbo_terminology"
                                             << "select [word] from dbo_terminology";
        // On RuleNamesWithYear, rules.title becomes the source's own title column; where Rules is
        // read directly, as in the next row, the name stays.
        QTest::newRow("rules.title on the yearly source")
            << "SELECT Sal FROM RuleNamesWithYear WHERE  (((rules.title) Like '%x%')) and "
               "rulegroup=2"
            << "SELECT Sal FROM RuleNamesWithYear WHERE  (((RuleNamesWithYear.title) Like '%x%')) "
               "and rulegroup=2";
        QTest::newRow("rules.id stays where Rules is read")
            << "select * from RuleGroups INNER JOIN Rules ON 1=1 where rules.id<>5"
            << "select * from RuleGroups INNER JOIN Rules ON 1=1 where rules.id<>5";
        // -- is split into "- -", so the second minus reads as a negation and not as the start of
        // a comment.
        QTest::newRow("minus signs never open a comment") << "select 1--1"
                                                          << "select 1- -1";
        // A member with TOP is wrapped in SELECT * FROM (...), so its LIMIT applies to that member
        // alone and not to the whole union.
        QTest::newRow("top in a union member")
            << "select top 1 a from t union select b from u"
            << "SELECT * FROM (select   a from t  LIMIT 1) union select b from u";
        QTest::newRow("top after union: a blank before the member")
            << "select 1 union select top 1 2"
            << "select 1 union SELECT * FROM ( select   2 LIMIT 1)";
        // The trailing ORDER BY stays outside the wrapper and sorts the whole union.
        QTest::newRow("top in the last member: the order by sorts the whole union")
            << "select a from t union select top 2 b from u where (c=1) order by a desc"
            << "select a from t union SELECT * FROM ( select   b from u where (c=1)  LIMIT 2) "
               "order by a desc";
        // The sub-select inside the ORDER BY gets its own LIMIT in place, while the member's LIMIT
        // closes the wrapper before the ORDER BY.
        QTest::newRow("top in the last member: a sub-select in the order by")
            << "select a from t union select top 1 b from u order by (select top 1 c from v)"
            << "select a from t union SELECT * FROM ( select   b from u  LIMIT 1) order by "
               "(select   c from v LIMIT 1)";
        // An ORDER BY inside parentheses belongs to its sub-select, so the wrapper closes only
        // after that parenthesis.
        QTest::newRow("top in the last member: an order by in parentheses stays in them")
            << "select a from t union select top 1 b from (select b from u order by b)"
            << "select a from t union SELECT * FROM ( select   b from (select b from u order by "
               "b) LIMIT 1)";
        QTest::newRow("top after union all")
            << "select a from t union all select top 1 b from u"
            << "select a from t union all SELECT * FROM ( select   b from u LIMIT 1)";
    }
    void translates()
    {
        QFETCH(QString, jet);
        QFETCH(QString, sqlite);
        QCOMPARE(translate(jet), sqlite);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("jet");
        QTest::addColumn<QString>("message");
        QTest::newRow("unclosed quote") << "select * from t where a='x"
                                        << "Syntax error in string";
        QTest::newRow("unclosed double quote") << "insert into t values (\"x)"
                                               << "Syntax error";
        QTest::newRow("unclosed bracket") << "select [word from t"
                                          << "Invalid bracketing";
        QTest::newRow("text after the semicolon") << "delete from t; drop table t"
                                                  << "Characters found after end";
        // TOP must be followed by a number; here a name follows it.
        QTest::newRow("top without a number") << "select top x from t"
                                              << "TOP";
        // 201 nested sub-selects pass the limit of 200 levels. 14000 bare parentheses trip the
        // same limit, so depth counts parentheses and not only sub-selects.
        QTest::newRow("sub-selects nested too deep")
            << "select " + QString("(select ").repeated(201) + "1" + QString(")").repeated(201)
            << "nested more than 200 deep";
        QTest::newRow("parentheses nested too deep")
            << "select " + QString("(").repeated(14000) + "1" + QString(")").repeated(14000)
            << "nested more than 200 deep";
    }

    // Nesting within the limit translates, and in time linear in the statement: 200 levels of
    // sub-selects would copy the statement 200 times over if each level copied the rest.
    void deep_but_allowed_nesting()
    {
        const QString deep =
            "select " + QString("(select top 1 ").repeated(200) + "1" + QString(")").repeated(200);
        const QString sqlite = translate(deep);
        // Each of the 200 levels closes with its own LIMIT 1), and no TOP remains anywhere.
        QCOMPARE(sqlite.count(QStringLiteral("LIMIT 1)")), 200);
        QVERIFY(!sqlite.contains(QStringLiteral("top")));
    }
    void refuses()
    {
        QFETCH(QString, jet);
        QFETCH(QString, message);
        try {
            // Returning without a throw fails the row; otherwise the message must contain the
            // row's phrase.
            translate(jet);
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }
};

QTEST_APPLESS_MAIN(TestJetDialect)
#include "tst_jetdialect.moc"
