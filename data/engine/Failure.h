#pragma once

#include <QString>

#include <stdexcept>

namespace dorvina {

// The base of the program's own failures (the engine's DbError, the user store's and the rule
// import's errors): each carries its readable text as message(), which the guard shows in the
// error box; what() holds the same text in UTF-8.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& message)
        : std::runtime_error(message.toStdString()),
          m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace dorvina
