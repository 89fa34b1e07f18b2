/*
 * Fades a window in by doubling an alpha value kept as a property on the window. Every 1 ms,
 * Timer1Timer reads the value from the frame's grandparent and writes the next step until it
 * reaches 255. A window without the property counts as fully opaque.
 */
#include "FadeInFrame.h"

#include <QVariant>

namespace dorvina {
namespace {
constexpr const char* kAlpha = "dorvinaAlphaBlendValue";
}

TFadeInControl::TFadeInControl(QWidget* parent) : QWidget(parent)
{
    resize(52, 44);
    hide();
    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &TFadeInControl::Timer1Timer);
    Timer1.start();
}

QWidget* TFadeInControl::fadedWindow() const
{
    QWidget* chrome = parentWidget();
    return chrome ? chrome->parentWidget() : nullptr;
}

int TFadeInControl::alphaValue(const QWidget* window)
{
    const QVariant v = window->property(kAlpha);
    // No property means the window was never faded, so it reads as 255 and the next tick stops the
    // timer.
    return v.isValid() ? v.toInt() : 255;
}

void TFadeInControl::setAlphaValue(QWidget* window, int value)
{
    window->setProperty(kAlpha, value);
    window->setWindowOpacity(value / 255.0);
}

void TFadeInControl::Timer1Timer()
{
    QWidget* w = fadedWindow();
    if (!w) {
        Timer1.stop();
        return;
    }
    if (!w->isVisible()) {
        // A hidden window restarts at alpha 1, and the same tick goes on to write the next step,
        // 3.
        setAlphaValue(w, 1);
        Timer1.stop();
    }
    const int v = alphaValue(w);
    // From 1 the steps are 3, 7, 15, 31, 63, 127 and 255; 2*127+1 lands exactly on 255, where the
    // timer stops.
    if (v == 255)
        Timer1.stop();
    else
        setAlphaValue(w, (2 * v + 1) % 256);
}

} // namespace dorvina
