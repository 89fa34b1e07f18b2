#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;

namespace dorvina {

// The note editor for one rule: the rule viewer primes it (CurrentRuleId, the stored note,
// HasEntry) and opens its window modally; Save stores the note.
class TSabadFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TSabadFrame(QWidget* parent = nullptr);

    QLabel* TntLabel1;
    QTextEdit* TntMemo1; // the note (plain text, Unicode)
    QPushButton* Save;

    qint32 CurrentRuleId = 0;
    bool HasEntry = false;

    void SaveClick();

signals:
    void saved(); // after the success message: the window closes
};

// The one add-to-basket window of the run, shared by every rule viewer.
class TSabadWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TSabadWindow(QWidget* parent = nullptr);
    TSabadFrame* TSabadFrame1;
    // The viewer that primed the window last (so a viewer knows whether to prime again).
    const void* primedBy = nullptr;

protected:
    void showEvent(QShowEvent* event) override; // FormActivate: the note box gets the focus
};

// The instance created at start-up; installed by the edition. Null until then.
TSabadWindow* SabadWindow();
void installSabadWindow(TSabadWindow* window);

} // namespace dorvina
