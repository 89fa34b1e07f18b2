#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dorvina {

// Asks before the program ends. "خیر" (the default, also Enter and the close box) closes the
// window; "بلی" asks the application to quit.
class TQuit : public QDialog
{
    Q_OBJECT
public:
    explicit TQuit(QWidget* parent = nullptr);

    QLabel* TntLabel1;
    QLabel* Image1;
    QPushButton* TntBitBtn1; // "خیر"
    QPushButton* TntBitBtn2; // "بلی"

    void TntBitBtn1Click();
    void TntBitBtn2Click();

protected:
    // Centred on the screen, not on the window that asked.
    void showEvent(QShowEvent* event) override;
};

} // namespace dorvina
