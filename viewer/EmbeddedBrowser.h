#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QPrintPreviewDialog;
class QPrinter;
class QWebEngineView;

namespace dorvina {

// The embedded browser: shows, scripts, copies and prints HTML. Pages the program generates
// are windows-1256 documents and are served as such.
class TEmbeddedWB : public QWidget
{
    Q_OBJECT
public:
    explicit TEmbeddedWB(QWidget* parent = nullptr);
    ~TEmbeddedWB() override;

    // A plain file path, a file URL, a web address, or a "javascript:" URL that runs in the
    // loaded page without leaving it.
    void Navigate(const QString& url);
    // Replaces the document with a windows-1256 HTML document the program generated. Only
    // what the document's own policy admits runs or loads, and the document leads nowhere:
    // its links, forms, refreshes and frames are not followed.
    void LoadFromStream(const QByteArray& windows1256Html);
    // True once the last navigation or load has finished.
    bool isLoaded() const;

    // The print preview of the current document, with the header, footer and margins of the
    // page setup in the current user's store, in a maximised window with the page fitted.
    void PrintPreview();
    // Prints the current document the same way onto `printer` (the preview paints through
    // this; tests print to a PDF file). Returns false when the document cannot be rendered.
    bool PrintTo(QPrinter* printer);

    void Copy();
    void SelectAll();
    QString SelectedText() const;
    QString SelectedHtml();
    void SetFocusToDocument();
    void GoBack();
    void GoForward();

    // Called on a right click with the screen point; return true when the handler showed its
    // own menu (the browser's menu is then suppressed).
    std::function<bool(const QPoint&)> onContextMenu;

    QWebEngineView* view() const;

    // Paper orientation of the print preview (portrait unless set).
    void SetPrintOrientation(QPageLayout::Orientation orientation);
    // The page's alert and confirm boxes go through the message presenter; switched off, an
    // alert is dropped and a confirm answered no.
    void SetScriptDialogsEnabled(bool enabled);

signals:
    void DocumentComplete();
    // The preview window PrintPreview has just shown (deletes itself when closed).
    void PrintPreviewOpened(QPrintPreviewDialog* dialog);

private:
    struct Private;
    Private* d;
};

// Starts the browser's machinery once for the run: a blank page, kept until the end, so that
// the first page a screen shows does not wait for the engine to come up. Later calls do nothing.
void startBrowserMachinery();

// Makes `window` draw from its first showing through the compositing an embedded browser
// needs, so that a browser added to it later does not make the window system build the window
// anew (the screen shows black meanwhile). Call before the window is first shown. Nothing on
// a platform whose windows cannot draw through OpenGL (there is no such rebuilding there).
void prepareWindowForBrowsers(QWidget* window);
bool windowsDrawWithOpenGL();

} // namespace dorvina
