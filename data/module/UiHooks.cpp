/*
 * Holds the process-wide wait and message presenters as plain unowned pointers and hands out the
 * installed one, or a console fallback when none is installed.
 */
#include "UiHooks.h"

#include <cstdio>

namespace dorvina {
namespace {

class ConsoleWait final : public WaitPresenter
{
public:
    void showWait(QObject*, const QString&) override {}
    void hideWait(QObject*) override {}
};

class ConsoleMessages final : public MessagePresenter
{
public:
    void error(const QString& text) override { print(text); }
    void information(const QString& text) override { print(text); }
    // With no one to answer, the fallback prints the question and takes it as answered no.
    bool question(const QString& text) override
    {
        print(text);
        return false;
    }

private:
    static void print(const QString& text)
    {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
};

ConsoleWait consoleWait;
ConsoleMessages consoleMessages;
WaitPresenter* installedWait = nullptr;
MessagePresenter* installedMessages = nullptr;

} // namespace

void installWaitPresenter(WaitPresenter* presenter)
{
    installedWait = presenter;
}
// The fallback objects live for the whole run, so the returned reference stays usable even after
// nullptr is installed.
WaitPresenter& waitPresenter()
{
    return installedWait ? *installedWait : consoleWait;
}
void installMessagePresenter(MessagePresenter* presenter)
{
    installedMessages = presenter;
}
MessagePresenter& messagePresenter()
{
    return installedMessages ? *installedMessages : consoleMessages;
}

} // namespace dorvina
