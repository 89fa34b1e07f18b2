#pragma once

#include "Database.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class QTextEdit;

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
    // Identity record values
    QLabel *TarikheTasvib, *TarikheTaeed, *ShomareEblaghie, *TarikheEblaghie, *TarikheEnteshar,
        *TarikheEmza, *RooznameRasmi, *Parvande, *Enteshar;

    Query ADOQuery1, MojrianQuery, MozoeeQuery, NasekhQuery, MansokhQuery;
    QTimer Timer1, Timer2;

    // Whether a tab page is shown (a hidden page has no tab).
    bool isPageShown(QWidget* page) const;

    // Handlers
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
};

} // namespace dorvina
