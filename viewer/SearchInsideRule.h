#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dorvina {

class TEmbeddedWB;

// The find bar under a page: sends the typed term to the page's find script.
class TSearchInsideRuleForDownsideOfPage : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchInsideRuleForDownsideOfPage(QWidget* parent = nullptr);

    QPointer<TEmbeddedWB> TargetBrowser; // set by the host, not owned
    QLabel* TntLabel1;
    QLineEdit* SearchTerm;
    QToolButton* TntImage2;  // find next
    QToolButton* TntImage4;  // find next
    QToolButton* TntImage3;  // find previous
    QPushButton* TntButton1; // hidden; Enter
    QPushButton* TntButton3; // hidden, disabled
    QPushButton* TntButton4; // hidden, disabled

    void TntButton1Click(); // find next
    void TntButton3Click(); // find previous
    // A character typed into SearchTerm; Enter (13) clicks TntButton1.
    void SearchTermKeyPress(int character);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dorvina
