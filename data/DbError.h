#pragma once

#include <QString>

#include <stdexcept>

namespace dorvina {

// The one exception of the engine layer: every failure of a connection, a statement or a
// field conversion raises it with the engine's message text.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()),
          m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace dorvina
