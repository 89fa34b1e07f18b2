/*
 * Holds what every command shares. run handles the overall help, --version and "help COMMAND"
 * itself, then looks the name up in the table and calls its handler with an Io that carries the
 * command, so refusals quote its usage. readArguments splits the words into the database path,
 * options and operands as a Grammar allows; RowPrinter and printRows write escaped, tab-separated
 * UTF-8 rows. DataModule installs its controls as the program's instance while it lives. A DbError
 * or std::exception thrown by a handler becomes the Failed status, with its message on the error
 * stream.
 */
#include "Commands.h"

#include "Cli.h"
#include "Database.h"
#include "Help.h"
#include "Inbound.h"
#include "RuleImport.h"

namespace dorvina::cli {

int Io::stop(const QString& message, Status status) const
{
    print(err, message + u'\n');
    return status;
}

int Io::refuse(const QString& why) const
{
    // With a command, refusalLine builds the line with its synopsis; without one (before the name
    // is looked up), the text points at the list of commands.
    if (command)
        return stop(refusalLine(why, command->usage), Refused);
    return stop(QStringLiteral("dorvina: %1 (usage: dorvina COMMAND [ARGUMENTS]; "
                               "'dorvina --help' lists the commands)")
                    .arg(why),
                Refused);
}

bool Arguments::has(const QString& option) const
{
    // Flags are stored with an empty value, so has() is the only way to tell whether one was
    // given.
    for (const auto& [name, value] : options)
        if (name == option)
            return true;
    return false;
}

QString Arguments::value(const QString& option, const QString& fallback) const
{
    // Walks backwards so the last occurrence wins: "--group 1 --group 2" gives "2", while both
    // pairs stay in options for commands that take every value.
    for (auto it = options.crbegin(); it != options.crend(); ++it)
        if (it->first == option)
            return it->second;
    return fallback;
}

QString readArguments(const QStringList& args, const Grammar& grammar, Arguments& parsed,
                      const OptionCheck& check)
{
    const QString db = QStringLiteral("--db");
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // --db counts as valued only when the grammar takes it; otherwise it is a stray like any
        // other word.
        const bool valued = grammar.valued.contains(arg) || (grammar.takesDb && arg == db);
        if (!valued && !grammar.flags.contains(arg)) {
            // A bare "--" does not look like an option, so under OptionsRefused it becomes an
            // operand, while "--x" is refused.
            const bool looksLikeOption = arg.startsWith(QLatin1String("--")) && arg.size() > 2;
            if (grammar.strays == Grammar::AllRefused)
                return QStringLiteral("unknown argument '%1'").arg(arg);
            if (grammar.strays == Grammar::OptionsRefused && looksLikeOption)
                return QStringLiteral("unknown option '%1'").arg(arg);
            parsed.operands << arg;
            continue;
        }
        QString value;
        if (valued) {
            // A valued option given as the last word, such as a trailing "--db", is refused rather
            // than read with an empty value.
            if (i + 1 >= args.size())
                return QStringLiteral("%1 lacks its value").arg(arg);
            value = args.at(++i);
        }
        // --db never reaches check or options; when it is repeated, the last path is kept.
        if (arg == db) {
            parsed.db = value;
            continue;
        }
        // Options are checked in the order given, so the reason returned is that of the first
        // option that fails.
        if (check)
            if (const QString why = check(arg, value); !why.isEmpty())
                return why;
        parsed.options.append({arg, value});
    }
    // Catches "--db ''": the path would otherwise be empty.
    if (grammar.takesDb && parsed.db.isEmpty())
        return QStringLiteral("--db takes a file name");
    return {};
}

RowPrinter::RowPrinter(std::FILE* out, const QStringList& header) : m_out(out)
{
    add(header);
}

void RowPrinter::add(const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_text += u'\t';
        m_text += escapeField(fields.at(i));
    }
    m_text += u'\n';
    // 1 << 20 is 1,048,576 UTF-16 units; the buffer is written once it passes that, so finish()
    // must be called or the rows after the last write are lost.
    if (m_text.size() > 1 << 20) {
        print(m_out, m_text);
        m_text.clear();
    }
}

void RowPrinter::finish()
{
    print(m_out, m_text);
    m_text.clear();
}

