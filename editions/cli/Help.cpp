/*
 * Builds every text the program prints about itself from each command's usage string, reached
 * through commands() and findCommand. A usage string holds synopsis lines first, each starting
 * "usage: " or seven aligning spaces, then description lines indented by exactly two spaces.
 * synopsisLines, synopses and descriptionLines split that string. overallHelp, refusalLine,
 * manualPage and bashCompletion format the pieces, and roff escapes text for the manual page.
 */
#include "Help.h"

#include "Cli.h"
#include "Version.h"

#include <QStringList>

namespace dorvina::cli {

namespace {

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
    // "  Lists rules" is a description. A seven-space continuation is not, because index 2 is a
    // space. "usage: ..." is not, and neither is a line of only two spaces.
    return line.startsWith(QLatin1String("  ")) && line.size() > 2 && line[2] != u' ';
}

QStringList synopsisLines(const char* usage)
{
    QStringList out;
    // Blank lines are skipped. Reading stops at the first description, so any synopsis line
    // written after a description line is never seen.
    for (const QString& line : QString::fromUtf8(usage).split(u'\n', Qt::SkipEmptyParts)) {
        if (isDescription(line))
            break;
        // "usage: " is seven characters, so "usage: dorvina sql STATEMENT" gives "dorvina sql
        // STATEMENT". A continuation must be indented by exactly seven spaces to lose only its
        // alignment.
        out << line.mid(7); // after "usage: ", or the spaces lining a continuation up
    }
    return out;
}

// Each synopsis whole, its continuation lines joined to it.
QStringList synopses(const char* usage)
{
    QStringList out;
    for (const QString& line : synopsisLines(usage)) {
        // A line starting with "dorvina" opens a new synopsis, and any other line is appended to
        // the last one. The first line always opens one, so out.last() is never taken on an empty
        // list. simplified() collapses the alignment spaces.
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

// Text for a roff line: backslashes and leading dots or quotes must not read as requests.
QString roff(QString text)
{
    // Backslashes are escaped before the '-' replacement, or the backslash that line adds would
    // itself be doubled. "a-b\c" becomes "a\-b\ec".
    text.replace(u'\\', QStringLiteral("\\e"));
    text.replace(u'-', QStringLiteral("\\-"));
    // "\&" is a zero-width character, so a line starting with '.' or '\'' is printed instead of
    // being read as a request.
    if (text.startsWith(u'.') || text.startsWith(u'\''))
        text.prepend(QStringLiteral("\\&"));
    return text;
}

} // namespace

QString programVersion()
{
    return QString::fromLatin1(kVersion);
}

QString overallHelp()
{
    // Synopsis lines are kept unjoined, each indented two spaces, so continuation lines keep the
    // layout they have in the usage text.
    QString out = QString::fromLatin1(kIntro) + QStringLiteral("\nusage:\n");
    for (const Command& c : commands())
        for (const QString& line : synopsisLines(c.usage))
            out += QStringLiteral("  ") + line + u'\n';
    out += QString::fromLatin1(kTail);
    return out;
}

QString commandHelp(const QString& command)
{
    const Command* c = findCommand(command);
    // An unknown command gives an empty string, which is how callers can tell it is unknown.
    return c ? QString::fromUtf8(c->usage) : QString();
}

QString refusalLine(const QString& why, const char* usage)
{
    const QStringList synopsis = synopses(usage);
    // The command name is the second word of the first synopsis: "dorvina sql [--explain]
    // STATEMENT" gives "sql". An empty usage gives an empty name.
    const QString name = synopsis.value(0).section(u' ', 1, 1);
    // The three-argument arg() substitutes in one pass, so a '%1' inside why is not replaced again
    // by the synopsis or the name.
    return QStringLiteral("dorvina: %1 (usage: %2; see 'dorvina help %3')")
        .arg(why, synopsis.join(QStringLiteral(" | ")), name);
}

QString manualPage()
{
    QString out;
    out += QStringLiteral(".TH DORVINA 1 \"\" \"Dorvina %1\" \"User Commands\"\n")
               .arg(programVersion());
    out += QStringLiteral(".SH NAME\ndorvina \\- the laws and regulations reference on the "
                          "command line\n.SH SYNOPSIS\n");
    for (const Command& c : commands())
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
    for (const Command& c : commands()) {
        // Each command becomes a tagged paragraph: the bold name, its synopses separated by .br,
        // then its description lines.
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
    for (const Command& c : commands())
        names << QLatin1String(c.name);
    // "help" goes last so that mid(0, size - 1) below drops it. For commands sql and index, the
    // first word offers "sql index help --help --version", while the word after help offers "sql
    // index".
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
