#pragma once

#include <QTimer>
#include <QWidget>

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

    TEmbeddedWB* WebBrowser1;
    QToolButton* Image1; // print preview
    TSearchInsideRuleForDownsideOfPage* TSearchInsideRuleForDownsideOfPage1;
    QTimer Timer1;

    // "file://name" opens a page of the HtmlPages folder beside the program (the name matched
    // without regard to case); anything else is navigated to unchanged. Hides the find bar.
    void OpenUrl(const QString& url);
    void Image1Click();
    void Timer1Timer();

    // The HtmlPages folder (beside the program; tests may point it elsewhere).
    static QString pagesFolder();
    static void setPagesFolder(const QString& folder);
    // The file of a page name in the folder, matched without regard to case; the name joined
    // to the folder when no file matches.
    static QString pageFile(const QString& name);
};

} // namespace dorvina
