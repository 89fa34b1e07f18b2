/*
 * Holds the program's data module: one TSoftwareControls, registered through
 * installSoftwareControls and reached everywhere through SoftwareControls(). All database work
 * runs through the single shared TempQuery. Each helper closes it, puts in a new statement, then
 * opens or executes it, so a result must be read before the next helper call replaces it. SQL text
 * is assembled as windows-1256 bytes and turned into Unicode just before it reaches the query. At
 * start-up and exit the module moves the browser page setup's header and footer between the user
 * store and row 1 of FontSettings.
 */
#include "SoftwareControls.h"

#include "Codec1256.h"
#include "ConnectionString.h"
#include "Normalize.h"
#include "PageSetup.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <stdexcept>

namespace dorvina {
namespace {

// The object SoftwareControls() hands out; the destructor clears it only while it still points to
// that object, so destroying some other instance leaves the registration alone.
TSoftwareControls* theInstance = nullptr;

// The two stored pieces of the database password.
constexpr char16_t kPasswordLead = u'T';
constexpr qint64 kPasswordNumber = 7319024481126530118LL;

QString fromSingleByte(const QByteArray& text)
{
    return cp1256::toUnicode(text);
}

QByteArray toSingleByte(const QString& text)
{
    return cp1256::fromUnicode(text);
}

} // namespace

// Throws logic_error before any instance is installed and after the installed one is destroyed.
TSoftwareControls& SoftwareControls()
{
    if (!theInstance)
        throw std::logic_error("the data module has not been created");
    return *theInstance;
}

void installSoftwareControls(TSoftwareControls* instance)
{
    theInstance = instance;
}

// Returns true when work finishes. A Failure shows its own message, and any other std::exception
// shows what() read as UTF-8; both return false. Exceptions of other types pass through
// unreported.
bool guarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Failure& e) {
        messagePresenter().error(e.message());
    } catch (const std::exception& e) {
        messagePresenter().error(QString::fromUtf8(e.what()));
    }
    return false;
}

// Doubles each single quote and wraps the text in single quotes, e.g. O'Neil becomes 'O''Neil'.
QByteArray quoted(const QByteArray& text)
{
    QByteArray inner = text;
    inner.replace('\'', "''");
    return '\'' + inner + '\'';
}

