/*
 * Builds the SQL text of the search panel and its subject page, along with the panel's rules that
 * need no widgets. Text is converted to windows-1256 bytes, conditions are joined as bytes, and
 * the finished statement is converted back to Unicode. SearchStatement calls WhereClause, which
 * adds the date range to CriteriaCondition. That method joins one TermCondition per term with the
 * group condition, and each TermCondition also records its term in SearchHistory. The date
 * look-ups reuse GroupCondition through DateRangeCondition. Only the first failure to write the
 * history is kept, and it never stops a statement from being built.
 */
#include "SearchQuery.h"

#include "Codec1256.h"
#include "DbError.h"
#include "SoftwareControls.h"

namespace dorvina::search {
namespace {

// The head of every search statement; the spacing is part of the statement text.
constexpr char kSearchHead[] =
    "select  Rules.RuleGroup, Rules.Id,Rules.Title,Rules.Mansokh as Mansokh,"
    "Rules.ApprovalDate,RuleGroups.GroupTitle from  RuleGroups INNER JOIN Rules ON "
    "RuleGroups.Id = Rules.RuleGroup where ";

constexpr char kSubjectHead[] =
    "select  distinct Id,Title,GroupTitle,ApprovalDate,Mansokh,RuleGroup from  "
    "RulesWithMozoee where ";

// Rules approved on or before this day stay out of the range the date selectors offer.
constexpr char kDateFloor[] = "1285/06/17";

QByteArray singleByte(const QString& text)
{
    return cp1256::fromUnicode(text);
}

// The edit field's term as the search and the button caption see it: in the code page,
// without leading and trailing blanks.
QByteArray trimmedTerm(const QString& editText)
{
    return singleByte(editText).trimmed();
}

// Year, month and day of a stored date text; nothing when a piece is not a number.
std::optional<PersianDate> cutDate(const QByteArray& date)
{
    // An empty text (no rule qualified) gives nothing. Parts 1 to 3 become year, month and day,
    // and any part that is not a number gives nothing.
    if (date.isEmpty())
        return std::nullopt;
    int parts[3];
    for (int which = 1; which <= 3; ++which) {
        bool ok = false;
        parts[which - 1] = TSoftwareControls::PersianDatePart(date, which).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return PersianDate{parts[0], parts[1], parts[2]};
}

} // namespace

QString searchTypeCaption(int searchType)
{
    switch (searchType) {
    case 0:
        return QStringLiteral("عادی");
    case 1:
        return QStringLiteral("فصلی (یا)");
    case 2:
        return QStringLiteral("عطفی (و)");
    default:
        return {};
    }
}

SearchQueryBuilder::SearchQueryBuilder(TSoftwareControls& data) : m_data(data) {}

QByteArray SearchQueryBuilder::TermCondition(const QByteArray& term, const SearchCriteria& criteria)
{
    // The history keeps each term once, as the user gave it; the count runs even for an
    // empty term.
    try {
        // The count runs before the insert; an empty term is counted but never stored. A failure
        // in either the count or the insert is caught here. Only the first failure's text is kept,
        // and the condition is built regardless.
        if (m_data.CountRows("SearchHistory", "SearchTerm=" + quoted(term)) == 0 && !term.isEmpty())
            m_data.InsertRow("SearchHistory", "SearchTerm", quoted(term));
    } catch (const DbError& e) {
        if (m_historyFailure.isEmpty())
            m_historyFailure = e.message();
    }

    // The like pattern follows the smart-search box. An empty pattern gives an empty condition.
    const QByteArray n = criteria.similarWords ? TSoftwareControls::SimilarLikePattern(term)
                                               : TSoftwareControls::BasicLikePattern(term);
    if (n.isEmpty())
        return {};
    // With exactWord, s is a space, so the term must stand beside a space. For term ab this gives
    // '% ab %', 'ab %' and '% ab'. Without it, s is empty and the three patterns all reduce to
    // containing ab.
    const QByteArray s = criteria.exactWord ? QByteArray(" ") : QByteArray();

    switch (criteria.place) {
    // Place 1 looks only in Body for the pattern anywhere.
    case 1:
        return " (Body like " + quoted("%" + n + "%") + ")";
    case 2:
        // Place 2 matches a body that contains the pattern, or a title that starts or ends with
        // it, with s beside it.
        return " ((Body like " + quoted("%" + n + "%") + " or " + " title like "
               + quoted("%" + n + "%") + " or " + " title like " + quoted(n + s + "%") + " or "
               + " title like " + quoted("%" + s + n) + "))";
    // Place 0, and any place other than 1 or 2, searches only the title.
    default: {
        QByteArray condition = " (title like " + quoted("%" + s + n + s + "%") + " or "
                               + " title like " + quoted(n + s + "%") + " or " + " title like "
                               + quoted("%" + s + n);
        // The whole-word patterns each need a space beside the term: a title that is the term
        // alone needs a fourth.
        if (criteria.exactWord)
            condition += " or " + QByteArray(" title like ") + quoted(n);
        return condition + ")";
    }
    }
}

QByteArray SearchQueryBuilder::TermConnector(const SearchCriteria& criteria)
{
    // Type 2 joins the term conditions with And; any other type joins them with Or.
    return criteria.searchType == 2 ? QByteArray(" And ") : QByteArray(" Or ");
}

QByteArray SearchQueryBuilder::GroupCondition(const SearchCriteria& criteria)
{
    QByteArray condition;
    bool first = true;
    // Entry i becomes RuleGroup=i+1, joined by or. For example, {true, false, true} gives '
    // RuleGroup=1 or   RuleGroup=3'. With nothing checked, the result is empty.
    for (qsizetype i = 0; i < criteria.checkedGroups.size(); ++i) {
        if (!criteria.checkedGroups.at(i))
            continue;
        if (!first)
            condition += " or ";
        first = false;
        condition += "  RuleGroup=" + QByteArray::number(i + 1);
    }
    return condition;
}

QByteArray SearchQueryBuilder::CriteriaCondition(const SearchCriteria& criteria)
{
    const QByteArray groups = "(" + GroupCondition(criteria) + ")";
    // A normal search uses only the trimmed edit field and ignores the list. An empty term
    // condition leaves the group condition alone.
    if (criteria.searchType == 0) {
        const QByteArray c = TermCondition(trimmedTerm(criteria.term), criteria);
        return c.isEmpty() ? groups : c + " and " + groups;
    }
    QByteArray terms;
    // Types 1 and 2 use the list entries. For entries a and b under type 2, this gives '(condA And
    // condB) And (groups)'.
    for (qsizetype k = 0; k < criteria.items.size(); ++k) {
        terms += TermCondition(singleByte(criteria.items.at(k)), criteria);
        if (k + 1 < criteria.items.size())
            terms += TermConnector(criteria);
    }
    return "(" + terms + ") And " + groups;
}

QByteArray SearchQueryBuilder::WhereClause(const SearchCriteria& criteria)
{
    // Both bounds are the date selectors' texts, compared as text and inclusive at both ends.
    return CriteriaCondition(criteria)
           + " and  ( ApprovalDate >= " + quoted(singleByte(criteria.fromDate))
           + " and ApprovalDate<=" + quoted(singleByte(criteria.toDate)) + ")";
}

QString SearchQueryBuilder::SearchStatement(const SearchCriteria& criteria)
{
    return cp1256::toUnicode(kSearchHead + WhereClause(criteria));
}

QString SearchQueryBuilder::SubjectStatement(const QString& mainSubject, const QString& subSubject)
{
    // A non-empty sub-subject takes precedence, matched on fari; otherwise the main subject is
    // matched on asli.
    const QByteArray sub = singleByte(subSubject);
    const QByteArray condition =
        sub.isEmpty() ? "asli=" + quoted(singleByte(mainSubject)) : "fari=" + quoted(sub);
    return cp1256::toUnicode(kSubjectHead + condition);
}

QString SearchQueryBuilder::SubSubjectListStatement(const QString& mainSubject)
{
    return cp1256::toUnicode("select distinct Fari from mozoee where asli="
                             + quoted(singleByte(mainSubject)));
}

QString SearchQueryBuilder::MainSubjectListStatement()
{
    return QStringLiteral("select * from dbo_GorooheMozooeeAsli");
}

std::optional<PersianDate> SearchQueryBuilder::EarliestDate(const SearchCriteria& criteria)
{
    return cutDate(m_data.EarliestApprovalDate(DateRangeCondition(criteria)));
}

std::optional<PersianDate> SearchQueryBuilder::LatestDate(const SearchCriteria& criteria)
{
    return cutDate(m_data.LatestApprovalDate(DateRangeCondition(criteria)));
}

QByteArray SearchQueryBuilder::DateRangeCondition(const SearchCriteria& criteria)
{
    // Only dates strictly after the floor count toward the range.
    return "(" + GroupCondition(criteria) + ") and approvaldate>" + quoted(QByteArray(kDateFloor));
}

QString addTermToList(QStringList& items, const QString& editText)
{
    // Keheh folding comes before trimming, and the duplicate check compares the folded, trimmed
    // entry, so 'x ' and 'x' count as the same term.
    const QByteArray term = TSoftwareControls::FoldKeheh(singleByte(editText)).trimmed();
    if (term.isEmpty())
        return QStringLiteral("عبارت مورد جستجو نمي تواند خالي باشد.");
    const QString entry = cp1256::toUnicode(term);
    for (const QString& existing : items) {
        if (existing == entry)
            return QStringLiteral("عبارت مورد جستجو نمي تواند تکراري باشد.");
    }
    items.append(entry);
    return {};
}

QString refuseSearch(const SearchCriteria& criteria)
{
    // The list check applies only to types 1 and 2 and comes first, so its message wins. The group
    // check applies to every type.
    if (criteria.searchType != 0 && criteria.items.isEmpty())
        return QStringLiteral(".حد اقل یک عبارت جهت جستجوی ")
               + searchTypeCaption(criteria.searchType) + QStringLiteral(" مورد نیاز است");
    if (!criteria.checkedGroups.contains(true))
        return QStringLiteral("لطفاً يکي از مجموعه ها را انتخاب فرماييد.");
    return {};
}

QString searchButtonCaption(const QString& editText, const QStringList& items)
{
    // An edit field holding only blanks counts as empty here.
    if (trimmedTerm(editText).isEmpty() && items.isEmpty())
        return QStringLiteral("نمايش تمام مصوبات");
    return QStringLiteral("جستجو");
}

} // namespace dorvina::search
