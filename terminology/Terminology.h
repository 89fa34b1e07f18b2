#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;

namespace dorvina {

class Query;
class QueryTableModel;

// The glossary lookup frame: a search box narrowing the list of words, the explanation of the
// current word under it.
class TTerminologyControl : public QWidget
{
    Q_OBJECT
public:
    explicit TTerminologyControl(QWidget* parent = nullptr);
    ~TTerminologyControl() override;

    QWidget* TntPanel1; // the top strip: label, search box, help button
    QLabel* TntLabel1;  // "کلمه کلیدی"
    QLineEdit* TntEdit1;
    QPushButton* TntButton1; // "درباره ترمينولوژی"
    QTableView* TntDBGrid1;
    QTextEdit* TntDBMemo1;
    Query& ADOQuery1() const;
    QueryTableModel* model() const;

    void LoadAllTerms();
    void TntEdit1Change();
    void TntButton1Click();
    // Lists the entries for single-byte text t with the seven-line statement. False when the
    // statement failed (reported in the error box; the list is then empty).
    bool listMatching(const QByteArray& t);
    // The list's height and its word column's width; the explanation fills what is left
    // below. The frame's own are those of the small lookup window.
    void setListSize(int listHeight, int wordWidth);

private:
    struct Private;
    Private* d;
};

// The modal lookup window opened from the rule viewer, one instance for the run.
class TForm4 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    TTerminologyControl* TTerminologyControl1;
    // The frame's help button is bound to this handler; it runs the frame's TntButton1Click.
    void TTerminologyControl1TntButton1Click();
    // Lists the entries matching a word selected in a rule (single-byte text) and shows the
    // window modally. The position and the window are not used.
    void LookupWord(const QByteArray& word, const QPoint& cursor = {}, QWidget* window = nullptr);
    // For tests: when false, LookupWord lists but does not show the window.
    bool showModal = true;
};

TForm4* Form4();
void installForm4(TForm4* window);

// The single-window edition shows the glossary's help page through this hook (none: nothing).
void setGlossaryHelpOpener(std::function<void()> opener);

} // namespace dorvina
