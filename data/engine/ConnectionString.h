#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace dorvina {

// A connection string: pairs "key=value" separated by ";". A value may stand in double
// quotes (then it may hold ";", and a doubled quote stands for one); "" is an empty value.
// Keys are matched without regard to case.
class ConnectionString
{
public:
    explicit ConnectionString(const QString& text);

    QString value(const QString& key) const; // empty when missing
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    QString toString() const;

private:
    QList<QPair<QString, QString>> m_pairs;
};

} // namespace dorvina
