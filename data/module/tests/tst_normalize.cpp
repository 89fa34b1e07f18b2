/*
 * Checks the three pattern routines in normalize against one shared table, then MarkerReplace on
 * its own edge cases, then FoldKeheh on a megabyte of input. Every table entry passes through
 * apply, which encodes the Unicode text to windows-1256, runs the routine on those bytes and
 * decodes the result. The expected columns can therefore be written in readable Unicode while the
 * routines see only code-page bytes. No test case shares state with another.
 */
#include "Codec1256.h"
#include "Normalize.h"

#include <QTest>

using namespace dorvina;

namespace {

// The routines see windows-1256 text; the tables are written in Unicode.
QString apply(QByteArray (*routine)(const QByteArray&), const QString& text)
{
    // fromUnicode can change a character the code page cannot hold before the routine ever sees
    // it, so each expected value must describe the text as it is after that conversion.
    return cp1256::toUnicode(routine(cp1256::fromUnicode(text)));
}

} // namespace

class TestNormalize : public QObject
{
    Q_OBJECT
private slots:
    // Each row holds one input and the expected output of all three routines. Fold only swaps
    // letters. Basic turns letter variants and word gaps into bracket classes. Similar widens more
    // letters into classes, for example "نفت" stays the same in all three columns.
    void patterns_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("fold");
        QTest::addColumn<QString>("basic");
        QTest::addColumn<QString>("similar");
        QTest::newRow("keheh") << "کشور"
                               << "كشور"
                               << "[كک]شور"
                               << "[كک]ش[وؤئ]ر";
        QTest::newRow("kaf, yeh and space") << "بانک ملي"
                                            << "بانك ملي"
                                            << "بان[كک][ ‌]مل[يي]"
                                            << "ب[ائءأ]ن[كک][ ‌]مل[ؤئءي]";
        QTest::newRow("hamza") << "مسئول"
                               << "مسئول"
                               << "مسئول"
                               << "مس[واؤئءيأ][وؤئ]ل";
        QTest::newRow("heh") << "جامعه"
                             << "جامعه"
                             << "جامعه"
                             << "ج[ائءأ]مع[هة]";
        QTest::newRow("waw") << "قانون"
                             << "قانون"
                             << "قانون"
                             << "ق[ائءأ]ن[وؤئ]ن";
        QTest::newRow("untouched") << "نفت"
                                   << "نفت"
                                   << "نفت"
                                   << "نفت";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
        QTest::newRow("Latin and digits") << "Oil 1387"
                                          << "Oil 1387"
                                          << "Oil[ ‌]1387"
                                          << "Oil[ ‌]1387";
        // Text equal to the marker is not kept as typed: fold turns it into a letter and similar
        // turns it into the space class.
        QTest::newRow("marker in the text") << "a~2332~b"
                                            << "aكb"
                                            << "a[كک]b"
                                            << "a[ ‌]b";
        // The placeholder text comes through fold unchanged but becomes the kaf class in both
        // pattern routines.
        QTest::newRow("placeholder in the text") << "~~~~KAF~~~~"
                                                 << "~~~~KAF~~~~"
                                                 << "[كک]"
                                                 << "[كک]";
        // The Persian yeh reaches the routines as the Arabic yeh (the code page's best fit).
        QTest::newRow("Persian yeh") << "ملی"
                                     << "ملي"
                                     << "مل[يي]"
                                     << "مل[ؤئءي]";
        // The LIKE wildcard characters pass through unescaped, so they keep their wildcard meaning
        // in the built pattern.
        QTest::newRow("wildcards pass") << "%_["
                                        << "%_["
                                        << "%_["
                                        << "%_[";
    }
    // All three routines run on the same input, each through apply, so a failure names the routine
    // whose column differs.
    void patterns()
    {
        QFETCH(QString, input);
        QFETCH(QString, fold);
        QFETCH(QString, basic);
        QFETCH(QString, similar);
        QCOMPARE(apply(normalize::FoldKeheh, input), fold);
        QCOMPARE(apply(normalize::BasicLikePattern, input), basic);
        QCOMPARE(apply(normalize::SimilarLikePattern, input), similar);
    }

    // A zero-width non-joiner between two words and a plain space must yield identical basic and
    // similar patterns.
    void word_joints_are_one()
    {
        const QString zwnj = QString::fromUtf8("آيين\u200Cنامه");
        const QString space = QString::fromUtf8("آيين نامه");
        QCOMPARE(apply(normalize::BasicLikePattern, zwnj),
                 apply(normalize::BasicLikePattern, space));
        QCOMPARE(apply(normalize::SimilarLikePattern, zwnj),
                 apply(normalize::SimilarLikePattern, space));
    }

    // Edge cases of MarkerReplace, given as raw bytes so that no code-page conversion comes in
    // between.
    void marker_replace_data()
    {
        QTest::addColumn<QByteArray>("s");
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("replace");
        QTest::addColumn<QByteArray>("result");
        // "aXa" becomes "aaXaa": each original occurrence is replaced once, and the inserted text
        // is not searched again.
        QTest::newRow("replace holds find")
            << QByteArray("aXa") << QByteArray("a") << QByteArray("aa") << QByteArray("aaXaa");
        // An empty find returns the input unchanged.
        QTest::newRow("empty find")
            << QByteArray("abc") << QByteArray() << QByteArray("x") << QByteArray("abc");
        // Replacing at the first occurrence again and again also finds the occurrences that
        // an inserted marker completes, and the markers then overlap.
        QTest::newRow("occurrence completed by the marker")
            << QByteArray("~~~~KAF~~~~~~~KAF~~~~") << QByteArray("~~~~KAF~~~~") << QByteArray("K")
            << QByteArray("K2332~");
        // A find made of marker characters would never end; each occurrence goes once.
        QTest::newRow("find inside the marker")
            << QByteArray("a2b") << QByteArray("2") << QByteArray("c") << QByteArray("acb");
        // A replacement holding the marker text keeps it as is in the output.
        QTest::newRow("replace holding the marker")
            << QByteArray("ab") << QByteArray("b") << QByteArray("~2332~") << QByteArray("a~2332~");
    }
    void marker_replace()
    {
        QFETCH(QByteArray, s);
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, replace);
        QFETCH(QByteArray, result);
        QCOMPARE(normalize::MarkerReplace(s, find, replace), result);
    }

    // The output must keep the input's length of 1 << 20 bytes, with every byte mapped to the one
    // folded value.
    void long_text_is_linear_enough()
    {
        // A megabyte of kehehs: repeated searching from the start would take hours.
        const QByteArray s(1 << 20, char(0x98));
        const QByteArray folded = normalize::FoldKeheh(s);
        QCOMPARE(folded, QByteArray(1 << 20, char(0xDF)));
    }
};

// No application object is created; none of these routines needs one.
QTEST_APPLESS_MAIN(TestNormalize)
#include "tst_normalize.moc"
