#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace dorvina {

class TEmbeddedWB;
class TSearchInsideRuleForDownsideOfPage;

// The browser pane for the fixed pages of the HtmlPages folder and web addresses.
class TBrowserControl : public QWidget
{
    Q_OBJECT
public:
    explicit TBrowserControl(QWidget* parent = nullptr);
    ~TBrowserControl() override;

    TEmbeddedWB* WebBrowser1;
    QWidget* TntPanel1;  // bottom panel
    QToolButton* Image1; // print preview, its caption under the picture
    TSearchInsideRuleForDownsideOfPage* TSearchInsideRuleForDownsideOfPage1;
    QTimer Timer1;

    // "file://name" opens a page of the HtmlPages folder beside the program (the name matched
    // without regard to case); anything else is navigated to unchanged. Hides the find bar.
    void OpenUrl(const QString& url);
    void Image1Click();
    void Timer1Timer();

    // Opens the print preview in Image1Click; WebBrowser1's preview when unset (tests replace
    // it so that no preview window opens).
    std::function<void()> openPrintPreview;

    // The HtmlPages folder (beside the program; tests may point it elsewhere).
    static QString pagesFolder();
    // An empty folder restores the one beside the program.
    static void setPagesFolder(const QString& folder);
    // The file of a page name in the folder, matched without regard to case; the name joined
    // to the folder when no file matches.
    static QString pageFile(const QString& name);
};

} // namespace dorvina
