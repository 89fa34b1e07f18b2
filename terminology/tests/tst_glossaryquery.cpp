/*
 * Tests the three statement builders with no database and no widgets: the all-terms text, the
 * seven narrowing lines for several typed byte strings, and the patterns lookupPattern makes from
 * selected words. Inputs are written as Unicode and turned into windows-1256 bytes, and patterns
 * are turned back for comparison.
 */
#include "Codec1256.h"
#include "GlossaryQuery.h"

#include <QTest>

using namespace dorvina;

namespace {

// Gives test text the single-byte form the builders take.
QByteArray bytes(const QString& text)
{
    return cp1256::fromUnicode(text);
}

} // namespace

class TestGlossaryQuery : public QObject
{
    Q_OBJECT
private slots:
    void allTerms();
    void narrowing_data();
    void narrowing();
    void pattern_data();
    void pattern();
};

void TestGlossaryQuery::allTerms()
{
    QCOMPARE(allTermsStatement(), QStringLiteral(" select * from dbo_terminology order by word"));
}

void TestGlossaryQuery::narrowing_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QString>("literal"); // t as it stands inside the quotes
    QTest::newRow("persian word") << bytes(QStringLiteral("ارث")) << QStringLiteral("ارث");
    // A single quote comes out doubled inside the literal. Blanks and the LIKE wildcards % and _
    // pass through unchanged, as the next rows show.
    QTest::newRow("quote doubled") << QByteArray("a'b") << QStringLiteral("a''b");
    QTest::newRow("blanks kept") << QByteArray(" x ") << QStringLiteral(" x ");
    QTest::newRow("wildcards kept") << QByteArray("%_") << QStringLiteral("%_");
}

void TestGlossaryQuery::narrowing()
{
    QFETCH(QByteArray, typed);
    QFETCH(QString, literal);
    // The expected lines have no blank between like or = and the opening quote, matching how
    // narrowingStatement joins its parts.
    const QString head = QStringLiteral(" select * from dbo_terminology where [word]");
    const QStringList expected{
        head + QStringLiteral(" like'%") + literal + QStringLiteral("%'"),
        QStringLiteral(" Union "),
        head + QStringLiteral(" like'%") + literal + QStringLiteral("'"),
        QStringLiteral(" Union "),
        head + QStringLiteral(" like'") + literal + QStringLiteral("%'"),
        QStringLiteral(" Union "),
        head + QStringLiteral(" ='") + literal + QStringLiteral("'"),
    };
    QCOMPARE(narrowingStatement(typed), expected);
}

void TestGlossaryQuery::pattern_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("pattern");
    // Either kaf in a selected word becomes a class holding both, so either spelling in the
    // glossary matches.
    const QString kafClass = QStringLiteral("[كک]");
    QTest::newRow("keheh") << QStringLiteral("کتاب") << kafClass + QStringLiteral("تاب");
    QTest::newRow("arabic kaf") << QStringLiteral("كتاب") << kafClass + QStringLiteral("تاب");
    QTest::newRow("blanks and controls at the ends")
        << QStringLiteral(" \t\r\nارث\u00a0 \x01") << QStringLiteral("ارث");
    // The trim removes only the outer blanks. The inner blank becomes a class of a blank and the
    // zero-width non-joiner U+200C.
    QTest::newRow("inner blank becomes its class")
        << QStringLiteral("  حسن نيت ") << QStringLiteral("حسن[ \u200c]ن[يي]ت");
    // Trimming leaves nothing, so the pattern is empty.
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << QString();
    QTest::newRow("other letters untouched") << QStringLiteral("جامعه") << QStringLiteral("جامعه");
}

void TestGlossaryQuery::pattern()
{
    QFETCH(QString, selected);
    QFETCH(QString, pattern);
    QCOMPARE(cp1256::toUnicode(lookupPattern(bytes(selected))), pattern);
}

// No application object is created, since nothing here builds widgets.
QTEST_APPLESS_MAIN(TestGlossaryQuery)
#include "tst_glossaryquery.moc"
