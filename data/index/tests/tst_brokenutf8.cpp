#include "JetLike.h"
#include "TextIndex.h"

#include <QTest>

#include <string>
#include <vector>

using namespace dorvina;

// LIKE and the word index read text through one UTF-8 decoder: on broken bytes both must see
// the same characters, or an indexed search would find other rules than the scan.
class TestBrokenUtf8 : public QObject
{
    Q_OBJECT

private slots:
    void like_and_index_see_the_same_characters_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("characters");
        QTest::addColumn<QList<QByteArray>>("words");
        using Words = QList<QByteArray>;
        // A lead byte takes the bytes after it whatever they are, a space included, so the
        // words around it stay one word.
        QTest::newRow("lead byte before a space")
            << QByteArray("ab\xD8 cd") << 5 << Words{QByteArray("ab\xD8 cd")};
        QTest::newRow("lead byte before letters")
            << QByteArray("\xF0" "abc d") << 3 << Words{QByteArray("\xF0" "abc"), "d"};
        QTest::newRow("stray continuation byte")
            << QByteArray("a\x80 b") << 4 << Words{QByteArray("a\x80"), "b"};
        QTest::newRow("cut off at the end")
            << QByteArray("ab \xE2\x80") << 4 << Words{"ab", QByteArray("\xE2\x80")};
        QTest::newRow("well-formed")
            << QByteArray("\xD9\x85\xD8\xA7 x") << 4
            << Words{QByteArray("\xD9\x85\xD8\xA7"), "x"};
    }

    void like_and_index_see_the_same_characters()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, characters);
        QFETCH(QList<QByteArray>, words);
        const std::string_view bytes(text.constData(), size_t(text.size()));

        // LIKE: "_" is one character, so exactly `characters` of them match the text.
        const auto underscores = [&](int n) {
            return jet::LikePattern(std::string(size_t(n), '_')).matches(bytes);
        };
        QVERIFY(underscores(characters));
        QVERIFY(!underscores(characters - 1));
        QVERIFY(!underscores(characters + 1));

        // The index: its words are cut at the same characters (a separator swallowed by a lead
        // byte does not cut).
        std::vector<std::string_view> found;
        textindex::words(bytes, found);
        QList<QByteArray> got;
        for (std::string_view w : found)
            got << QByteArray(w.data(), qsizetype(w.size()));
        QCOMPARE(got, words);
    }
};

QTEST_GUILESS_MAIN(TestBrokenUtf8)
#include "tst_brokenutf8.moc"
