#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace dorvina {
namespace {

QMessageBox::StandardButton box(QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons)
{
    QMessageBox message(icon, QApplication::applicationName(), text, buttons,
                        QApplication::activeWindow());
    message.setLayoutDirection(Qt::RightToLeft);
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
