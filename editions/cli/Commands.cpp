#include "Commands.h"

#include "Codec1256.h"
#include "Database.h"
#include "Help.h"
#include "ImportCommands.h"
#include "Inbound.h"
#include "MakeDb.h"
#include "MoreCommands.h"
#include "Normalize.h"
#include "RuleImport.h"
#include "SearchCommands.h"
#include "SoftwareControls.h"
#include "TextIndex.h"

#include <QElapsedTimer>

#include <functional>
#include <string>

namespace dorvina::cli {
namespace {

struct Io
{
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
    void print(std::FILE* f, const QString& text) const { cli::print(f, text); }
};

int refuse(const Io& io, const char* usage, const QString& why)
{
    return refuseWith(io.err, why, usage);
}

// Takes "--name VALUE" out of args; false when the value is missing.
bool takeOption(QStringList& args, const QString& name, QString& value, bool& present)
{
    const qsizetype at = args.indexOf(name);
    present = at >= 0;
    if (!present)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args.at(at + 1);
    args.remove(at, 2);
    return true;
}

int makedb(QStringList args, const Io& io)
{
    QString rules, seed, out = QStringLiteral("Db.mdb");
    bool hasRules = false, hasSeed = false, hasOut = false;
    if (!takeOption(args, QStringLiteral("--rules"), rules, hasRules)
        || !takeOption(args, QStringLiteral("--seed"), seed, hasSeed)
        || !takeOption(args, QStringLiteral("--out"), out, hasOut))
        return refuse(io, kMakedbUsage, QStringLiteral("an option lacks its value"));
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    if (!args.isEmpty())
        return refuse(io, kMakedbUsage, QStringLiteral("unknown argument '%1'").arg(args.first()));
    demo::CorpusOptions options;
    if (hasRules) {
        bool ok = false;
        options.rules = rules.toInt(&ok);
        if (!ok || options.rules < 1 || options.rules > 10'000'000)
            return refuse(io, kMakedbUsage,
                          QStringLiteral("--rules takes a whole number from 1 to 10000000"));
    }
    if (hasSeed) {
        bool ok = false;
        options.seed = seed.toULongLong(&ok);
        if (!ok)
            return refuse(io, kMakedbUsage, QStringLiteral("--seed takes a whole number"));
    }
    if (out.isEmpty())
        return refuse(io, kMakedbUsage, QStringLiteral("--out takes a file name"));
    QElapsedTimer timer;
    timer.start();
    demo::makeDatabase(out, options, force);
    io.print(io.out, QStringLiteral("wrote %1: %2 rules in %3 s\n")
                         .arg(out)
                         .arg(options.rules)
                         .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return Ok;
}

int sql(QStringList args, const Io& io)
{
    QString db = QStringLiteral("Db.mdb");
    bool hasDb = false;
    if (!takeOption(args, QStringLiteral("--db"), db, hasDb))
        return refuse(io, kSqlUsage, QStringLiteral("--db lacks its value"));
    const bool explain = args.removeAll(QStringLiteral("--explain")) > 0;
    const bool verbose = args.removeAll(QStringLiteral("--verbose")) > 0;
    if (args.size() == 1 && args.first().startsWith(QLatin1String("--")))
        return refuse(io, kSqlUsage, QStringLiteral("unknown option '%1'").arg(args.first()));
    if (args.size() != 1)
        return refuse(io, kSqlUsage, QStringLiteral("sql takes one statement"));
    Connection connection;
    connection.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    connection.setRequiredTable(QStringLiteral("Rules"));
    if (verbose) {
        const QString why = textindex::unusableReason(connection);
        io.print(io.err, QStringLiteral("search index: %1\n")
                             .arg(why.isEmpty() ? QStringLiteral("in use") : why));
    }
    if (explain) {
        const QStringList lines = connection.explain(args.first());
        io.print(io.out, lines.isEmpty() ? QStringLiteral("no LIKE on a title or body\n")
                                         : lines.join(u'\n') + u'\n');
        return Ok;
    }
    Query query(connection);
    query.setSql(args.first());
    query.open();
    if (query.fieldCount() == 0)
        return Ok;
    QStringList header;
    for (const QString& name : query.fieldNames())
        header << escapeField(name);
    QString text = header.join(u'\t') + u'\n';
    for (query.first(); !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << escapeField(query.field(i).asString());
        text += fields.join(u'\t') + u'\n';
        if (text.size() > 1 << 20) {
            io.print(io.out, text);
            text.clear();
        }
    }
    io.print(io.out, text);
    return Ok;
}

// Builds (or with --drop removes) the search index of a database made elsewhere.
int indexCommand(QStringList args, const Io& io)
{
    QString db = QStringLiteral("Db.mdb");
    bool hasDb = false;
    if (!takeOption(args, QStringLiteral("--db"), db, hasDb))
        return refuse(io, kIndexUsage, QStringLiteral("--db lacks its value"));
    const bool dropIt = args.removeAll(QStringLiteral("--drop")) > 0;
    if (!args.isEmpty())
        return refuse(io, kIndexUsage, QStringLiteral("unknown argument '%1'").arg(args.first()));
    Connection connection;
    connection.setConnectionString(TSoftwareControls::ConnectionStringFor(db));
    connection.setRequiredTable(QStringLiteral("Rules"));
    if (dropIt) {
        textindex::drop(connection);
        io.print(io.out, QStringLiteral("removed the search index of %1\n").arg(db));
        return Ok;
    }
    const textindex::BuildReport r = textindex::build(connection);
    io.print(io.out, QStringLiteral("indexed %1 rules: %2 words, %3 postings, %4 MB in %5 s\n")
                         .arg(r.rules)
                         .arg(r.words)
                         .arg(r.postings)
                         .arg(double(r.bytes) / 1e6, 0, 'f', 1)
                         .arg(r.seconds, 0, 'f', 1));
    return Ok;
}

int normalizeText(QStringList args, const Io& io)
{
    if (args.isEmpty() || args.size() > 2)
        return refuse(io, kNormalizeUsage,
                      QStringLiteral("normalize takes a mode and at most one text"));
    std::function<QByteArray(const QByteArray&)> routine;
    const QString mode = args.first();
    if (mode == QLatin1String("fold"))
        routine = normalize::FoldKeheh;
    else if (mode == QLatin1String("basic"))
        routine = normalize::BasicLikePattern;
    else if (mode == QLatin1String("similar"))
        routine = normalize::SimilarLikePattern;
    else
        return refuse(io, kNormalizeUsage, QStringLiteral("unknown mode '%1'").arg(mode));
    // The callers hand the routines windows-1256 text and turn the result back into Unicode.
    auto apply = [&](const QString& text) {
        return cp1256::toUnicode(routine(cp1256::fromUnicode(text)));
    };
    if (args.size() == 2) {
        io.print(io.out, apply(args.at(1)) + u'\n');
        return Ok;
    }
    std::string line;
    int c;
    bool pending = false;
    while ((c = std::fgetc(io.in)) != EOF) {
        if (c == '\n') {
            io.print(io.out, apply(QString::fromStdString(line)) + u'\n');
            line.clear();
            pending = false;
        } else {
            line += char(c);
            pending = true;
        }
    }
    if (pending)
        io.print(io.out, apply(QString::fromStdString(line)) + u'\n');
    return Ok;
}

} // namespace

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
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), f);
}

