#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dorvina {

class TSoftwareControls;

namespace search {

// What the search panel's controls hold at the moment a statement is built. The panel fills
// it from its controls; the command line fills it from its options.
struct SearchCriteria
{
    int searchType = 0; // 0 "عادی", 1 "فصلی (یا)", 2 "عطفی (و)"
    QString term;       // the edit field, as typed (Unicode)
    QStringList items;  // the term list, as stored by the panel (Unicode)
    int place = 0;      // 0 title, 1 body, 2 title and body
    bool exactWord = false;
    bool similarWords = true;
    QList<bool> checkedGroups; // entry i stands for rule group i + 1
    QString fromDate;          // the date selectors' texts, e.g. "1357/11/22"
    QString toDate;
};

struct PersianDate
{
    int year = 0, month = 0, day = 0;
};

// The captions of the search types, as the radio group shows them.
QString searchTypeCaption(int searchType);

// Builds the search statements. Statements are assembled in windows-1256 and handed on as
// Unicode (the form the results list runs). Building the search statement records every term
// it uses in the search history, through the data module's routines.
class SearchQueryBuilder
{
public:
    explicit SearchQueryBuilder(TSoftwareControls& data);

    // Condition of one term (possibly empty); records the term. Single-byte text.
    QByteArray TermCondition(const QByteArray& term, const SearchCriteria& criteria);
    static QByteArray TermConnector(const SearchCriteria& criteria);
    static QByteArray GroupCondition(const SearchCriteria& criteria);
    QByteArray CriteriaCondition(const SearchCriteria& criteria);
    QByteArray WhereClause(const SearchCriteria& criteria);

    // The whole search statement (no ORDER BY).
    QString SearchStatement(const SearchCriteria& criteria);

    // The subject page: the statement listing the rules of a subject, and the statement that
    // lists the sub-subjects of a main subject (column "Fari").
    static QString SubjectStatement(const QString& mainSubject, const QString& subSubject);
    static QString SubSubjectListStatement(const QString& mainSubject);
    static QString MainSubjectListStatement(); // "select * from dbo_GorooheMozooeeAsli"

    // The first and last approval date of the checked groups after the fixed lower bound,
    // cut into parts; nothing when no rule qualifies (or the stored text cannot be cut).
    std::optional<PersianDate> EarliestDate(const SearchCriteria& criteria);
    std::optional<PersianDate> LatestDate(const SearchCriteria& criteria);
    // The condition both look-ups run under: the checked groups, after the lower bound.
    static QByteArray DateRangeCondition(const SearchCriteria& criteria);

    // The engine's text of the first failed history write since this builder was made, empty
    // when every term was recorded. A history that cannot be written (a read-only or full or
    // damaged file) does not stop the search: the statement is built all the same and the
    // caller tells the user that the history was not saved.
    const QString& HistoryFailure() const { return m_historyFailure; }

private:
    TSoftwareControls& m_data;
    QString m_historyFailure;
};

// The panel's rules that need no widgets.

// Adding the edit field's text to the term list: the text after keheh folding and trimming is
// appended, or the message that refuses it is returned (the list is then unchanged).
// Returns the message, or an empty text when the entry was added.
QString addTermToList(QStringList& items, const QString& editText);

// The message that refuses a search, or empty text when the search may run.
QString refuseSearch(const SearchCriteria& criteria);

// The caption of the search button for the edit field's text and the list.
QString searchButtonCaption(const QString& editText, const QStringList& items);

} // namespace search
} // namespace dorvina
