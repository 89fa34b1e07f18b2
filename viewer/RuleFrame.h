#pragma once

#include "Database.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolButton;

namespace dorvina {

class QueryTableModel;
class TEmbeddedWB;
class TSearchInsideRuleForDownsideOfPage;

// The rule viewer: title and date, the body in the browser with the find bar, the identity
// record, executors, subjects and both repeal lists.
class TTShowRuleFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TTShowRuleFrame(QWidget* parent = nullptr);
    ~TTShowRuleFrame() override;

    void LoadRule(qint64 id);
    qint64 ruleId() const; // what `Id` shows; 0 before the first load

    // Header
    QLabel* TntDBText2; // title
    QLabel* TntDBText1; // approval date
    QLabel* Id;         // hidden
    QTabWidget* RuleBody;
    QWidget *TntTabSheet1, *TntTabSheet2, *MojrianTab, *MozoeeTab, *NaskhTab;
    TEmbeddedWB* EmbeddedWB1;
    TEmbeddedWB* EmbeddedWB2; // print browser for selections
    TSearchInsideRuleForDownsideOfPage* TSearchInsideRuleForDownsideOfPage1;
    QLabel* SabadLabel;
    QMenu* TntPopupMenu1;
    QAction* TerminologyItem; // "مشاهده لغت انتخاب شده در ترمینولوژی"
    QAction *N1, *N2, *N5, *N4; // copy, select all, print preview, add to the basket
    // Bottom tool panel of the text page: add to the basket, print preview, print selection.
    QToolButton *Image1, *Image3, *Image2;
    // Executors; subjects with the current row's description; the rules that repeal this one
    // and the rules it repeals, each with the current row's description.
    QTableView *Mojrian, *Mozooee, *TntDBGrid1, *TntDBGrid2;
    QTextEdit *MozoeeMemo, *NasekhMemo, *MansokhMemo;
    QueryTableModel *MojrianModel, *MozoeeModel, *NasekhModel, *MansokhModel;
    // Identity record values
    QLabel *TarikheTasvib, *TarikheTaeed, *ShomareEblaghie, *TarikheEblaghie, *TarikheEnteshar,
        *TarikheEmza, *RooznameRasmi, *Parvande, *Enteshar;

    Query ADOQuery1, MojrianQuery, MozoeeQuery, NasekhQuery, MansokhQuery;
    QTimer Timer1, Timer2;

    // Whether a tab page is shown (a hidden page has no tab).
    bool isPageShown(QWidget* page) const;

    // Whether the glossary item shows for a selection in the page: not for an empty one nor
    // one of 60 characters or more; otherwise when a glossary word contains it (trimmed, as a
    // LIKE pattern with the letter classes). Reads the glossary.
    bool glossaryItemVisibleFor(const QString& selection);

    // Handlers
    // The browser asks for its context menu at a screen point: the frame's own menu shows.
    void EmbeddedWB1ShowContextMenu(const QPoint& global);
    void TntPopupMenu1Popup(); // decides whether the glossary item shows
    void N1Click();
    void N2Click();
    void Image2Click();
    void Image3Click();
    void Timer1Timer();
    void Timer2Timer();
    void TntBitBtn1Click();
    void TerminologyClick();
    void TntDBGrid1DblClick();
    void TntDBGrid2DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts this rule's note into the add-to-basket window and sets the basket link.
    void primeBasketWindow(qint64 id);
    QString ruleTitle() const;

    qint64 m_loadedId = 0; // the identifier of the last LoadRule
};

} // namespace dorvina
