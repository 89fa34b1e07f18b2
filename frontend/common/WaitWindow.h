#pragma once

#include "UiHooks.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace dorvina {

// A ring of dots whose bright dot goes round while the message loop runs; it stands still
// (but drawn) while a caller blocks the loop.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 40}; }
    int phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int kDots = 12;
    QTimer m_timer;
    int m_phase = 0;
};

// A small borderless panel with the message beside a running indicator, on top of everything
// while a long operation blocks the message loop. It fills the data module's wait presenter:
// showing it repaints it at once, because the caller blocks the loop right after.
class TWait : public QWidget, public WaitPresenter
{
    Q_OBJECT
public:
    explicit TWait(QWidget* parent = nullptr);
    ~TWait() override;

    BusyIndicator* TntImage1;
    QLabel* TntLabel1;

    void showWait(QObject* control, const QString& message) override;
    void hideWait(QObject* control) override;
};

} // namespace dorvina
