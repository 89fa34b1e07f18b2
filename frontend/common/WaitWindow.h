#pragma once

#include "UiHooks.h"

#include <QWidget>

class QLabel;

namespace dorvina {

// A small borderless window with one line of text, on top of everything while a long
// operation blocks the message loop. It fills the data module's wait presenter: showing it
// repaints it at once, because the caller blocks the loop right after.
class TWait : public QWidget, public WaitPresenter
{
    Q_OBJECT
public:
    explicit TWait(QWidget* parent = nullptr);
    ~TWait() override;

    QLabel* TntImage1;
    QLabel* TntLabel1;

    void showWait(QObject* control, const QString& message) override;
    void hideWait(QObject* control) override;
};

} // namespace dorvina