int refuseWith(std::FILE* err, const QString& why, const char* usage)
{
    print(err, refusalLine(why, usage));
    return Refused;
}

QString solarDateOption(const QString& option, const QString& value, QString& why)
{
    QString reason;
    const QString date = ruleio::solarDate(inbound::normalized(value), &reason);
    if (date.isEmpty())
        why = QStringLiteral("%1 '%2' %3").arg(option, value, reason);
    return date;
}

QString solarYearOption(const QString& option, const QString& value, QString& why)
{
    const QString digits = inbound::normalized(value).trimmed();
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
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

int run(const QStringList& allArgs, std::FILE* in, std::FILE* out, std::FILE* err)
{
    const Io io{in, out, err};
    // Refusals of the command itself: one line, and the way to the list of commands.
    const auto refuseCommand = [&io](const QString& why) {
        io.print(io.err, QStringLiteral("dorvina: %1 (usage: dorvina COMMAND [ARGUMENTS]; "
                                        "'dorvina --help' lists the commands)\n")
                             .arg(why));
        return Refused;
    };
    if (allArgs.isEmpty())
        return refuseCommand(QStringLiteral("no command given"));
    QStringList args = allArgs;
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")
        || (command == QLatin1String("help") && args.isEmpty())) {
        io.print(io.out, overallHelp());
        return Ok;
    }
    if (command == QLatin1String("--version")) {
        io.print(io.out, QStringLiteral("dorvina %1\n").arg(programVersion()));
        return Ok;
    }
    if (command == QLatin1String("help")) {
        const QString text = args.size() == 1 ? commandHelp(args.first()) : QString();
        if (text.isEmpty())
            return refuseCommand(args.size() == 1
                                     ? QStringLiteral("no command '%1'").arg(args.first())
                                     : QStringLiteral("help takes one command"));
        io.print(io.out, text);
        return Ok;
    }
    // "dorvina COMMAND --help" is "dorvina help COMMAND".
    if (args.contains(QStringLiteral("--help")) && !commandHelp(command).isEmpty()) {
        io.print(io.out, commandHelp(command));
        return Ok;
    }
    try {
        if (command == QLatin1String("makedb"))
            return makedb(args, io);
        if (command == QLatin1String("sql"))
            return sql(args, io);
        if (command == QLatin1String("index"))
            return indexCommand(args, io);
        if (command == QLatin1String("normalize"))
            return normalizeText(args, io);
        if (command == QLatin1String("search"))
            return searchCommand(args, io.out, io.err);
        if (command == QLatin1String("subject"))
            return subjectCommand(args, io.out, io.err);
        if (command == QLatin1String("show"))
            return showCommand(args, io.out, io.err);
        if (command == QLatin1String("basket"))
            return basketCommand(args, io.out, io.err);
        if (command == QLatin1String("glossary"))
            return glossaryCommand(args, io.out, io.err);
        if (command == QLatin1String("report"))
            return reportCommand(args, io.out, io.err);
        if (command == QLatin1String("import"))
            return importCommand(args, io.out, io.err);
        if (command == QLatin1String("export"))
            return exportCommand(args, io.out, io.err);
        return refuseCommand(command.startsWith(u'-')
                                 ? QStringLiteral("unknown option '%1'").arg(command)
                                 : QStringLiteral("unknown command '%1'").arg(command));
    } catch (const DbError& e) {
        io.print(io.err, e.message() + u'\n');
        return Failed;
    } catch (const std::exception& e) {
        io.print(io.err, QString::fromUtf8(e.what()) + u'\n');
        return Failed;
    }
}

} // namespace dorvina::cli
