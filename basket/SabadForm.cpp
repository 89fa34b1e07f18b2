#include "SabadForm.h"

#include "BasketNotes.h"
#include "MessageBoxes.h"
#include "SoftwareControls.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace dorvina {
namespace {

const QString windowCaption = QStringLiteral("افزودن به سبد قوانين");
const QString noteCaption = QStringLiteral("توضیحات تکمیلی");
const QString saveCaption = QStringLiteral("ذخیره");
const QString savedMessage = QStringLiteral("اطلاعات شما جهت مراجعه مجدد در سبد اطلاعات ذخيره شد.");

constexpr int frameWidth = 484;
constexpr int frameHeight = 268;

TSabadWindow* theWindow = nullptr;

} // namespace

TSabadFrame::TSabadFrame(QWidget* parent) : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    resize(frameWidth, frameHeight);

    TntLabel1 = new QLabel(noteCaption, this);
    TntLabel1->setObjectName(QStringLiteral("TntLabel1"));

    TntMemo1 = new QTextEdit(this);
    TntMemo1->setObjectName(QStringLiteral("TntMemo1"));
    // A note is plain text: pasted formatting is dropped, only the characters stay.
    TntMemo1->setAcceptRichText(false);
    TntMemo1->setMinimumSize(478, 210);

    Save = new QPushButton(saveCaption, this);
    Save->setObjectName(QStringLiteral("Save"));
    connect(Save, &QPushButton::clicked, this, [this] { SaveClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(TntLabel1, 0, Qt::AlignLeading);
    layout->addWidget(TntMemo1, 1);
    layout->addWidget(Save, 0, Qt::AlignHCenter);
}

void TSabadFrame::SaveClick()
{
    guarded([&] {
        // A failing statement ends here: no message, and the window stays open.
        saveBasketNote(SoftwareControls(), CurrentRuleId, HasEntry, TntMemo1->toPlainText());
        messagePresenter().information(savedMessage);
        emit saved();
    });
}

TSabadWindow::TSabadWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(windowCaption);
    setLayoutDirection(Qt::RightToLeft);
    // A dialog border: no resizing, no help button.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint)
                   & ~Qt::WindowContextHelpButtonHint);

    TSabadFrame1 = new TSabadFrame(this);
    TSabadFrame1->setObjectName(QStringLiteral("TSabadFrame1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TSabadFrame1);
    setFixedSize(frameWidth, frameHeight);

    // Enter presses Save unless the focused control takes Enter itself (the note box does).
    TSabadFrame1->Save->setDefault(true);
    connect(TSabadFrame1, &TSabadFrame::saved, this, &QDialog::accept);
}

void TSabadWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // Centred on the desktop, whoever the parent is.
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    TSabadFrame1->TntMemo1->setFocus(Qt::ActiveWindowFocusReason);
}

TSabadWindow* SabadWindow()
{
    return theWindow;
}

void installSabadWindow(TSabadWindow* window)
{
    theWindow = window;
}

} // namespace dorvina
