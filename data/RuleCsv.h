#pragma once

// The pieces of the rule importer that read its CSV form and decode text files (internal to
// RuleImport.cpp; see RuleImport.h for the forms).

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace dorvina::ruleio {

// What is wrong with a record, before the importer says where it is.
struct Refusal
{
    QString why;
};

[[noreturn]] inline void refuse(const QString& why)
{
    throw Refusal{why};
}

// Nothing but ASCII digits, and at least one.
bool isDigits(const QString& s);

// Text in UTF-8 (with or without its mark), in UTF-16 with its mark, or else windows-1256.
QString decodedText(const QByteArray& bytes);

namespace csv {

// A record of a CSV text: the line it starts on and its cells.
struct Record
{
    qint64 line;
    QStringList cells;
};

// The records of a CSV text (RFC 4180: commas, double quotes, quoted line breaks); blank lines
// are skipped. Refuses a quoted cell left open.
std::vector<Record> records(const QString& text);

// Whether a header names a column of the CSV form.
bool isColumn(const QString& name);

// A record as the JSON object of the same rule: ids as numbers, the publication's columns
// gathered into its object, list columns parsed, the body read from its body_file in `folder`.
QJsonObject object(const QStringList& header, const QStringList& cells, const QDir& folder);

} // namespace csv
} // namespace dorvina::ruleio
