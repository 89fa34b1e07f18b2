#pragma once

#include <QString>

class QObject;

namespace dorvina {

// The data layer never touches widgets. Front ends install these presenters at start-up;
// until then (and in command-line tools) the fallbacks write to standard error.

class WaitPresenter
{
public:
    virtual ~WaitPresenter() = default;
    // Shows the wait window with Message and forces it to repaint now: the caller blocks the
    // message loop right after. Control is the caller's widget (it gets the busy cursor).
    virtual void showWait(QObject* control, const QString& message) = 0;
    virtual void hideWait(QObject* control) = 0;
};

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // The platform's error box (error icon, OK button).
    virtual void error(const QString& text) = 0;
    // A plain message box with a fixed text (user mistakes, confirmations of success).
    virtual void information(const QString& text) = 0;
    // A yes/no question; true for yes.
    virtual bool question(const QString& text) = 0;
};

// Installing nullptr restores the fallback. The presenters are not owned.
void installWaitPresenter(WaitPresenter* presenter);
WaitPresenter& waitPresenter();
void installMessagePresenter(MessagePresenter* presenter);
MessagePresenter& messagePresenter();

} // namespace dorvina
