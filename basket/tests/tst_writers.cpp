// Several programs write the same rules database: notes saved from the basket window and terms
// recorded in the search history. These tests run writers as child processes (this program
// started again with DORVINA_WRITER set) so that each has its own connection and can be killed.

#include "BasketNotes.h"
#include "Database.h"
#include "Schema.h"
#include "SoftwareControls.h"
#include "UserStore.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace dorvina;

namespace {

QString programPath;

// The writer: saves a first note for rules first, first + 1, ... (count of them, or without
// end for 0) and, with "history", records a search term after each note. Prints each rule's
// number once its save has returned. Exit status 1 with the message on any failure.
int writerMain(const QStringList& args)
{
    const QString db = args.value(0), store = args.value(1), tag = args.value(4);
    const qint64 first = args.value(2).toLongLong();
    const qint64 count = args.value(3).toLongLong();
    const bool history = args.value(5) == QLatin1String("history");
    try {
        UserStore userStore(store);
        TSoftwareControls data(&userStore);
        data.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
        for (qint64 rule = first; count == 0 || rule < first + count; ++rule) {
            saveBasketNote(data, rule, false, tag + QString::number(rule));
            if (history)
                data.InsertRow("SearchHistory", "SearchTerm",
                               quoted((tag + QString::number(rule)).toUtf8()));
            std::printf("%lld\n", static_cast<long long>(rule));
            std::fflush(stdout);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}

QSet<QString> column(Connection& db, const QString& sql)
{
    Query q(db);
    q.setSql(sql);
    q.open();
    QSet<QString> values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

} // namespace

class TestWriters : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path;

    QProcess* startWriter(qint64 first, qint64 count, const QString& tag, bool history)
    {
        auto* p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DORVINA_WRITER"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(programPath, {path, dir.filePath(tag + QStringLiteral("store.json")),
                               QString::number(first), QString::number(count), tag,
                               history ? QStringLiteral("history") : QString()});
        return p;
    }

private slots:
    void init()
    {
        QVERIFY(dir.isValid());
        path = dir.filePath(QStringLiteral("Db-%1.mdb").arg(QTest::currentTestFunction()));
        Connection::createFile(path, TSoftwareControls::DatabasePassword());
        Connection db;
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        createSchema(db);
    }

    // Two programs save first notes for the same rules and history terms of their own at once:
    // every rule ends with one row holding one of the two notes, every term is kept, and
    // neither program ever sees the file locked.
    void two_writers_lose_nothing()
    {
        const int kRules = 150;
        QProcess* a = startWriter(1, kRules, QStringLiteral("a"), true);
        QProcess* b = startWriter(1, kRules, QStringLiteral("b"), true);
        for (QProcess* p : {a, b}) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        Connection db;
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        QCOMPARE(column(db, "select count(*) from Basket"), QSet<QString>{QString::number(kRules)});
        QCOMPARE(column(db, "select count(*) from (select distinct RuleId from Basket)"),
                 QSet<QString>{QString::number(kRules)});
        Query rows(db);
        rows.setSql(QStringLiteral("select RuleId, Description from Basket"));
        rows.open();
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString rule = rows.field(0).asString(), note = rows.field(1).asString();
            QVERIFY2(note == u'a' + rule || note == u'b' + rule, qPrintable(note));
        }
        QCOMPARE(column(db, "select count(*) from SearchHistory"),
                 QSet<QString>{QString::number(2 * kRules)});
        qInfo("%d notes saved for %d rules, %d rows found; %d history terms written and found",
              2 * kRules, kRules, kRules, 2 * kRules);
    }

    // A program killed while saving leaves a sound file holding every save that had returned.
    void killed_writer_loses_no_saved_note()
    {
        const int trials = qEnvironmentVariableIntValue("DORVINA_KILL_TRIALS") > 0
                               ? qEnvironmentVariableIntValue("DORVINA_KILL_TRIALS")
                               : 30;
        QRandomGenerator random(20261212);
        qint64 next = 1;
        QSet<QString> confirmed;
        for (int trial = 0; trial < trials; ++trial) {
            QProcess* p = startWriter(next, 0, QStringLiteral("n"), false);
            QVERIFY(p->waitForStarted());
            // Kill it after its first save, at a random moment within the next few saves.
            QVERIFY(p->waitForReadyRead(30000));
            QTest::qWait(int(random.bounded(1, 60)));
            ::kill(pid_t(p->processId()), SIGKILL);
            QVERIFY(p->waitForFinished(30000));
            // Whole lines only: the kill may cut the last one short.
            QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
            lines.removeLast();
            for (const QByteArray& line : lines) {
                confirmed << QStringLiteral("n") + QString::fromLatin1(line);
                next = line.toLongLong() + 1;
            }
            delete p;
        }
        Connection db;
        db.setConnectionString(TSoftwareControls::ConnectionStringFor(path));
        QCOMPARE(column(db, "pragma integrity_check"), QSet<QString>{"ok"});
        const QSet<QString> stored = column(db, "select Description from Basket");
        QVERIFY(stored.contains(confirmed));
        qInfo("%d kills, %lld saves confirmed, %lld rows present", trials,
              qint64(confirmed.size()), qint64(stored.size()));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("DORVINA_WRITER")) {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return writerMain(args);
    }
    programPath = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    TestWriters test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_writers.moc"
