/*
 * Builds the modal right-to-left question asked before the program ends: a question icon and the
 * label sit above two centred buttons. "خیر" rejects the dialog, and "بلی" accepts it and then
 * asks the application to quit.
 */
#include "QuitForm.h"

#include "WindowPlacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace dorvina {

TQuit::TQuit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Dorvina"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    TntLabel1 = new QLabel(QStringLiteral("آیا اطمینان کامل برای خروج از نرم افزار دارید ؟"), this);
    Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    TntBitBtn1 = new QPushButton(QStringLiteral("خیر"), this);
    TntBitBtn2 = new QPushButton(QStringLiteral("بلی"), this);
    // With "خیر" as default, Enter answers no; "بلی" is not auto-default, so focusing it does not
    // make Enter quit.
    TntBitBtn1->setDefault(true);
    TntBitBtn1->setAutoDefault(true);
    TntBitBtn2->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addWidget(TntLabel1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(TntBitBtn1);
    buttons->addWidget(TntBitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog takes exactly the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(TntBitBtn1, &QPushButton::clicked, this, &TQuit::TntBitBtn1Click);
    connect(TntBitBtn2, &QPushButton::clicked, this, &TQuit::TntBitBtn2Click);
}

void TQuit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring comes after the base show, when the fixed-size layout has given the dialog its
    // final size.
    centreOnScreen(this);
}

void TQuit::TntBitBtn1Click()
{
    reject();
}

void TQuit::TntBitBtn2Click()
{
    accept();
    // accept closes the dialog first; quit then only asks the application's event loop to return.
    QApplication::quit();
}

} // namespace dorvina
