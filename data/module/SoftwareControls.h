#pragma once

#include "Database.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace dorvina {

class PrintPageSetup;
class UserStore;

// A list control the data routines fill (a combo box, a check list): front ends adapt their
// widgets to it, tests and tools use StringItems.
class ItemList
{
public:
    virtual ~ItemList() = default;
    virtual void clearItems() = 0;
    virtual void addItem(const QString& text) = 0;
};

class StringItems final : public ItemList
{
public:
    void clearItems() override { items.clear(); }
    void addItem(const QString& text) override { items.append(text); }
    QStringList items;
};

// The data module: the one connection, the scratch query every routine runs on, and the
// routines of the data services. One instance per run (SoftwareControls()).
//
// Text arguments and results named "single-byte" are windows-1256 (see Codec1256.h); the
// routines put them into statements unchanged and do no quoting of their own.
class TSoftwareControls
{
public:
    // Uses `store` for the print page setup (the current user's store when null).
    explicit TSoftwareControls(UserStore* store = nullptr);
    ~TSoftwareControls();
    TSoftwareControls(const TSoftwareControls&) = delete;
    TSoftwareControls& operator=(const TSoftwareControls&) = delete;

    Connection ADOConnection1;
    Query TempQuery;

    // The connection string of the program's database, joined from its six pieces.
    static QString ProgramConnectionString();
    // The database password: one stored character and the decimal text of a stored constant.
    static QString DatabasePassword();
    // The same connection string on another file (tools and tests).
    static QString ConnectionStringFor(const QString& dataSource);

    // Creation: prepares the connection and copies the user's print header and footer into
    // FontSettings row 1. Destruction: writes the user's print page setup back. Failures are
    // shown in the error box and end the step, never the program.
    void DataModuleCreate();
    void DataModuleDestroy();

    // Message is single-byte text.
    void ShowWaitWindow(QObject* control, const QByteArray& message);
    void HideWaitWindow(QObject* control);

    // ---- Table access (single-byte text) ----
    QByteArray ReadValue(const QByteArray& table, const QByteArray& column,
                         const QByteArray& condition);
    int CountRows(const QByteArray& table, const QByteArray& condition);
    void InsertRow(const QByteArray& table, const QByteArray& columns, const QByteArray& values);
    void UpdateRows(const QByteArray& table, const QByteArray& setList,
                    const QByteArray& condition);
    void DeleteRows(const QByteArray& table, const QByteArray& condition);
    void FillComboBox(ItemList& box, const QByteArray& table, const QByteArray& column,
                      const QByteArray& condition);
    void LoadRuleGroupTitles(ItemList& list, const QByteArray& column);
    QByteArray ReadRuleColumn(const QByteArray& id, const QByteArray& column);
    // The note is Unicode and is stored intact, double quotes included.
    void InsertBasketRow(const QByteArray& ruleId, const QString& note);
    QByteArray EarliestApprovalDate(const QByteArray& condition);
    QByteArray LatestApprovalDate(const QByteArray& condition);
    static QByteArray PersianDatePart(const QByteArray& date, int which);
    // The address of the on-line law site: Config's LawSite of the first row, else (a database
    // from before the column, an empty value, no usable database) kBuiltInLawSite.
    QString LawSiteAddress();
    static const QString kBuiltInLawSite;

    // ---- Search text (single-byte text) ----
    static QByteArray FoldKeheh(const QByteArray& s);
    static QByteArray BasicLikePattern(const QByteArray& s);
    static QByteArray SimilarLikePattern(const QByteArray& s);

    // ---- Rendering (Unicode text; Dir is "rtl" or "ltr") ----
    QString FontSpan(const QString& text, const QByteArray& dir);
    QString FontDocument(const QString& body, const QByteArray& dir);
    static QString LineBreaksToBr(const QString& text);
    static QString AddFindScript(const QString& html);
    QFont& ApplyFontSettings(QFont& font);

    // ---- Print page setup ----
    void PreparePrintPageSetup(const QString& title);
    void RestorePrintPageSetup();
    PrintPageSetup& pageSetup() { return *m_pageSetup; }

private:
    // The statement run on TempQuery: clear, add as one line, open or execute.
    void openTemp(const QString& statement);
    void executeTemp(const QString& statement);
    struct FontChoice;
    FontChoice readFontChoice(bool withSizeAndStyleFirst);

    std::unique_ptr<PrintPageSetup> m_pageSetup;
};

// The one instance of the running program; installed by the entry point.
TSoftwareControls& SoftwareControls();
void installSoftwareControls(TSoftwareControls* instance);

// The one guard of event handlers: runs the work; a failure (database, conversion, user store)
// ends it and is shown in the error box with its own text (Failure::message(), what() of
// others), and the program goes on. Returns false when the work failed.
bool guarded(const std::function<void()>& work);

// Quoting of a text value for a statement: single quotes around it, inner ones doubled.
QByteArray quoted(const QByteArray& text);
QString quoted(const QString& text);

} // namespace dorvina
