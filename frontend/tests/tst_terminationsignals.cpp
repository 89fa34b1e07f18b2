#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace dorvina;

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    // The signal is read while start-up still processes events, before the application's loop
    // runs: a plain quit there did nothing, and the program ran on after the request.
    void a_request_during_start_up_ends_the_loop_that_follows()
    {
        quitOnTerminationSignals();
        ::raise(SIGTERM);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        bool ranOn = false;
        QTimer::singleShot(5000, qApp, [&ranOn] {
            ranOn = true;
            QCoreApplication::exit(1);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!ranOn);
    }
};

QTEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
