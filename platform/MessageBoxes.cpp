#include "MessageBoxes.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>

namespace dorvina {
namespace {

QMessageBox::StandardButton box(QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons)
{
    // A box ends or interrupts the work the wait window stood for; left up, that window would
    // sit on top of the box that speaks about it. Its caller's later hide changes nothing.
    waitPresenter().hideWait(nullptr);
    QMessageBox message(icon, QApplication::applicationName(), text, buttons,
                        QApplication::activeWindow());
    message.setLayoutDirection(Qt::RightToLeft);
    // The style's button pictures sit on the Persian captions once the buttons are laid out
    // right to left; the captions alone say enough.
    for (QAbstractButton* button : message.buttons()) {
        button->setIcon(QIcon());
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 40);
    }
    return QMessageBox::StandardButton(message.exec());
}

} // namespace

void WidgetMessages::error(const QString& text)
{
    box(QMessageBox::Critical, text, QMessageBox::Ok);
}

void WidgetMessages::information(const QString& text)
{
    box(QMessageBox::NoIcon, text, QMessageBox::Ok);
}

bool WidgetMessages::question(const QString& text)
{
    return box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace dorvina
