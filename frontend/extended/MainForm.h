#pragma once

#include "FixedLists.h"
#include "FontSettings.h"

#include <QDialog>
#include <QMainWindow>
#include <QTimer>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace dorvina {

class TQuit;
class TSearchResults;

// The about box: product, data version, rights notice.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    QLabel* ProductName;
    QLabel* Version;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

// The main window of the multiple-document edition: menus, tool bar, status bar and the work
// area with the child windows (search, rule lists, ...).
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QMdiArea* workArea() const { return m_area; }
    void setQuitWindow(TQuit* quit) { m_quit = quit; }
    void setAboutBox(TAboutBox* about) { m_about = about; }

    // The statements of the three fixed rule lists.
    static inline const QString& kConstitutionStatement = fixedlists::kConstitutionExtended;
    static inline const QString& kInternalRegulationsStatement = fixedlists::kInternalRegulations;
    static inline const QString& kOtherConstitutionsStatement = fixedlists::kOtherConstitutions;

    QMdiSubWindow* OpenSearchChild();
    QMdiSubWindow* OpenRuleListChild(const QString& statement, const QString& sortColumn);
    QMdiSubWindow* OpenPageChild(const QString& address, const QString& caption);
    QMdiSubWindow* OpenBasketChild();
    // A new, independent reports child each time, its lists and first chart drawn before it
    // shows.
    QMdiSubWindow* OpenReportsChild();

    // Menu handlers.
    void N13Click();
    void N21Click() { OpenReportsChild(); }
    void N4Click();
    void N20Click();
    void N5Click();
    void N9Click() { OpenSearchChild(); }
    void N6Click();
    void N7Click();
    void N11Click() { OpenBasketChild(); }
    void N2Click();
    void N16Click();
    void N01Click();
    void N15Click();
    void HelpAbout1Execute();
    void TntFormShow();
    void Timer1Timer();

    void tileHorizontally();
    void tileVertically();
    void minimizeAll();
    void arrangeMinimized();
    void cascade();

    // The search panel is never laid out smaller than this; its child window scrolls instead.
    static constexpr QSize kSearchPanelMinimum{640, 500};

    QTimer Timer1; // 2000 ms, once: opens the search child after start

    // The font choice of N13; tests put their own chooser in.
    TDisplayFontChoice& fontChoice() { return m_fontChoice; }

    // Copies the selection of the focused text control; enabled only while it has a selection.
    QAction* EditCopy1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // A menu or tool button the pointer leaves, or a menu that closes, takes its hint off the
    // status bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void fillWindowList();
    void followFocusForCopy(QWidget* focus);
    // A new child window of the work area: freed when closed, right to left.
    QMdiSubWindow* newChild(const QString& caption, const QString& name = QString());
    QMdiSubWindow* findChildWindow(const QString& name) const;

    QMdiArea* m_area;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_windowListActions;
    TQuit* m_quit = nullptr;
    TAboutBox* m_about = nullptr;
    bool m_shown = false;
    DialogFontChooser m_fontDialog;
    TDisplayFontChoice m_fontChoice;
    QMetaObject::Connection m_copySelection;
};

} // namespace dorvina
