#pragma once

#include <QString>

namespace dorvina {

class UserStore;

// The five page-setup values of the system browser that the program touches, in the order
// they are read and written. The top margin is left alone.
struct PageSetupTexts
{
    QString header;
    QString footer;
    QString marginBottom;
    QString marginLeft;
    QString marginRight;

    friend bool operator==(const PageSetupTexts&, const PageSetupTexts&) = default;
};

// The embedded browser prints with the header, footer and margins of the browser's page setup
// in the current user's store. Around each print the program puts its own values there
// (PreparePrintPageSetup) and then puts the user's back (RestorePrintPageSetup).
//
// Every routine catches the errors of its store work, reports them with the error box and
// returns as if it had succeeded; values handled before the error keep their new state. A
// missing page-setup key is not an error: nothing is read or written.
class PrintPageSetup
{
public:
    static const QString keyPath; // opened, never created
    // Page numbers, then the product line.
    static const QString programFooter;
    static const QString programMargin; // inches, for bottom, left and right
    static const QString errorMessage;
    static constexpr int maxHeaderLength = 90;

    explicit PrintPageSetup(UserStore& store) : store_(store) {}

    // The user's values, as last read from the store. Empty until the first read. The data
    // module reads them at start-up and writes them back at exit.
    PageSetupTexts SavedPageSetup;

    // Store to SavedPageSetup; a missing value reads as empty text.
    void ReadPageSetup();
    // SavedPageSetup to the store.
    void WritePageSetup();
    // The program's values to the store; Title is single-byte (windows-1256) text.
    void WriteProgramPageSetup(const QString& title);

    // Before a print: save the user's values, then put the program's values with Title (the
    // document's title, may be empty) in.
    void PreparePrintPageSetup(const QString& title);
    // After the print or preview has been started: put the user's values back.
    void RestorePrintPageSetup();

    // Text, or when longer than maxHeaderLength the ellipsis followed by its first
    // maxHeaderLength characters. The ellipsis goes first: the header reads right to left.
    static QString FitHeader(const QString& text);

private:
    UserStore& store_;
    // True from PreparePrintPageSetup to RestorePrintPageSetup: the store holds the program's
    // values, not the user's.
    bool programValuesInStore_ = false;
};

} // namespace dorvina
