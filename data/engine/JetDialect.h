#pragma once

#include <QString>

// Statements arrive in the dialect of the rules database ("top n", double-quoted texts,
// [names], true/false, a closing ";") and are handed to SQLite in its own dialect. The
// translation goes token by token, so nothing inside a quoted text is ever touched.
namespace dorvina::jet {

// Throws DbError with a message for a broken statement (an unclosed quote or bracket,
// characters after the closing ";", "top" without a number).
QString translate(const QString& statement);

} // namespace dorvina::jet
