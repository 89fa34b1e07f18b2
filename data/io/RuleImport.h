#pragma once

#include "Failure.h"
#include "Inbound.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace dorvina {

class Connection;

// Rules in from files and out to them, as JSON Lines: one rule per line, an object with the
// fields
//   id             whole number; optional (a rule without one gets the next free id)
//   title          text; required
//   group          a group id (a number) or a group title (a text); a title no group has
//                  makes a new group with the next id
//   approval_date  solar "y/m/d" in ASCII, Persian or Arabic-Indic digits; required
//   body           text, plain or HTML (stored as given, never interpreted)
//   repealed       true or false
//   publication    {confirmation_date, notice_number, notice_date, signature_date,
//                   gazette_number, file_number, publication_date}, all texts
//   executors      [text, ...]
//   subjects       [{main, sub, description}, ...]
//   repeals        [{rule, title, date, description}, ...]: the rules this one repeals
//   repealed_by    [{rule, title, date, description}, ...]: the rules that repeal it
// In a repeal, `rule` is the other rule's id; its title and date, when left out, are taken
// from that rule (in the database or among the imported ones).
//
// The CSV form: a folder holding one .csv file whose first line names its columns (the fields
// above, with the publication's fields as columns of their own), and the rules' bodies as .txt
// (plain text) or .htm/.html files named by the column body_file. The list fields hold their
// JSON array; ids and group ids are digits; repealed is true, false, 1, 0, yes, no or empty.
// Files and cells are UTF-8, or windows-1256 when they are not valid UTF-8.
//
// Every text goes through the inbound normalisation (Inbound.h) on its way in.
namespace ruleio {

// A mistake in the input: where it is ("rules.jsonl line 12") and what is wrong.
class InputError : public Failure
{
public:
    InputError(const QString& where, const QString& why);
};

struct ImportOptions
{
    bool replace = false; // rules whose ids exist are replaced (otherwise such an id is refused)
    bool dryRun = false;  // everything is checked, nothing is kept
};

struct ImportReport
{
    qint64 rules = 0; // read
    qint64 added = 0, replaced = 0, unchanged = 0;
    QStringList newGroups; // "15 title"
    qint64 bytes = 0;      // of the files read
    inbound::Changes changes;
    double seconds = 0; // reading, checking and writing, up to the commit
    enum class Index { None, Unchanged, Updated, Rebuilt } index = Index::None;
    qint64 indexRules = 0; // rules the index update went through
    double indexSeconds = 0;
    QString summary() const; // a few lines for people
};

// One import: everything read goes into one write transaction, kept only when every file was
// read without a mistake. The first mistake throws InputError; the transaction is then rolled
// back and the database stays as it was. After the rules, whatever is derived from them is
// brought up to date: the word index, and the titles and dates that repeal relations copy.
class RuleImport
{
public:
    RuleImport(Connection& connection, const ImportOptions& options);
    ~RuleImport();
    RuleImport(const RuleImport&) = delete;
    RuleImport& operator=(const RuleImport&) = delete;

    // A JSON Lines file, or a folder in the CSV form.
    void read(const QString& path);
    // Commits (or, for a dry run, rolls back) and reports.
    ImportReport finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

// Solar date text "y/m/d" (ASCII digits, "/" or "-") as "yyyy/mm/dd"; the reason it is not a
// date of the solar calendar in `why` otherwise (and an empty result).
QString solarDate(const QString& text, QString* why);

} // namespace ruleio
} // namespace dorvina