void printRows(Query& query, std::FILE* out)
{
    // A statement without columns prints nothing, not even a header line.
    if (query.fieldCount() == 0)
        return;
    RowPrinter rows(out, query.fieldNames());
    QStringList fields;
    for (query.first(); !query.eof(); query.next()) {
        fields.clear();
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << query.field(i).asString();
        rows.add(fields);
    }
    rows.finish();
}

// Unlike DataModule, this also names Rules as the connection's required table.
void useRulesDatabase(Connection& connection, const QString& db)
{
    connection.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    connection.setRequiredTable(QStringLiteral("Rules"));
}

DataModule::DataModule(const QString& db)
{
    installSoftwareControls(&controls);
    controls.ADOConnection1.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
}

// Uninstalls the controls, so the installed instance is gone once this module is destroyed.
DataModule::~DataModule()
{
    installSoftwareControls(nullptr);
}

// Backslash is escaped too, which keeps the escaping reversible: a real tab becomes "\t", while
// the two characters backslash and t become "\\t".
QString escapeField(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void print(std::FILE* f, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Writes raw UTF-8 with no line feed added and no flush.
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), f);
}

QString solarDateOption(const QString& option, const QString& value, QString& why)
{
    QString reason;
    // The value is normalized before it is read; an empty result means refusal, with the reason
    // appended, e.g. "--from '1390/13/1' " followed by that reason.
    const QString date = ruleio::solarDate(inbound::normalized(value), &reason);
    if (date.isEmpty())
        why = QStringLiteral("%1 '%2' %3").arg(option, value, reason);
    return date;
}

QString solarYearOption(const QString& option, const QString& value, QString& why)
{
    const QString digits = inbound::normalized(value).trimmed();
    // At most four characters after normalization, and each of them an ASCII digit: "12345" or
    // "13a0" leaves ok false, and the range check below refuses it.
    bool ok = !digits.isEmpty() && digits.size() <= 4;
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    const int year = ok ? digits.toInt() : 0;
    if (year < kFirstYear || year > kLastYear) {
        why = QStringLiteral("%1 takes a solar year from %2 to %3, not '%4'")
                  .arg(option)
                  .arg(kFirstYear)
                  .arg(kLastYear)
                  .arg(value);
        return {};
    }
    // Zero-padded to four digits: "90" gives "0090".
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

int run(const QStringList& allArgs, std::FILE* in, std::FILE* out, std::FILE* err)
{
    const Io io{in, out, err};
    if (allArgs.isEmpty())
        return io.refuse(QStringLiteral("no command given"));
    QStringList args = allArgs;
    const QString name = args.takeFirst();
    // "help" with no argument, "--help" and "-h" all print the overall help.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")
        || (name == QLatin1String("help") && args.isEmpty())) {
        print(out, overallHelp());
        return Ok;
    }
    if (name == QLatin1String("--version")) {
        print(out, QStringLiteral("dorvina %1\n").arg(programVersion()));
        return Ok;
    }
    if (name == QLatin1String("help")) {
        // Only exactly one argument is looked up: "help a b" is refused with "help takes one
        // command".
        const QString text = args.size() == 1 ? commandHelp(args.first()) : QString();
        if (text.isEmpty())
            return io.refuse(args.size() == 1 ? QStringLiteral("no command '%1'").arg(args.first())
                                              : QStringLiteral("help takes one command"));
        print(out, text);
        return Ok;
    }
    const Command* command = findCommand(name);
    if (!command)
        return io.refuse(name.startsWith(u'-') ? QStringLiteral("unknown option '%1'").arg(name)
                                               : QStringLiteral("unknown command '%1'").arg(name));
    // "dorvina COMMAND --help" is "dorvina help COMMAND".
    if (args.contains(QStringLiteral("--help"))) {
        print(out, QString::fromUtf8(command->usage));
        return Ok;
    }
    // The io above has no command; this one makes the handler's refusals quote this command's
    // usage.
    const Io commandIo{in, out, err, command};
    try {
        return command->handler(args, commandIo);
    } catch (const DbError& e) {
        // Errors thrown out of a handler are printed as they stand and give Failed, not the
        // Refused status that a refusal gives.
        return io.stop(e.message(), Failed);
    } catch (const std::exception& e) {
        return io.stop(QString::fromUtf8(e.what()), Failed);
    }
}

} // namespace dorvina::cli
