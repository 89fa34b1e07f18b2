// The table of commands: each one's name, summary, text and handler, in the order the help
// lists them.

#include "Cli.h"

namespace dorvina::cli {
namespace {

// Every usage text follows the layout the help, the manual page, the completion and the refusals
// read: "usage: dorvina ..." lines, continuation lines that start with spaces, then description
// lines indented by two spaces, each ending in a line feed.
constexpr char kMakedbUsage[] =
    "usage: dorvina makedb [--rules N] [--seed S] [--out PATH] [--force]\n"
    "  Writes a generated demonstration database of N rules (5000 unless given) to PATH\n"
    "  (Db.mdb unless given), with its search index. The same seed gives the same file. An\n"
    "  existing file is replaced only with --force; the new file appears whole or not at all.\n";
// The refusal line quotes this synopsis, so its options must match what the sql handler's grammar
// accepts.
constexpr char kSqlUsage[] =
    "usage: dorvina sql [--db PATH] [--explain] [--verbose] STATEMENT\n"
    "  Runs one statement in the rules database's dialect and writes its rows, tab separated\n"
    "  after a header of column names. --explain tells, for each LIKE on a title or body,\n"
    "  whether the search index or a scan answers it, and runs nothing; --verbose says whether\n"
    "  the search index is in use, and why not when it is not.\n";
constexpr char kIndexUsage[] =
    "usage: dorvina index [--db PATH] [--drop]\n"
    "  Builds the search index of a database made elsewhere, or removes it with --drop.\n";
constexpr char kNormalizeUsage[] =
    "usage: dorvina normalize fold|basic|similar [TEXT]\n"
    "  Shows what the search makes of a text: fold (keheh written as kaf), basic (the pattern\n"
    "  matching either kaf, the yeh and either word joint) or similar (also the heh, hamza, waw\n"
    "  and alef families). Without TEXT, each line of standard input.\n";
// The second and third lines start with spaces aligned under the first option, so they are read as
// more synopsis and not as description.
constexpr char kSearchUsage[] =
    "usage: dorvina search [--db PATH] [--type 0|1|2] [--term TEXT] [--item TEXT]...\n"
    "                      [--place 0|1|2] [--exact] [--no-similar] [--group N]...\n"
    "                      [--from Y/M/D] [--to Y/M/D] [--statement]\n"
    "  Searches as the search panel does and lists the rules found, newest first. --type: 0\n"
    "  one term, 1 any of the listed terms, 2 all of them; --place: 0 title, 1 body, 2 both;\n"
    "  --group: the rule groups to search (the second unless given); --from and --to: the\n"
    "  solar approval dates, as an import takes them (1390/1/1, 1390-01-01, in ASCII, Persian\n"
    "  or Arabic-Indic digits); a day the solar calendar does not have is refused.\n"
    "  --statement prints the statement instead of running it.\n";
constexpr char kSubjectUsage[] =
    "usage: dorvina subject [--db PATH] --main TEXT [--sub TEXT] [--statement]\n"
    "  Lists the rules of a subject, or with --statement prints the statement.\n";
// The field list is part of the description; it has to be kept in step with the columns show
// prints.
constexpr char kShowUsage[] =
    "usage: dorvina show [--db PATH] ID [--html]\n"
    "  Without --html: a header line and the rule's row, tab separated, with the fields the\n"
    "  rule viewer shows: Id Title ApprovalDate RuleGroup Mansokh Body TarikheTaeed\n"
    "  ShomareEblaghie TarikheEblaghie TarikheEnteshar TarikheEmza RooznameRasmi Parvande\n"
    "  (the identity record as the viewer shows it).\n"
    "  --html: the rule's page as the viewer's browser receives it, in UTF-8.\n"
    "  A rule that does not exist is reported on standard error, with exit status 1.\n";
// Three synopsis lines, one per action; the second and third start with spaces and so count as
// continuations of the first.
constexpr char kBasketUsage[] =
    "usage: dorvina basket [--db PATH] list\n"
    "       dorvina basket [--db PATH] add ID NOTE\n"
    "       dorvina basket [--db PATH] remove BASKETID\n"
    "  list: the basket list's rows (basket rows whose rule and group exist).\n"
    "  add: saves NOTE for rule ID as the basket window does for a rule just shown: a rule\n"
    "  with a stored (non-empty) note gets the note of every one of its rows rewritten; any\n"
    "  other rule gets a new row.\n"
    "  remove: deletes the basket row whose Id is BASKETID.\n"
    "  A rule or basket row that does not exist is reported on standard error, with exit\n"
    "  status 1, and nothing is written.\n";
constexpr char kGlossaryUsage[] =
    "usage: dorvina glossary [--db PATH] [TEXT]\n"
    "  Lists what the glossary window lists: every entry when no text is given, else the\n"
    "  entries for TEXT typed into its box.\n";
// Two forms under one command: terms and years are actions taken from the operands, each with its
// own options.
constexpr char kReportUsage[] =
    "usage: dorvina report terms [--db PATH] [--png FILE] [--svg FILE]\n"
    "       dorvina report years [--db PATH] [--group N] [--from YEAR] [--to YEAR]\n"
    "                            [--keyword TEXT] [--ascending] [--png FILE] [--svg FILE]\n"
    "  The bars of a chart of the reports screen, as a label and a value per line: the rules\n"
    "  of each parliamentary term, or of each year of a group (with a keyword in the title,\n"
    "  newest year first unless --ascending). --from and --to take a solar year from 1 to\n"
    "  9999 (in any digits). --png and --svg also draw the chart.\n";

// The longest text; each of its lines still begins with two spaces, so the whole of it is taken as
// description.
constexpr char kImportUsage[] =
    "usage: dorvina import [--db PATH] [--replace] [--dry-run] FILE...\n"
    "  Adds the rules of each FILE to the database, in one transaction: a mistake anywhere\n"
    "  stops the import with the file, the line and the reason, and leaves the database as\n"
    "  it was. A FILE is JSON Lines (UTF-8, one rule per line, an object with the fields id,\n"
    "  title, group, approval_date, body, repealed, publication, executors, subjects,\n"
    "  repeals and repealed_by; title, group and approval_date are required), or a folder\n"
    "  holding one .csv file of the same fields (list fields as JSON) with the bodies in\n"
    "  .txt or .htm files named by its column body_file (regular files inside the folder,\n"
    "  up to 64 MB each). A rule without an id gets the next free one; group is a group id,\n"
    "  or a title (a new title makes a new group); approval_date is a solar year/month/day\n"
    "  in ASCII, Persian or Arabic-Indic digits. Text with NUL characters, or UTF-16\n"
    "  without its byte-order mark, is refused. Every text is brought into the database's\n"
    "  letters on the way in (yeh, digits, tatweel, vowel marks, joints, directional marks,\n"
    "  line breaks); the report counts what changed. The\n"
    "  search index is brought up to date with the rules.\n"
    "  --replace: a rule whose id exists is replaced (without it, such an id is refused).\n"
    "  --dry-run: everything is read and checked, and nothing is written.\n";
constexpr char kExportUsage[] =
    "usage: dorvina export [--db PATH] [--group N]... FILE\n"
    "  Writes the rules (of the groups given, or all) to FILE as JSON Lines in the form\n"
    "  dorvina import reads, one rule per line in the order of their ids: importing the\n"
    "  file into a database without those rules gives back the same rules.\n";

// The order here is the order the help lists; it is not alphabetical. name is matched exactly by
// findCommand, summary feeds the completion, and usage is what "--help" prints and refusals quote.
const Command kCommands[] = {
    {"search", "search the rules as the search panel does", kSearchUsage, searchCommand},
    {"subject", "list the rules of a subject", kSubjectUsage, subjectCommand},
    {"show", "print a rule, or its page", kShowUsage, showCommand},
    {"basket", "list, add or remove basket notes", kBasketUsage, basketCommand},
    {"glossary", "look terms up in the glossary", kGlossaryUsage, glossaryCommand},
    {"report", "count the rules per term or per year, or chart them", kReportUsage,
     reportCommand},
    {"import", "bring rules in from JSON Lines or a folder of files", kImportUsage,
     importCommand},
    {"export", "write rules out as JSON Lines", kExportUsage, exportCommand},
    {"sql", "run a statement", kSqlUsage, sqlCommand},
    {"makedb", "write a demonstration database", kMakedbUsage, makedbCommand},
    {"index", "build or remove the search index", kIndexUsage, indexCommand},
    {"normalize", "show what the search makes of a text", kNormalizeUsage, normalizeCommand},
};

} // namespace

// A view over the static table; it stays valid for the whole run of the program.
std::span<const Command> commands()
{
    return kCommands;
}

// A linear search with an exact, case-sensitive match: "Search" or "--help" finds nothing and
// gives null.
const Command* findCommand(const QString& name)
{
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace dorvina::cli
