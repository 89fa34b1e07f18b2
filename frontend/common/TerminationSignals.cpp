#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace dorvina {
namespace {

int signalPipe[2] = {-1, -1};

// A quit asked for while start-up still paints (processing events before the application's
// loop runs) does nothing, and the program would then run on: it is asked again until the
// application's loop has ended.
void quitOnceTheLoopRuns()
{
    auto* again = new QTimer(QCoreApplication::instance());
    again->setInterval(20);
    QObject::connect(again, &QTimer::timeout, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, again,
                     [again] {
                         again->stop();
                         again->deleteLater();
                     });
    again->start();
    QCoreApplication::quit();
}

// Only a write is safe in a signal handler; the event loop reads the other end.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void quitOnTerminationSignals()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        quitOnceTheLoopRuns();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
}

} // namespace dorvina
