/*
 * Checks the cp1256 codec in both directions. Each of the 256 bytes must survive a decode and
 * re-encode, and characters without their own byte must be encoded by a fixed best fit, with "?"
 * for anything else.
 */
#include "Codec1256.h"

#include <QTest>

using namespace dorvina;

class TestCodec : public QObject
{
    Q_OBJECT
private slots:
    void every_byte_round_trips()
    {
        QByteArray all;
        // Every value from 0 to 255 in order, so a single byte that decodes to something which
        // encodes back differently fails the comparison.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(cp1256::fromUnicode(cp1256::toUnicode(all)), all);
    }

    void best_fit_data()
    {
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Persian yeh as Arabic yeh")
            << QString::fromUtf16(u"\u06CC") << QByteArray("\xED");
        QTest::newRow("Persian digits")
            << QString::fromUtf16(u"\u06F1\u06F3\u06F8\u06F7") << QByteArray("1387");
        QTest::newRow("Arabic-Indic digits")
            << QString::fromUtf16(u"\u0660\u0669") << QByteArray("09");
        QTest::newRow("keheh and gaf")
            << QString::fromUtf16(u"\u06A9\u06AF") << QByteArray("\x98\x90");
        QTest::newRow("ZWNJ") << QString::fromUtf16(u"\u200C") << QByteArray("\x9D");
        QTest::newRow("outside the code page")
            << QString::fromUtf16(u"\u0416x") << QByteArray("?x");
        // A character beyond the BMP takes two UTF-16 units, yet it must become one "?", not two.
        QTest::newRow("astral character is one ?")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("?");
        QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) << QByteArray("?");
    }
    void best_fit()
    {
        QFETCH(QString, unicode);
        QFETCH(QByteArray, bytes);
        QCOMPARE(cp1256::fromUnicode(unicode), bytes);
    }
};

QTEST_APPLESS_MAIN(TestCodec)
#include "tst_codec.moc"
