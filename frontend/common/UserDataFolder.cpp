#include "UserDataFolder.h"

#include "DbError.h"
#include "MakeDb.h"
#include "UiHooks.h"
#include "WaitWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>

#include <chrono>
#include <exception>
#include <future>

namespace dorvina {
namespace {

const QString kDatabase = QStringLiteral("Db.mdb");

// The wait window of the start, before the edition makes its own.
QPointer<TWait>& startupWait()
{
    static QPointer<TWait> wait;
    return wait;
}

enum class AfterWork { Hide, KeepShown };

// Runs `work` on a second thread while this one keeps painting the wait window. A failure
// always takes the window down: the message that follows is not to sit under it.
void runUnderWait(const QString& message, const std::function<void()>& work,
                  AfterWork after = AfterWork::Hide)
{
    waitPresenter().showWait(nullptr, message);
    std::future<void> done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        done.get(); // a failure of the work is thrown here
    } catch (...) {
        waitPresenter().hideWait(nullptr);
        throw;
    }
    if (after == AfterWork::Hide)
        waitPresenter().hideWait(nullptr);
}

} // namespace

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/dorvina");
}

QString enterDataFolder(const QString& folder, const DatabaseBuilder& build)
{
    // The path reads left to right inside the Persian sentence.
    const QString shownFolder = QChar(0x202A) + folder + QChar(0x202C);
    const QString cannotUse = QStringLiteral("پوشه داده های شما (%1) ساخته یا نوشته نشد. "
                                             "برنامه بسته می شود.")
                                  .arg(shownFolder);
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return cannotUse;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
    }
    if (!QDir::setCurrent(folder))
        return cannotUse;
    if (QFileInfo::exists(kDatabase))
        return {};

    // One program builds; another started meanwhile waits here and then finds the file.
    QLockFile lock(QDir(folder).filePath(QStringLiteral("Db.mdb.lock")));
    lock.setStaleLockTime(0); // a build may take long; only a dead builder's lock is stale
    bool locked = false;
    try {
        runUnderWait(QStringLiteral("لطفاً چند لحظه صبر کنيد..."), [&lock, &locked] {
            locked = lock.lock();
        });
    } catch (const std::exception&) {
        locked = false;
    }
    if (!locked)
        return cannotUse;
    if (QFileInfo::exists(kDatabase))
        return {};
    try {
        // The program opens right after: the window stays up until its main window is drawn
        // (endStartupWait), so that the screen is never empty in between.
        runUnderWait(
            QStringLiteral("ساخت پایگاه داده نمونه..."),
            [&build] {
                if (build)
                    build(kDatabase);
                else
                    demo::makeDatabase(kDatabase, demo::CorpusOptions{}, false);
            },
            AfterWork::KeepShown);
    } catch (const DbError& e) {
        return QStringLiteral("پایگاه داده در پوشه %1 ساخته نشد: %2\nبرنامه بسته می شود.")
            .arg(shownFolder, e.message());
    } catch (const std::exception& e) {
        return QStringLiteral("پایگاه داده در پوشه %1 ساخته نشد: %2\nبرنامه بسته می شود.")
            .arg(shownFolder, QString::fromLocal8Bit(e.what()));
    }
    return {};
}

bool enterUserDataFolderIfAsked(const QStringList& arguments)
{
    if (!arguments.contains(QLatin1String(kUserDataSwitch)))
        return true;
    // The editions make their own wait window later; this one may stay up until then.
    startupWait() = new TWait;
    const QString message = enterDataFolder(userDataFolder());
    if (message.isEmpty())
        return true;
    endStartupWait();
    messagePresenter().error(message);
    return false;
}

void endStartupWait()
{
    delete startupWait().data();
}

} // namespace dorvina
