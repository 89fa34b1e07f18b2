#include "Help.h"

#include "ImportCommands.h"
#include "MakeDb.h"

#include <QStringList>

namespace dorvina::cli {

const char kMakedbUsage[] =
    "usage: dorvina makedb [--rules N] [--seed S] [--out PATH] [--force]\n"
    "  Writes a generated demonstration database of N rules (5000 unless given) to PATH\n"
    "  (Db.mdb unless given), with its search index. The same seed gives the same file. An\n"
    "  existing file is replaced only with --force; the new file appears whole or not at all.\n";
const char kSqlUsage[] =
    "usage: dorvina sql [--db PATH] [--explain] [--verbose] STATEMENT\n"
    "  Runs one statement in the rules database's dialect and writes its rows, tab separated\n"
    "  after a header of column names. --explain tells, for each LIKE on a title or body,\n"
    "  whether the search index or a scan answers it, and runs nothing; --verbose says whether\n"
    "  the search index is in use, and why not when it is not.\n";
const char kIndexUsage[] =
    "usage: dorvina index [--db PATH] [--drop]\n"
    "  Builds the search index of a database made elsewhere, or removes it with --drop.\n";
const char kNormalizeUsage[] =
    "usage: dorvina normalize fold|basic|similar [TEXT]\n"
    "  Shows what the search makes of a text: fold (keheh written as kaf), basic (the pattern\n"
    "  matching either kaf, the yeh and either word joint) or similar (also the heh, hamza, waw\n"
    "  and alef families). Without TEXT, each line of standard input.\n";
const char kSearchUsage[] =
    "usage: dorvina search [--db PATH] [--type 0|1|2] [--term TEXT] [--item TEXT]...\n"
    "                      [--place 0|1|2] [--exact] [--no-similar] [--group N]...\n"
    "                      [--from Y/M/D] [--to Y/M/D] [--statement]\n"
    "  Searches as the search panel does and lists the rules found, newest first. --type: 0\n"
    "  one term, 1 any of the listed terms, 2 all of them; --place: 0 title, 1 body, 2 both;\n"
    "  --group: the rule groups to search (the second unless given); --from and --to: the\n"
    "  solar approval dates, as an import takes them (1390/1/1, 1390-01-01, in ASCII, Persian\n"
    "  or Arabic-Indic digits); a day the solar calendar does not have is refused.\n"
    "  --statement prints the statement instead of running it.\n";
const char kSubjectUsage[] =
    "usage: dorvina subject [--db PATH] --main TEXT [--sub TEXT] [--statement]\n"
    "  Lists the rules of a subject, or with --statement prints the statement.\n";
const char kShowUsage[] =
    "usage: dorvina show [--db PATH] ID [--html]\n"
    "  Without --html: a header line and the rule's row, tab separated, with the fields the\n"
    "  rule viewer shows: Id Title ApprovalDate RuleGroup Mansokh Body TarikheTaeed\n"
    "  ShomareEblaghie TarikheEblaghie TarikheEnteshar TarikheEmza RooznameRasmi Parvande\n"
    "  (the identity record as the viewer shows it).\n"
    "  --html: the rule's page as the viewer's browser receives it, in UTF-8.\n"
    "  A rule that does not exist is reported on standard error, with exit status 1.\n";
const char kBasketUsage[] =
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
const char kGlossaryUsage[] =
    "usage: dorvina glossary [--db PATH] [TEXT]\n"
    "  Lists what the glossary window lists: every entry when no text is given, else the\n"
    "  entries for TEXT typed into its box.\n";
const char kReportUsage[] =
    "usage: dorvina report terms [--db PATH] [--png FILE] [--svg FILE]\n"
    "       dorvina report years [--db PATH] [--group N] [--from YEAR] [--to YEAR]\n"
    "                            [--keyword TEXT] [--ascending] [--png FILE] [--svg FILE]\n"
    "  The bars of a chart of the reports screen, as a label and a value per line: the rules\n"
    "  of each parliamentary term, or of each year of a group (with a keyword in the title,\n"
    "  newest year first unless --ascending). --from and --to take a solar year from 1 to\n"
    "  9999 (in any digits). --png and --svg also draw the chart.\n";

namespace {

struct Command
{
    const char* name;
    const char* summary; // for the list of commands and the completion
    const char* usage;
};

const Command kCommands[] = {
    {"search", "search the rules as the search panel does", kSearchUsage},
    {"subject", "list the rules of a subject", kSubjectUsage},
    {"show", "print a rule, or its page", kShowUsage},
    {"basket", "list, add or remove basket notes", kBasketUsage},
    {"glossary", "look terms up in the glossary", kGlossaryUsage},
    {"report", "count the rules per term or per year, or chart them", kReportUsage},
    {"import", "bring rules in from JSON Lines or a folder of files", kImportUsage},
    {"export", "write rules out as JSON Lines", kExportUsage},
    {"sql", "run a statement", kSqlUsage},
    {"makedb", "write a demonstration database", kMakedbUsage},
    {"index", "build or remove the search index", kIndexUsage},
    {"normalize", "show what the search makes of a text", kNormalizeUsage},
};

const char kIntro[] =
    "dorvina: the laws and regulations reference on the command line. Every command works\n"
    "on the rules database Db.mdb in the working folder unless --db names another.\n";
const char kTail[] =
    "  dorvina help COMMAND    what a command does\n"
    "  dorvina --version       the program's version\n"
    "Exit status: 0 done, 1 the database or a file failed (or what was asked for does not\n"
    "exist), 2 the command line was refused.\n";

// A description line is indented by exactly two spaces; synopsis lines start with "usage: "
// or with the spaces that align a continued synopsis.
bool isDescription(const QString& line)
{
    return line.startsWith(QLatin1String("  ")) && line.size() > 2 && line[2] != u' ';
}

QStringList synopsisLines(const char* usage)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(usage).split(u'\n', Qt::SkipEmptyParts)) {
        if (isDescription(line))
            break;
        out << line.mid(7); // after "usage: ", or the spaces lining a continuation up
    }
    return out;
}

