#pragma once

// What the commands share: the table they are listed in, the one way arguments are read, the
// one way a command line is refused, the one way rows are printed.

#include "Commands.h"
#include "SoftwareControls.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <span>
#include <utility>

namespace dorvina {
class Connection;
class Query;
} // namespace dorvina

namespace dorvina::cli {

struct Command;

// One run of a command: its streams, and its entry in the table (whose synopsis a refusal
// quotes; none while the command itself is being looked for).
struct Io
{
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
    const Command* command = nullptr;

    // Every refusal and failure goes through here: `message` and a line feed on the error
    // stream; gives back `status`.
    int stop(const QString& message, Status status) const;
    // A refused command line, on one line: "dorvina: WHY (usage: SYNOPSIS; see 'dorvina help
    // NAME')" for a command, else the way to the list of commands. The refused status.
    int refuse(const QString& why) const;
};

// A command's arguments after its name (`--help` already taken care of); the exit status.
using Handler = int (*)(const QStringList& args, const Io& io);

// The table of commands, in the order the help lists them. `usage`: lines "usage: dorvina
// ..." (continued by lines of spaces and more synopsis), then what the command does, each of
// its lines indented by two spaces. The help, the manual page, the completion and the
// refusals are all made from it.
struct Command
{
    const char* name;
    const char* summary; // for the completion
    const char* usage;
    Handler handler;
};
std::span<const Command> commands();
// The command of that name; null when there is none.
const Command* findCommand(const QString& name);

// What a command's arguments may hold.
struct Grammar
{
    QStringList flags;  // options that stand alone
    QStringList valued; // options followed by their value
    // A word that is none of those: an operand (which the command checks), an operand unless
    // it looks like an option ("--" and more: refused as an unknown option), or refused as an
    // unknown argument.
    enum Strays { Operands, OptionsRefused, AllRefused } strays = Operands;
    bool takesDb = true; // `--db PATH`, the rules database (Db.mdb unless given)
};

// The arguments as read, in the order given.
struct Arguments
{
    QString db = QStringLiteral("Db.mdb");
    QList<std::pair<QString, QString>> options; // flags with an empty value
    QStringList operands;

    bool has(const QString& option) const;
    // The value given last, or `fallback`.
    QString value(const QString& option, const QString& fallback = {}) const;
};

// Checks one option as it is read: the refusal reason, or empty text.
using OptionCheck = std::function<QString(const QString& option, const QString& value)>;

// Reads the arguments in order: each option checked as it comes, a value missing or an empty
// --db refused. The refusal reason, or empty text when everything was understood.
QString readArguments(const QStringList& args, const Grammar& grammar, Arguments& parsed,
                      const OptionCheck& check = {});

// Tab-separated rows after a header line, every field escaped; written out in pieces of
// about a megabyte, the rest by finish().
class RowPrinter
{
public:
    RowPrinter(std::FILE* out, const QStringList& header);
    void add(const QStringList& fields);
    void finish();

private:
    std::FILE* m_out;
    QString m_text;
};

// The rows of an opened query, after a header of its column names; nothing for a statement
// without columns.
void printRows(Query& query, std::FILE* out);

// The connection on the rules database at `db`.
void useRulesDatabase(Connection& connection, const QString& db);

// The data module on the rules database at `db`, installed as the program's one instance
// while it lives.
class DataModule
{
public:
    explicit DataModule(const QString& db);
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    TSoftwareControls controls; // the page setup is never touched here
};

// The handlers of the table.
int makedbCommand(const QStringList& args, const Io& io);
int sqlCommand(const QStringList& args, const Io& io);
int indexCommand(const QStringList& args, const Io& io);
int normalizeCommand(const QStringList& args, const Io& io);
int searchCommand(const QStringList& args, const Io& io);
int subjectCommand(const QStringList& args, const Io& io);
int showCommand(const QStringList& args, const Io& io);
int basketCommand(const QStringList& args, const Io& io);
int glossaryCommand(const QStringList& args, const Io& io);
int reportCommand(const QStringList& args, const Io& io);
int importCommand(const QStringList& args, const Io& io);
int exportCommand(const QStringList& args, const Io& io);

} // namespace dorvina::cli
