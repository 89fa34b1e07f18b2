#pragma once

#include "SoftwareControls.h"
#include "UiHooks.h"

#include <QStringList>

class QWidget;

namespace dorvina {

// The platform's message boxes, right to left: the error box (error icon, OK), the plain box
// (OK) and a yes/no question. Installed by the editions at start-up.
class WidgetMessages final : public MessagePresenter
{
public:
    void error(const QString& text) override;
    void information(const QString& text) override;
    bool question(const QString& text) override;
};

// For tests: records every box and answers questions from a script (yes when it runs out).
class ScriptedMessages final : public MessagePresenter
{
public:
    ScriptedMessages() { installMessagePresenter(this); }
    ~ScriptedMessages() override { installMessagePresenter(nullptr); }
    void error(const QString& text) override { errors << text; }
    void information(const QString& text) override { informations << text; }
    bool question(const QString& text) override
    {
        questions << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QStringList errors, informations, questions;
    QList<bool> answers;
};

// Event handlers run their work under the one guard, guarded() (SoftwareControls.h).

} // namespace dorvina
