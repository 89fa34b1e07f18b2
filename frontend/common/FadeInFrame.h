#pragma once

#include <QTimer>
#include <QWidget>

namespace dorvina {

// An invisible frame in a window's chrome that raises the window's opacity step by step after
// it is shown. The faded window is the parent of the frame's parent. Alpha values run 0-255
// and are kept on the window (alphaValue / setAlphaValue), since the platform's opacity is a
// fraction that does not give the exact byte back.
class TFadeInControl : public QWidget
{
    Q_OBJECT
public:
    explicit TFadeInControl(QWidget* parent = nullptr);

    QTimer Timer1; // 1 ms, running from creation
    void Timer1Timer();

    // The window this frame fades (null while the frame is not placed).
    QWidget* fadedWindow() const;

    static int alphaValue(const QWidget* window);
    static void setAlphaValue(QWidget* window, int value);
};

} // namespace dorvina
