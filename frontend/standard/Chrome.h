#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QSvgRenderer;
class QToolButton;

namespace dorvina {

class TFadeInControl;

// A picture of the chrome: an SVG drawing (or nothing: transparent), a hint, a hand cursor,
// and the mouse's entering, leaving and clicking as signals.
class TTntImage : public QWidget
{
    Q_OBJECT
public:
    // `art`: a drawing of the chrome's art by name (empty: no picture).
    TTntImage(const QString& name, const QRect& place, const QString& art, QWidget* parent);
    void setArt(const QString& art);
    bool hasPicture() const;

signals:
    void clicked();
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSvgRenderer* m_renderer = nullptr;
};

// What the chrome's pictures do; the edition fills it once. An empty entry does nothing.
struct ChromeActions
{
    std::function<void()> exitApp;            // ExitAppGlowed
    std::function<void()> lawSite;            // TarvandGlowed
    std::function<void()> help;               // HelpGlowed
    std::function<void()> aboutMaker;         // AboutTarvandGlowed
    std::function<void()> constitution;       // GhAIGlowed
    std::function<void()> vision;             // CheshmandazGlowed
    std::function<void()> policies;           // SiasatGlowed, Siasat
    std::function<void()> search;             // RSGlowed
    std::function<void()> reports;            // ReportsGlowed
    std::function<void()> basket;             // SabadGlowed
    std::function<void()> internalRegulations; // ADMGlowed
    std::function<void()> otherConstitutions; // GhanooneAsasiGlowed
};
ChromeActions& chromeActions();

// The chrome every window of the single-window edition carries: the background, the top row of
// picture buttons (exit, back, law site, help, settings), the column of reference items, the
// minimise button and the version label. Dragging the background moves the window.
class TFrame4 : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame4(QWidget* parent = nullptr);

    TTntImage* picture(const QString& name) const;

    // The hover exchange: entering a plain picture shows its "Glowed" twin; leaving a glowed
    // twin of the top row hides it. The column's glowed pictures are always shown.
    void SiasatMouseEnter(QObject* sender);
    void SiasatGlowedMouseLeave(QObject* sender);
    // The glowed twins of the top row, which start hidden and light up under the pointer.
    static const QStringList& hoverTwins();
    // Puts the plain picture back for every lit twin the pointer is no longer over, however
    // it left (a jump, a modal box, another window over it, this window hidden).
    void releaseStaleGlows();

    // Reads the data's version into the label (once, a second after creation).
    void Timer1Timer();

    QLabel* TntLabel4;
    QToolButton* TntSpeedButton1;
    TFadeInControl* TFadeInControl1;
    QTimer Timer1;

    // Set by the windows that offer the font choice (the settings pictures are absent
    // elsewhere).
    std::function<void()> settingsClick;
    void enableSettings(std::function<void()> handler);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TTntImage* add(const QString& name, const QRect& place, const QString& art);
    // Runs while a twin is lit: the leave event alone does not always come.
    QTimer m_glowWatch;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

// The window of every screen: no title bar, a 3-pixel border, 960 x 720 inside, right to left,
// centred on the screen, carrying the chrome with the screen's content over it. Showing fades
// it in; hiding makes it transparent for the next showing.
class TMCIForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMCIForm(const QString& caption, QWidget* parent = nullptr);

    TFrame4* TFrame41;
    // Puts `content` over the chrome at `place` (client coordinates), at the size it has.
    void setContent(QWidget* content, const QPoint& place);
    QWidget* content() const { return m_content; }

    // Run each time the window becomes the active one (none: nothing).
    std::function<void()> FormActivate;

    static constexpr int kBorder = 3;
    static constexpr QSize kClient{960, 720};

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPointer<QWidget> m_content;
};

// The fading of the chrome's windows: the fade-in control of the window's chrome starts, or
// the window becomes transparent.
void StartFadeIn(QWidget* window);
void ResetFade(QWidget* window);

} // namespace dorvina
