// The commands on the engine itself: makedb, sql, index and normalize.

#include "Cli.h"
#include "Codec1256.h"
#include "Database.h"
#include "MakeDb.h"
#include "Normalize.h"
#include "TextIndex.h"

#include <QElapsedTimer>

#include <functional>
#include <string>

namespace dorvina::cli {

int makedbCommand(const QStringList& args, const Io& io)
{
    // --force is the only flag, and --rules, --seed and --out each take a value.
    const Grammar grammar{{"--force"}, {"--rules", "--seed", "--out"}, Grammar::Operands, false};
    Arguments a;
    // The only refusal of the reading itself is a missing value, which makedb has always
    // reported without naming the option.
    if (!readArguments(args, grammar, a).isEmpty())
        return io.refuse(QStringLiteral("an option lacks its value"));
    // Operands pass the reading but makedb takes none, so the first one is named in the refusal.
    if (!a.operands.isEmpty())
        return io.refuse(QStringLiteral("unknown argument '%1'").arg(a.operands.first()));
    demo::CorpusOptions options;
    if (a.has(QStringLiteral("--rules"))) {
        bool ok = false;
        options.rules = a.value(QStringLiteral("--rules")).toInt(&ok);
        // toInt fails on "", "1e3" or "ten", and 0 or anything above ten million is refused. The
        // default from CorpusOptions stays when --rules is absent.
        if (!ok || options.rules < 1 || options.rules > 10'000'000)
            return io.refuse(QStringLiteral("--rules takes a whole number from 1 to 10000000"));
    }
    if (a.has(QStringLiteral("--seed"))) {
        bool ok = false;
        options.seed = a.value(QStringLiteral("--seed")).toULongLong(&ok);
        // Any parsable unsigned number, including 0, is accepted as the seed.
        if (!ok)
            return io.refuse(QStringLiteral("--seed takes a whole number"));
    }
    const QString out = a.value(QStringLiteral("--out"), QStringLiteral("Db.mdb"));
    // The default "Db.mdb" applies only when --out is absent, so an explicit empty value reaches
    // this refusal.
    if (out.isEmpty())
        return io.refuse(QStringLiteral("--out takes a file name"));
    QElapsedTimer timer;
    timer.start();
    demo::makeDatabase(out, options, a.has(QStringLiteral("--force")));
    // The rule count printed is the one asked for in options.rules, not one read back from the
    // file. A time of 2340 ms prints "2.3 s".
    print(io.out, QStringLiteral("wrote %1: %2 rules in %3 s\n")
                      .arg(out)
                      .arg(options.rules)
                      .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    return Ok;
}

int sqlCommand(const QStringList& args, const Io& io)
{
    Arguments a;
    if (const QString why = readArguments(args, {{"--explain", "--verbose"}, {}}, a);
        !why.isEmpty())
        return io.refuse(why);
    // A single operand starting with "--" is treated as an unknown option, not as a statement.
    // With two or more operands, the next check's message is given instead.
    if (a.operands.size() == 1 && a.operands.first().startsWith(QLatin1String("--")))
        return io.refuse(QStringLiteral("unknown option '%1'").arg(a.operands.first()));
    if (a.operands.size() != 1)
        return io.refuse(QStringLiteral("sql takes one statement"));
    Connection connection;
    useRulesDatabase(connection, a.db);
    // The index diagnostic goes to err so that out holds only the rows or plan. An empty reason
    // means the index is in use.
    if (a.has(QStringLiteral("--verbose"))) {
        const QString why = textindex::unusableReason(connection);
        print(io.err, QStringLiteral("search index: %1\n")
                          .arg(why.isEmpty() ? QStringLiteral("in use") : why));
    }
    // --explain prints the plan lines and returns before a Query is built, so the statement itself
    // never runs.
    if (a.has(QStringLiteral("--explain"))) {
        const QStringList lines = connection.explain(a.operands.first());
        print(io.out, lines.isEmpty() ? QStringLiteral("no LIKE on a title or body\n")
                                      : lines.join(u'\n') + u'\n');
        return Ok;
    }
    Query query(connection);
    query.setSql(a.operands.first());
    query.open();
    printRows(query, io.out);
    return Ok;
}

// Builds (or with --drop removes) the search index of a database made elsewhere.
int indexCommand(const QStringList& args, const Io& io)
{
    Arguments a;
    if (const QString why = readArguments(args, {{"--drop"}, {}}, a); !why.isEmpty())
        return io.refuse(why);
    if (!a.operands.isEmpty())
        return io.refuse(QStringLiteral("unknown argument '%1'").arg(a.operands.first()));
    Connection connection;
    useRulesDatabase(connection, a.db);
    // --drop only removes the index and returns without building.
    if (a.has(QStringLiteral("--drop"))) {
        textindex::drop(connection);
        print(io.out, QStringLiteral("removed the search index of %1\n").arg(a.db));
        return Ok;
    }
    const textindex::BuildReport r = textindex::build(connection);
    // Sizes are in decimal megabytes: 2,500,000 bytes prints "2.5 MB".
    print(io.out, QStringLiteral("indexed %1 rules: %2 words, %3 postings, %4 MB in %5 s\n")
                      .arg(r.rules)
                      .arg(r.words)
                      .arg(r.postings)
                      .arg(double(r.bytes) / 1e6, 0, 'f', 1)
                      .arg(r.seconds, 0, 'f', 1));
    return Ok;
}

int normalizeCommand(const QStringList& args, const Io& io)
{
    // The arguments are read directly, without the shared option reading: the first is the mode
    // and the optional second is the text, taken verbatim.
    if (args.isEmpty() || args.size() > 2)
        return io.refuse(QStringLiteral("normalize takes a mode and at most one text"));
    std::function<QByteArray(const QByteArray&)> routine;
    const QString mode = args.first();
    if (mode == QLatin1String("fold"))
        routine = normalize::FoldKeheh;
    else if (mode == QLatin1String("basic"))
        routine = normalize::BasicLikePattern;
    else if (mode == QLatin1String("similar"))
        routine = normalize::SimilarLikePattern;
    else
        return io.refuse(QStringLiteral("unknown mode '%1'").arg(mode));
    // The callers hand the routines windows-1256 text and turn the result back into Unicode.
    auto apply = [&](const QString& text) {
        // The lambda captures routine by reference, so it uses whichever routine the mode chose
        // above.
        return cp1256::toUnicode(routine(cp1256::fromUnicode(text)));
    };
    if (args.size() == 2) {
        print(io.out, apply(args.at(1)) + u'\n');
        return Ok;
    }
    std::string line;
    int c;
    bool pending = false;
    // Without a text operand, in is read byte by byte, and each LF-terminated line is decoded as
    // UTF-8 and normalized on its own. "a\nb" gives two output lines.
    while ((c = std::fgetc(io.in)) != EOF) {
        if (c == '\n') {
            print(io.out, apply(QString::fromStdString(line)) + u'\n');
            line.clear();
            pending = false;
        } else {
            line += char(c);
            pending = true;
        }
    }
    // A last line without a line feed is still printed, with one added. Empty input prints
    // nothing.
    if (pending)
        print(io.out, apply(QString::fromStdString(line)) + u'\n');
    return Ok;
}

} // namespace dorvina::cli
