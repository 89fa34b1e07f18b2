/*
 * Builds the multiple-document main window and its about box. The constructor creates the work
 * area and the menus and tool bar, then starts a one-shot timer that opens the search child two
 * seconds later. Each Open*Child method makes a child through newChild, puts a panel in it and
 * places it with showChildInside. The search and basket children are looked up by object name
 * first, so only one of each is open at a time. Menu actions run through guarded, and the copy
 * button follows the selection of the focused text control. Once shown, the caption and the about
 * box swap the compiled version for the one read from the Config table.
 */
#include "MainForm.h"

#include "Browser.h"
#include "Codec1256.h"
#include "FixedLists.h"
#include "MessageBoxes.h"
#include "ProgramLook.h"
#include "VisualReports.h"
#include "QuitForm.h"
#include "SearchFrame.h"
#include "SearchResults.h"
#include "ShowBasket.h"
#include "SoftwareControls.h"
#include "Version.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace dorvina {

namespace {

QString dataVersion()
{
    // Reads AppVersion from the Config row matching Id>0 and decodes it through cp1256::toUnicode;
    // callers show it in place of the compiled kVersion.
    return cp1256::toUnicode(SoftwareControls().ReadValue("Config", "AppVersion", "Id>0"));
}

} // namespace

// ---- About box ------------------------------------------------------------------------------

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("درباره نرم افزار"));
    setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    setFont(font);
    // The lowered panel holds the icon and the texts; the button stands under it.
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(programIcon().pixmap(48, 48));
    // ProductName and Version are public members; Version starts with the compiled kVersion and
    // FormShow overwrites it.
    ProductName = new QLabel(QStringLiteral("Dorvina"), panel);
    Version = new QLabel(QStringLiteral("نسخه ") + QLatin1String(kVersion), panel);
    auto* rights = new QLabel(QStringLiteral("همه حقوق اين نرم افزار براي سازنده آن محفوظ است. "
                                             "استفاده از آن تنها با مجوز سازنده روا است."),
                              panel);
    rights->setWordWrap(true);
    rights->setAlignment(Qt::AlignCenter);
    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName, 0, Qt::AlignHCenter);
    texts->addWidget(Version, 0, Qt::AlignHCenter);
    texts->addWidget(rights);
    auto* inside = new QHBoxLayout(panel);
    inside->addWidget(icon, 0, Qt::AlignTop);
    inside->addLayout(texts, 1);
    auto* ok = new QPushButton(QStringLiteral("بازگشت"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    resize(298, 182);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring and the version refresh happen on every show, not only the first.
    centreOnScreen(this);
    FormShow();
}

void TAboutBox::FormShow()
{
    // The label changes only if the read completes; otherwise it keeps the compiled version set in
    // the constructor.
    guarded([this] { Version->setText(QStringLiteral("نسخه ") + dataVersion()); });
}

// ---- Main window ----------------------------------------------------------------------------

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), m_fontDialog(this), m_fontChoice(m_fontDialog)
{
    // This caption carries the compiled version until TntFormShow replaces it on the first show.
    setWindowTitle(QStringLiteral("Dorvina - نسخه ") + QLatin1String(kVersion));
    setLayoutDirection(Qt::RightToLeft);
    resize(892, 756);
    // Centred after the resize, so the 892x756 size is what gets centred.
    centreOnScreen(this);
    m_area = new QMdiArea(this);
    // A child moved past the edge, or left there when the main window shrinks, stays reachable.
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    // Calling statusBar() creates the bar now, so the status tips of the actions have a place to
    // appear from the start.
    statusBar()->showMessage(QString());
    buildMenus();
    // A single shot of 2000 ms; Timer1Timer then opens the search child.
    Timer1.setInterval(2000);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1.start();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildMenus()
{
    // Helper for every menu item: the caption doubles as the status tip, the member function runs
    // inside guarded, and the action is returned so the window-arrangement items can also go on
    // the tool bar.
    auto action = [this](QMenu* menu, const QString& name, const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setStatusTip(caption);
        connect(a, &QAction::triggered, this,
                [this, slot] { guarded([this, slot] { (this->*slot)(); }); });
        return a;
    };

    QMenu* manage = menuBar()->addMenu(QStringLiteral("مدیریت"));
    manage->setObjectName(QStringLiteral("N12"));
    action(manage, QStringLiteral("N13"), QStringLiteral("تنظیم قلم متن و چاپ مصوبات"),
           &TMainForm::N13Click);
    manage->addSeparator();
    action(manage, QStringLiteral("N15"), QStringLiteral("خروج"), &TMainForm::N15Click);

    QMenu* rules = menuBar()->addMenu(QStringLiteral("قوانین و مقررات"));
    rules->setObjectName(QStringLiteral("N3"));
    action(rules, QStringLiteral("N4"), QStringLiteral("قانون اساسی ایران"), &TMainForm::N4Click);
    action(rules, QStringLiteral("N20"), QStringLiteral("آیین نامه داخلی مجلس"),
           &TMainForm::N20Click);
    action(rules, QStringLiteral("N5"), QStringLiteral("قانون اساسی سایر کشور ها"),
           &TMainForm::N5Click);
    action(rules, QStringLiteral("N6"), QStringLiteral("سند چشم انداز"), &TMainForm::N6Click);
    action(rules, QStringLiteral("N7"), QStringLiteral("سیاست های کلی نظام در دوره چشم انداز"),
           &TMainForm::N7Click);
    rules->addSeparator();
    action(rules, QStringLiteral("N9"), QStringLiteral("جستجو قوانین و مقررات"),
           &TMainForm::N9Click);
    action(rules, QStringLiteral("N21"), QStringLiteral("گزارشهای آماری"), &TMainForm::N21Click);
    rules->addSeparator();
    action(rules, QStringLiteral("N11"), QStringLiteral("سبد قوانین"), &TMainForm::N11Click);

    m_windowMenu = menuBar()->addMenu(QStringLiteral("&پنجره"));
    m_windowMenu->setObjectName(QStringLiteral("Window1"));
    QAction* cascade = action(m_windowMenu, QStringLiteral("WindowCascadeItem"),
                              QStringLiteral("کنار هم"), &TMainForm::cascade);
    QAction* tileH = action(m_windowMenu, QStringLiteral("WindowTileItem"),
                            QStringLiteral("چیدمان افقی"), &TMainForm::tileHorizontally);
    QAction* tileV = action(m_windowMenu, QStringLiteral("WindowTileItem2"),
                            QStringLiteral("چیدمان عمودی"), &TMainForm::tileVertically);
    action(m_windowMenu, QStringLiteral("WindowMinimizeItem"), QStringLiteral("کوچک کردن همه"),
           &TMainForm::minimizeAll);
    action(m_windowMenu, QStringLiteral("WindowArrangeItem"), QStringLiteral("منظم کردن پنجره ها"),
           &TMainForm::arrangeMinimized);
    // The list of open children is rebuilt each time the Window menu is about to open, so it never
    // goes stale.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TMainForm::fillWindowList);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&راهنما"));
    help->setObjectName(QStringLiteral("Help1"));
    action(help, QStringLiteral("N2"), QStringLiteral("راهنما"), &TMainForm::N2Click);
    help->addSeparator();
    action(help, QStringLiteral("N16"), QStringLiteral("Tarvand"), &TMainForm::N16Click);
    help->addSeparator();
    action(help, QStringLiteral("N01"), QStringLiteral("سایت قوانین"), &TMainForm::N01Click);
    help->addSeparator();
    action(help, QStringLiteral("HelpAboutItem"), QStringLiteral("&درباره Dorvina"),
           &TMainForm::HelpAbout1Execute);

    QToolBar* tools = addToolBar(QStringLiteral("ToolBar2"));
    tools->setObjectName(QStringLiteral("ToolBar2"));
    tools->setMovable(false);
    // Starts disabled; followFocusForCopy enables it only while the focused control has a
    // selection.
    EditCopy1 = tools->addAction(commandIcon(QStringLiteral("edit-copy"), QStringLiteral("copy")),
                                 QStringLiteral("کپی"));
    EditCopy1->setStatusTip(QStringLiteral("کپی متن انتخاب شده"));
    EditCopy1->setObjectName(QStringLiteral("EditCopy1"));
    EditCopy1->setShortcut(QKeySequence::Copy);
    EditCopy1->setEnabled(false);
    // Copies from whichever of the three text-control kinds has focus; any other focused widget
    // makes the click do nothing.
    connect(EditCopy1, &QAction::triggered, this, [] {
        QWidget* focus = QApplication::focusWidget();
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->copy();
        else if (auto* text = qobject_cast<QTextEdit*>(focus))
            text->copy();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->copy();
    });
    // The second argument of focusChanged is the newly focused widget, which decides what the copy
    // button tracks.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { followFocusForCopy(now); });
    tools->addSeparator();
    // The icon themes name no window arrangements: these are always the program's own.
    cascade->setIcon(commandIcon(QString(), QStringLiteral("cascade")));
    tileH->setIcon(commandIcon(QString(), QStringLiteral("tile-horizontal")));
    tileV->setIcon(commandIcon(QString(), QStringLiteral("tile-vertical")));
    tools->addAction(cascade);
    tools->addAction(tileH);
    tools->addAction(tileV);

    // Each tool button and every menu gets this window as event filter, so eventFilter can clear
    // the status hint when the pointer leaves or a menu hides.
    for (QAction* a : tools->actions())
        if (QWidget* button = tools->widgetForAction(a))
            button->installEventFilter(this);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        menu->installEventFilter(this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
        statusBar()->clearMessage();
    // The base result is returned, so the event still reaches the watched object.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::fillWindowList()
{
    // The separator is kept in m_windowListActions too, so the previous separator goes along with
    // the old entries.
    for (QAction* a : m_windowListActions)
        m_windowMenu->removeAction(a);
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> children = m_area->subWindowList();
    if (children.isEmpty())
        return;
    // For example, with three children the menu ends in a separator and "&1 ...", "&2 ...", "&3
    // ..."; only the active child's entry is checked.
    m_windowListActions << m_windowMenu->addSeparator();
    int n = 1;
    for (QMdiSubWindow* child : children) {
        QAction* a =
            m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(child->windowTitle()));
        a->setCheckable(true);
        a->setChecked(child == m_area->activeSubWindow());
        // Choosing an entry activates that child in the work area.
        connect(a, &QAction::triggered, this, [this, child] { m_area->setActiveSubWindow(child); });
        m_windowListActions << a;
    }
}

void TMainForm::followFocusForCopy(QWidget* focus)
{
    // Drops the link to the previously focused control, so its selection no longer drives the
    // button.
    disconnect(m_copySelection);
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        EditCopy1->setEnabled(line->hasSelectedText());
        // EditCopy1 is the context object, so the connection also ends if the action is destroyed.
        m_copySelection = connect(line, &QLineEdit::selectionChanged, EditCopy1,
                                  [this, line] { EditCopy1->setEnabled(line->hasSelectedText()); });
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        EditCopy1->setEnabled(text->textCursor().hasSelection());
        // copyAvailable carries a bool that maps straight onto setEnabled.
        m_copySelection = connect(text, &QTextEdit::copyAvailable, EditCopy1, &QAction::setEnabled);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        EditCopy1->setEnabled(plain->textCursor().hasSelection());
        m_copySelection =
            connect(plain, &QPlainTextEdit::copyAvailable, EditCopy1, &QAction::setEnabled);
    } else {
        EditCopy1->setEnabled(false);
    }
}

QMdiSubWindow* TMainForm::newChild(const QString& caption, const QString& name)
{
    // Created without a parent; addSubWindow takes it into the area, and WA_DeleteOnClose frees it
    // on close, after which findChildWindow no longer finds it.
    auto* child = new QMdiSubWindow;
    child->setObjectName(name);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setLayoutDirection(Qt::RightToLeft);
    child->setWindowTitle(caption);
    m_area->addSubWindow(child);
    return child;
}

QMdiSubWindow* TMainForm::OpenSearchChild()
{
    // A search window that is already open is brought forward instead of a second one being made.
    if (QMdiSubWindow* open = findChildWindow(QStringLiteral("SearchWindow"))) {
        bringChildForward(open);
        return open;
    }
    // The panel reads the database while it is created, so it is placed in its window first.
    QMdiSubWindow* form =
        newChild(QStringLiteral("جستجوی قوانین"), QStringLiteral("SearchWindow"));
    // Below the panel's own minimum (tiled, or on a small display) the panel scrolls instead
    // of letting its controls run into each other.
    auto* scroller = new QScrollArea(form);
    scroller->setObjectName(QStringLiteral("SearchScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    auto* panel = new TSearchFrameControl(scroller);
    // Each dimension takes the larger of the hint and kSearchPanelMinimum, so a 600x520 hint gives
    // 640x520.
    panel->setMinimumSize(panel->minimumSizeHint().expandedTo(kSearchPanelMinimum));
    scroller->setWidget(panel);
    form->setWidget(scroller);
    // Placed 50 px in from the main window's right edge: at a width of 892 the x is 892 - 733 - 50
    // = 109.
    showChildInside(form, QSize(733, 569), QPoint(width() - 733 - 50, 1));
    // Focus is set after the child is placed, so typing goes straight into the search term.
    panel->SearchTerm->setFocus(Qt::OtherFocusReason);
    return form;
}

QMdiSubWindow* TMainForm::findChildWindow(const QString& name) const
{
    for (QMdiSubWindow* child : m_area->subWindowList())
        if (child->objectName() == name)
            return child;
    return nullptr;
}

QMdiSubWindow* TMainForm::OpenRuleListChild(const QString& statement, const QString& sortColumn)
{
    // Created without a parent; setWidget hands it to the child window.
    auto* list = new TSearchResults;
    QMdiSubWindow* form = newChild(QStringLiteral("نمایش مصوبات انتخابی"));
    form->setWidget(list);
    // Sized 100 px smaller than the main window in each direction, 792x656 at the starting size.
    showChildInside(form, QSize(width() - 100, height() - 100));
    // The query runs after the child is placed; the record count joins the caption only when the
    // query opened, appended directly after the caption text.
    list->ShowGroupList(statement, sortColumn);
    if (list->ADOQuery1.isOpen())
        form->setWindowTitle(form->windowTitle() + QString::number(list->ADOQuery1.recordCount())
                             + QStringLiteral(" مورد - "));
    form->show();
    return form;
}

QMdiSubWindow* TMainForm::OpenPageChild(const QString& address, const QString& caption)
{
    // A new page child on every call, never reused; the address loads after the child is placed.
    QMdiSubWindow* form = newChild(caption);
    auto* pane = new TBrowserControl(form);
    form->setWidget(pane);
    showChildInside(form, QSize(623, 476), QPoint(width() - 623 - 50, 0));
    pane->OpenUrl(address);
    return form;
}

QMdiSubWindow* TMainForm::OpenBasketChild()
{
    // The basket is single-instance by the name SabadWindow, like the search window.
    if (QMdiSubWindow* open = findChildWindow(QStringLiteral("SabadWindow"))) {
        bringChildForward(open);
        return open;
    }
    QMdiSubWindow* form = newChild(QStringLiteral("سبد قوانین"), QStringLiteral("SabadWindow"));
    auto* list = new TListBasket(form);
    form->setWidget(list);
    // Unlike the rule list, the basket fills its contents before the child is placed.
    list->reopen();
    showChildInside(form, QSize(733, 569), QPoint(width() - 733 - 50, 1));
    return form;
}

QMdiSubWindow* TMainForm::OpenReportsChild()
{
    QMdiSubWindow* form = newChild(QStringLiteral("گزارشهای آماری"));
    auto* reports = new TReports(form);
    form->setWidget(reports);
    // The lists and the first chart are there before the window shows; a failure leaves the
    // window open with what the frame holds.
    guarded([reports] { reports->InitReports(); });
    showChildInside(form, QSize(734, 568));
    return form;
}

void TMainForm::N13Click()
{
    // m_fontChoice was bound to m_fontDialog in the constructor's initialiser list; the class
    // declares the dialog first, so it exists when the choice binds to it.
    m_fontChoice.ChooseDisplayFont();
}

void TMainForm::N6Click()
{
    OpenPageChild(QStringLiteral("file://Cheshmandaz.htm"), QStringLiteral("سند چشم انداز"));
}

void TMainForm::N7Click()
{
    OpenPageChild(QStringLiteral("file://siasat.htm"), QStringLiteral("سياست هاي کلي نظام"));
}

void TMainForm::N2Click()
{
    OpenPageChild(QStringLiteral("file://help.htm"), QStringLiteral("راهنماي نرم افزار"));
}

void TMainForm::N16Click()
{
    OpenPageChild(QStringLiteral("file://abouttarvand.htm"), QStringLiteral("درباره Tarvand"));
}

void TMainForm::N01Click()
{
    // The address comes from SoftwareControls rather than a fixed file.
    OpenPageChild(SoftwareControls().LawSiteAddress(), QStringLiteral("وبگاه Maravel"));
}

void TMainForm::N4Click()
{
    // The constitution list sorts by its own extended order; the other two fixed lists sort by
    // date.
    OpenRuleListChild(kConstitutionStatement, fixedlists::kConstitutionOrderExtended);
}

void TMainForm::N20Click()
{
    OpenRuleListChild(kInternalRegulationsStatement, fixedlists::kDateOrder);
}

void TMainForm::N5Click()
{
    OpenRuleListChild(kOtherConstitutionsStatement, fixedlists::kDateOrder);
}

void TMainForm::N15Click()
{
    // Does nothing until setQuitWindow has been called; otherwise the quit dialog runs modally.
    if (m_quit)
        m_quit->exec();
}

void TMainForm::HelpAbout1Execute()
{
    if (m_about)
        m_about->exec();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_shown limits the version read to the first show; later shows, such as after a restore,
    // keep the caption.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { TntFormShow(); });
    }
}

void TMainForm::TntFormShow()
{
    setWindowTitle(QStringLiteral("Dorvina - نسخه ") + dataVersion());
}

void TMainForm::Timer1Timer()
{
    Timer1.stop();
    // If the user opened search within the two seconds, OpenSearchChild brings that window forward
    // instead of opening a second one.
    guarded([this] { OpenSearchChild(); });
}

void TMainForm::tileHorizontally()
{
    // One above the other, each the full width of the work area.
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* c : m_area->subWindowList())
        if (!c->isMinimized())
            shown << c;
    if (shown.isEmpty())
        return;
    // Minimised children keep their icons; only the others share the viewport.
    const QRect area = m_area->viewport()->rect();
    // Integer division: a 601 px viewport with three children gives h = 200 and rows at y = 0, 200
    // and 400, leaving 1 px empty at the bottom.
    const int h = area.height() / int(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        // showNormal first, so a maximised child can take the new geometry.
        shown[i]->showNormal();
        shown[i]->setGeometry(0, i * h, area.width(), h);
    }
}

void TMainForm::tileVertically()
{
    // Side by side, each the full height of the work area.
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* c : m_area->subWindowList())
        if (!c->isMinimized())
            shown << c;
    if (shown.isEmpty())
        return;
    const QRect area = m_area->viewport()->rect();
    // Same split across the width: 900 px with two children gives w = 450 and columns at x = 0 and
    // 450.
    const int w = area.width() / int(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->showNormal();
        shown[i]->setGeometry(i * w, 0, w, area.height());
    }
}

void TMainForm::minimizeAll()
{
    // Every child is minimised, including those already minimised, then their icons are lined up.
    for (QMdiSubWindow* c : m_area->subWindowList())
        c->showMinimized();
    arrangeMinimized();
}

void TMainForm::arrangeMinimized()
{
    arrangeMinimizedChildren(m_area);
}

void TMainForm::cascade()
{
    cascadeChildren(m_area);
}

} // namespace dorvina