QString quoted(const QString& text)
{
    QString inner = text;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

// A null store means the current user's store is used.
TSoftwareControls::TSoftwareControls(UserStore* store)
    : TempQuery(ADOConnection1),
      m_pageSetup(std::make_unique<PrintPageSetup>(store ? *store : currentUserStore()))
{
    // openTemp and executeTemp replace this statement before every use.
    TempQuery.setSql(QStringLiteral("Select * from Rules")); // never run as such
    ADOConnection1.setRequiredTable(QStringLiteral("Rules"));
}

TSoftwareControls::~TSoftwareControls()
{
    if (theInstance == this)
        theInstance = nullptr;
}

// The lead character followed by the decimal digits of the number.
QString TSoftwareControls::DatabasePassword()
{
    return QString(QChar(kPasswordLead)) + QString::number(kPasswordNumber);
}

QString TSoftwareControls::ProgramConnectionString()
{
    return QStringLiteral(
               "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;Data "
               "Source=Db.mdb;Mode=Share Deny None;Extended Properties=\"\";Jet OLEDB:System "
               "database=\"\";Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=")
           + DatabasePassword() + QStringLiteral(";")
           + QStringLiteral("Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;Jet "
                            "OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;")
           + QStringLiteral("Jet OLEDB:New Database Password=\"\";Jet OLEDB:Create System "
                            "Database=False;Jet OLEDB:Encrypt Database=True;Jet OLEDB:Don't Copy "
                            "Locale on Compact=False;")
           + QStringLiteral("Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False");
}

// The program's own settings with only Data Source swapped, so every other option stays identical.
QString TSoftwareControls::ConnectionStringFor(const QString& dataSource)
{
    ConnectionString cs(ProgramConnectionString());
    cs.setValue(QStringLiteral("Data Source"), dataSource);
    return cs.toString();
}

// The page setup is read before the copy into row 1. Its own errors are reported inside
// ReadPageSetup, and guarded reports a database failure, so neither one stops creation.
void TSoftwareControls::DataModuleCreate()
{
    ADOConnection1.setConnectionString(ProgramConnectionString());
    ADOConnection1.close();
    m_pageSetup->ReadPageSetup();
    guarded([this] {
        const auto& saved = m_pageSetup->SavedPageSetup;
        UpdateRows("FontSettings",
                   "Header=" + quoted(toSingleByte(saved.header))
                       + " ,Footer=" + quoted(toSingleByte(saved.footer)),
                   "Id=1");
    });
}

void TSoftwareControls::DataModuleDestroy()
{
    // read stays false if a query throws, and then the page setup is not written back. A header
    // already copied into memory before the failure stays there.
    const bool read = guarded([this] {
        // Without row 1 nothing was stored at start-up: the header and footer kept in memory
        // are the user's, and an empty read must not wipe them from the page setup.
        auto& saved = m_pageSetup->SavedPageSetup;
        const QByteArray header = ReadValue("FontSettings", "Header", "Id=1");
        // Refers to the Header query just run; it must be checked before the next ReadValue
        // replaces TempQuery's result.
        if (TempQuery.recordCount() <= 0)
            return;
        saved.header = fromSingleByte(header);
        saved.footer = fromSingleByte(ReadValue("FontSettings", "Footer", "Id=1"));
    });
    if (read)
        m_pageSetup->WritePageSetup();
}

const QString TSoftwareControls::kBuiltInLawSite = QStringLiteral("https://qavanin.ir/");

QString TSoftwareControls::LawSiteAddress()
{
    QString address;
    // Only DbError is caught, and other errors pass on. An empty or blank value also falls back to
    // the built-in address.
    try {
        address = cp1256::toUnicode(ReadValue("Config", "LawSite", "Id>0")).trimmed();
    } catch (const DbError&) {
        // Older databases have no such column: the built-in address serves them.
    }
    return address.isEmpty() ? kBuiltInLawSite : address;
}

void TSoftwareControls::ShowWaitWindow(QObject* control, const QByteArray& message)
{
    waitPresenter().showWait(control, fromSingleByte(message));
}

void TSoftwareControls::HideWaitWindow(QObject* control)
{
    waitPresenter().hideWait(control);
}

// Closing and clearing first drops the previous result set and statement; open is for statements
// that return rows.
void TSoftwareControls::openTemp(const QString& statement)
{
    TempQuery.close();
    TempQuery.clearSql();
    TempQuery.addSql(statement);
    TempQuery.open();
}

// For statements that return no rows; execSql leaves no result set to read.
void TSoftwareControls::executeTemp(const QString& statement)
{
    TempQuery.close();
    TempQuery.clearSql();
    TempQuery.addSql(statement);
    TempQuery.execSql();
}

// The condition is pasted in as SQL text, so it may carry an order by clause, as the approval-date
// helpers do. No matching row gives empty bytes.
QByteArray TSoftwareControls::ReadValue(const QByteArray& table, const QByteArray& column,
                                        const QByteArray& condition)
{
    openTemp(fromSingleByte("Select top 1 " + column + " from " + table + " where " + condition));
    if (TempQuery.recordCount() <= 0)
        return {};
    TempQuery.first();
    return toSingleByte(TempQuery.field(0).asString());
}

// Gives 0 when the query returns no row.
int TSoftwareControls::CountRows(const QByteArray& table, const QByteArray& condition)
{
    openTemp(fromSingleByte("Select count(id) as cnt from " + table + " where " + condition));
    if (TempQuery.recordCount() <= 0)
        return 0;
    TempQuery.first();
    return int(TempQuery.fieldByName(QStringLiteral("cnt")).asInteger());
}

void TSoftwareControls::InsertRow(const QByteArray& table, const QByteArray& columns,
                                  const QByteArray& values)
{
    executeTemp(
        fromSingleByte("insert into " + table + " (" + columns + ") values (" + values + ")"));
}

void TSoftwareControls::UpdateRows(const QByteArray& table, const QByteArray& setList,
                                   const QByteArray& condition)
{
    executeTemp(fromSingleByte("update " + table + " set " + setList + " where " + condition));
}

void TSoftwareControls::DeleteRows(const QByteArray& table, const QByteArray& condition)
{
    executeTemp(fromSingleByte("Delete from  " + table + " where " + condition));
}

// The box is cleared before the query, so a failing query leaves it empty. Each value is fitted to
// the code page.
void TSoftwareControls::FillComboBox(ItemList& box, const QByteArray& table,
                                     const QByteArray& column, const QByteArray& condition)
{
    box.clearItems();
    openTemp(fromSingleByte("Select " + column + " from " + table + " where " + condition));
    for (TempQuery.first(); !TempQuery.eof(); TempQuery.next())
        box.addItem(cp1256::fit(TempQuery.field(0).asString()));
}

// Appends without clearing the list, so a second call repeats the titles.
void TSoftwareControls::LoadRuleGroupTitles(ItemList& list, const QByteArray& column)
{
    openTemp(QStringLiteral("select * from RuleGroups"));
    const QString name = fromSingleByte(column);
    for (TempQuery.first(); !TempQuery.eof(); TempQuery.next())
        list.addItem(cp1256::fit(TempQuery.fieldByName(name).asString()));
}

QByteArray TSoftwareControls::ReadRuleColumn(const QByteArray& id, const QByteArray& column)
{
    openTemp(fromSingleByte("select top 1 " + column + " from Rules where Id=" + id));
    if (TempQuery.recordCount() <= 0)
        return {};
    TempQuery.first();
    return toSingleByte(TempQuery.fieldByName(fromSingleByte(column)).asString());
}

void TSoftwareControls::InsertBasketRow(const QByteArray& ruleId, const QString& note)
{
    // The note goes between double quotes; each double quote inside it is doubled so that the
    // whole note, quotes included, is stored (an undoubled one would end the text early).
    QString inner = note;
    inner.replace(u'"', QStringLiteral("\"\""));
    executeTemp(QStringLiteral("Insert into Basket (RuleID,Description) values (")
                + fromSingleByte(ruleId) + QStringLiteral(",\"") + inner + QStringLiteral("\")"));
}

// With condition "Id>0" the statement ends "where Id>0 order by approvaldate", and top 1 then
// takes the earliest date.
QByteArray TSoftwareControls::EarliestApprovalDate(const QByteArray& condition)
{
    return ReadValue("Rules", "ApprovalDate", condition + " order by approvaldate");
}

QByteArray TSoftwareControls::LatestApprovalDate(const QByteArray& condition)
{
    return ReadValue("Rules", "ApprovalDate", condition + " order by approvaldate desc");
}

// Assumes a yyyy/mm/dd layout: "1387/02/15" gives "1387" for 1, "02" for 2 and "15" for 3. Any
// other value of which gives empty bytes, and a shorter date gives shorter or empty parts.
QByteArray TSoftwareControls::PersianDatePart(const QByteArray& date, int which)
{
    switch (which) {
    case 1:
        return date.mid(0, 4);
    case 2:
        return date.mid(5, 2);
    case 3:
        return date.mid(8, 2);
    default:
        return {};
    }
}

QByteArray TSoftwareControls::FoldKeheh(const QByteArray& s)
{
    return normalize::FoldKeheh(s);
}

QByteArray TSoftwareControls::BasicLikePattern(const QByteArray& s)
{
    return normalize::BasicLikePattern(s);
}

QByteArray TSoftwareControls::SimilarLikePattern(const QByteArray& s)
{
    return normalize::SimilarLikePattern(s);
}

// Goes through the single page-setup object, so prepare and restore share its flag and saved
// values.
void TSoftwareControls::PreparePrintPageSetup(const QString& title)
{
    m_pageSetup->PreparePrintPageSetup(title);
}

void TSoftwareControls::RestorePrintPageSetup()
{
    m_pageSetup->RestorePrintPageSetup();
}

} // namespace dorvina
