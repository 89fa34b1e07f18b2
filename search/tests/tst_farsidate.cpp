/*
 * Qt Test cases for TFarsiDate, a date picker of three combo boxes whose text() joins the selected
 * year, month and day with slashes. They check that a fresh picker lists the twelve months and
 * thirty-one days as two-digit entries but no years. They check that AddYears appends an inclusive
 * range without selecting anything, and that SelectDate blanks a part, or keeps its earlier
 * selection, when the value it is given is not listed. ResetLists must bring back the fresh state,
 * and years have to be added before SelectDate can pick one.
 */
#include "FarsiDate.h"

#include <QComboBox>
#include <QTest>

using namespace dorvina;

class TestFarsiDate : public QObject
{
    Q_OBJECT
private slots:
    void creation();
    void addYears_data();
    void addYears();
    void selectDate_data();
    void selectDate();
    void resetLists();
};

// With nothing selected in any box, text() is only the two separators; the widget's size is fixed
// at 137 by 21 pixels.
void TestFarsiDate::creation()
{
    TFarsiDate date;
    QCOMPARE(date.text(), QStringLiteral("//"));
    QCOMPARE(date.Year->count(), 0);
    QCOMPARE(date.Month->count(), 12);
    QCOMPARE(date.Day->count(), 31);
    QCOMPARE(date.Month->itemText(0), QStringLiteral("01"));
    QCOMPARE(date.Month->itemText(9), QStringLiteral("10"));
    QCOMPARE(date.Day->itemText(8), QStringLiteral("09"));
    QCOMPARE(date.Day->itemText(30), QStringLiteral("31"));
    for (QComboBox* list : {date.Year, date.Month, date.Day})
        QVERIFY(!list->isEditable());
    QCOMPARE(date.size(), QSize(137, 21));
}

void TestFarsiDate::addYears_data()
{
    QTest::addColumn<QList<int>>("ranges"); // pairs of first, last, added in order
    QTest::addColumn<QStringList>("expected");

    // 1300 to 1387 inclusive is 88 entries, the count the first row's name gives.
    QStringList full;
    for (int y = 1300; y <= 1387; ++y)
        full << QString::number(y);
    QTest::newRow("88 years") << QList<int>{1300, 1387} << full;
    // A first year greater than the last is an empty range, not an error: the list stays empty.
    QTest::newRow("reversed adds nothing") << QList<int>{1387, 1300} << QStringList{};
    QTest::newRow("one year") << QList<int>{1357, 1357} << QStringList{"1357"};
    // A second call appends after the first range rather than sorting or replacing, so 1300 lands
    // after 1387.
    QTest::newRow("twice appends")
        << QList<int>{1386, 1387, 1300, 1301} << QStringList{"1386", "1387", "1300", "1301"};
}

void TestFarsiDate::addYears()
{
    QFETCH(QList<int>, ranges);
    QFETCH(QStringList, expected);
    TFarsiDate date;
    // Ranges are read as consecutive pairs; the i + 1 bound would skip an odd trailing value.
    for (int i = 0; i + 1 < ranges.size(); i += 2)
        date.AddYears(ranges[i], ranges[i + 1]);
    QStringList years;
    for (int i = 0; i < date.Year->count(); ++i)
        years << date.Year->itemText(i);
    QCOMPARE(years, expected);
    // Adding entries never selects one.
    QCOMPARE(date.text(), QStringLiteral("//"));
}

void TestFarsiDate::selectDate_data()
{
    QTest::addColumn<int>("preselectedYear"); // selected first, 0 for none
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << 0 << 1387 << 5 << 9 << "1387/05/09";
    QTest::newRow("first year") << 0 << 1300 << 1 << 1 << "1300/01/01";
    // Day 31 is taken for month 12 too: the picker does not check a day against its month's
    // length.
    QTest::newRow("day 31 of month 12 as is") << 0 << 1387 << 12 << 31 << "1387/12/31";
    QTest::newRow("unknown year, none selected") << 0 << 1390 << 5 << 9 << "/05/09";
    // With 1380 selected first, the unlisted 1390 leaves the year box on 1380 while month and day
    // still change.
    QTest::newRow("unknown year keeps selection") << 1380 << 1390 << 5 << 9 << "1380/05/09";
    // A month outside 1 to 12 or a day outside 1 to 31 blanks only its own part; the other two are
    // still selected.
    QTest::newRow("month 13") << 0 << 1387 << 13 << 9 << "1387//09";
    QTest::newRow("month 0") << 0 << 1387 << 0 << 9 << "1387//09";
    QTest::newRow("day 32") << 0 << 1387 << 5 << 32 << "1387/05/";
    QTest::newRow("day 0") << 0 << 1387 << 5 << 0 << "1387/05/";
}

void TestFarsiDate::selectDate()
{
    QFETCH(int, preselectedYear);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, expected);
    TFarsiDate date;
    // Every row runs on the years 1300 to 1387, which is why 1390 counts as unlisted.
    date.AddYears(1300, 1387);
    if (preselectedYear)
        date.SelectDate(preselectedYear, 1, 1);
    date.SelectDate(year, month, day);
    QCOMPARE(date.text(), expected);
}

void TestFarsiDate::resetLists()
{
    TFarsiDate date;
    date.AddYears(1350, 1360);
    date.SelectDate(1355, 3, 4);
    QCOMPARE(date.text(), QStringLiteral("1355/03/04"));

    // Reset empties the year list and every selection but rebuilds the fixed month and day lists,
    // so a new range can be added and selected as before.
    date.ResetLists();
    QCOMPARE(date.text(), QStringLiteral("//"));
    QCOMPARE(date.Year->count(), 0);
    QCOMPARE(date.Month->count(), 12);
    QCOMPARE(date.Day->count(), 31);

    // The panel's order: reset, years, selection.
    date.AddYears(1370, 1371);
    date.SelectDate(1371, 11, 22);
    QCOMPARE(date.text(), QStringLiteral("1371/11/22"));
}

QTEST_MAIN(TestFarsiDate)
#include "tst_farsidate.moc"
