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

// The most one text from outside may hold: a line of JSON Lines, a body file.
constexpr qint64 kMaxTextBytes = 64 << 20;

// Nothing but ASCII digits, and at least one.
bool isDigits(const QString& s);

// Whether bytes without a byte-order mark look like UTF-16: NUL or Arabic-block high bytes
// (0x00, 0x06) at half or more of the odd or of the even places, which neither UTF-8 nor
// windows-1256 text has.
bool looksLikeUtf16(const char* data, qint64 size);

// The first field that one object of a JSON text (parsed without an error) gives twice, or
// empty: QJsonDocument keeps one of the two silently.
QString duplicateKey(const char* json, qint64 size);

// Text in UTF-8 (with or without its mark), in UTF-16 with its mark, or else windows-1256.
// Refuses bytes that look like UTF-16 without a mark rather than storing them as garbage.
QString decodedText(const QByteArray& bytes);

// Opens a file for reading only when it is a regular file: a FIFO, a device or a socket is
// refused without a read (opened without blocking, then examined). The open descriptor, or -1
// with the reason in `why`.
int openRegularFile(const QString& path, QString* why);

// A file of the folder (a CSV's body_file, the CSV itself) by a name relative to it: a regular
// file whose real path (links followed) lies inside `folder`, of at most `limit` bytes, read no
// further than its size when opened (a file may grow while it is read). Refuses with the
// reason, for the caller to name the file.
QByteArray folderFileBytes(const QDir& folder, const QString& name, qint64 limit);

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
// gathered into its object, list columns parsed, the body read from its body_file in `folder`
// (folderFileBytes, at most `bodyLimit` bytes). Refuses a NUL character in any cell and a record
// giving both body and body_file.
QJsonObject object(const QStringList& header, const QStringList& cells, const QDir& folder,
                   qint64 bodyLimit = kMaxTextBytes);

} // namespace csv
} // namespace dorvina::ruleio