// Each synopsis whole, its continuation lines joined to it.
QStringList synopses(const char* usage)
{
    QStringList out;
    for (const QString& line : synopsisLines(usage)) {
        if (line.startsWith(QLatin1String("dorvina")) || out.isEmpty())
            out << line.simplified();
        else
            out.last() += u' ' + line.simplified();
    }
    return out;
}

QStringList descriptionLines(const char* usage)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(usage).split(u'\n', Qt::SkipEmptyParts))
        if (isDescription(line))
            out << line.mid(2);
    return out;
}

const Command* find(const QString& name)
{
    for (const Command& c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// Text for a roff line: backslashes and leading dots or quotes must not read as requests.
QString roff(QString text)
{
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

} // namespace

QString programVersion()
{
    return QString::fromLatin1(demo::kAppVersion);
}

QString overallHelp()
{
    QString out = QString::fromLatin1(kIntro) + QStringLiteral("\nusage:\n");
    for (const Command& c : kCommands)
        for (const QString& line : synopsisLines(c.usage))
            out += QStringLiteral("  ") + line + u'\n';
    out += QString::fromLatin1(kTail);
    return out;
}

QString commandHelp(const QString& command)
{
    const Command* c = find(command);
    return c ? QString::fromUtf8(c->usage) : QString();
}

QString refusalLine(const QString& why, const char* usage)
{
    const QStringList synopsis = synopses(usage);
    const QString name = synopsis.value(0).section(u' ', 1, 1);
    return QStringLiteral("dorvina: %1 (usage: %2; see 'dorvina help %3')\n")
        .arg(why, synopsis.join(QStringLiteral(" | ")), name);
}

QString manualPage()
{
    QString out;
    out += QStringLiteral(".TH DORVINA 1 \"\" \"Dorvina %1\" \"User Commands\"\n")
               .arg(programVersion());
    out += QStringLiteral(".SH NAME\ndorvina \\- the laws and regulations reference on the "
                          "command line\n.SH SYNOPSIS\n");
    for (const Command& c : kCommands)
        for (const QString& line : synopses(c.usage))
            out += QStringLiteral(".br\n") + roff(line) + u'\n';
    out += QStringLiteral(".br\ndorvina help COMMAND\n.br\ndorvina \\-\\-version\n");
    out += QStringLiteral(".SH DESCRIPTION\n");
    out += QStringLiteral("Dorvina is a reference of a country's laws and regulations. The "
                          "command line searches and reads the same rules database as its "
                          "two programs, DorvinaStandard and DorvinaExtended. Every command "
                          "works on the rules database Db.mdb in the working folder unless "
                          "\\-\\-db names another.\n");
    out += QStringLiteral(".SH COMMANDS\n");
    for (const Command& c : kCommands) {
        out += QStringLiteral(".TP\n.B %1\n").arg(QLatin1String(c.name));
        for (const QString& line : synopses(c.usage))
            out += roff(line) + QStringLiteral("\n.br\n");
        for (const QString& line : descriptionLines(c.usage))
            out += roff(line) + u'\n';
    }
    out += QStringLiteral(".SH EXIT STATUS\n0 done, 1 the database or a file failed (or what "
                          "was asked for does not exist), 2 the command line was refused.\n");
    out += QStringLiteral(".SH FILES\n.TP\n.I Db.mdb\nThe rules database in the working "
                          "folder. The programs DorvinaStandard and DorvinaExtended, started "
                          "from the desktop menu, keep theirs in $XDG_DATA_HOME/dorvina "
                          "(~/.local/share/dorvina).\n");
    return out;
}

QString bashCompletion()
{
    QStringList names;
    for (const Command& c : kCommands)
        names << QLatin1String(c.name);
    names << QStringLiteral("help");
    return QStringLiteral("# bash completion for dorvina\n"
                          "_dorvina()\n"
                          "{\n"
                          "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
                          "    if [[ $COMP_CWORD -eq 1 ]]; then\n"
                          "        COMPREPLY=($(compgen -W '%1 --help --version' -- \"$cur\"))\n"
                          "    elif [[ ${COMP_WORDS[1]} == help && $COMP_CWORD -eq 2 ]]; then\n"
                          "        COMPREPLY=($(compgen -W '%2' -- \"$cur\"))\n"
                          "    elif [[ ${COMP_WORDS[COMP_CWORD-1]} == --db ]]; then\n"
                          "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                          "    else\n"
                          "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                          "    fi\n"
                          "}\n"
                          "complete -F _dorvina dorvina\n")
        .arg(names.join(u' '), QStringList(names.mid(0, names.size() - 1)).join(u' '));
}

} // namespace dorvina::cli
