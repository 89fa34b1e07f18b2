/*
 * Table-driven checks of fitInside against one 800 by 500 bounds. Each wanted rectangle must come
 * out as the listed rectangle and lie wholly inside the bounds.
 */
#include "WindowPlacement.h"

#include <QTest>

using namespace dorvina;

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void fit_inside_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("fitted");
        // Bounds throughout: 0,0 800 x 500.
        QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
        // x is clamped to 800 - 300 = 500.
        QTest::newRow("past the right edge moves left")
            << QRect(600, 0, 300, 200) << QRect(500, 0, 300, 200);
        // Width 733 fits within 800, so only x changes, from -150 to the left edge 0.
        QTest::newRow("negative left, as a right-anchored place on a narrow area")
            << QRect(-150, 1, 733, 300) << QRect(0, 1, 733, 300);
        // Height 676 is cut to 500, and y is then clamped to 500 - 500 = 0.
        QTest::newRow("taller than the area shrinks and goes to the top")
            << QRect(100, 40, 623, 676) << QRect(100, 0, 623, 500);
        QTest::newRow("larger both ways fills the area")
            << QRect(-5, -5, 2000, 1000) << QRect(0, 0, 800, 500);
        // y is clamped to 500 - 100 = 400.
        QTest::newRow("below the bottom moves up") << QRect(0, 480, 100, 100)
                                                   << QRect(0, 400, 100, 100);
    }
    void fit_inside()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, fitted);
        const QRect bounds(0, 0, 800, 500);
        QCOMPARE(fitInside(wanted, bounds), fitted);
        // Checked on its own as well, so a wrong table row cannot hide a result outside the
        // bounds.
        QVERIFY(bounds.contains(fitInside(wanted, bounds)));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
