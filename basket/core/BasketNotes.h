#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dorvina {

class TSoftwareControls;

// The user's basket: notes kept for rules in table Basket.

// What the add-to-basket window is primed with for a rule: the first stored note, and
// whether the rule counts as in the basket (only a non-empty note counts).
// The note is read as Unicode, so it shows every character that was stored.
struct BasketPriming
{
    QString note;
    bool hasEntry = false;
};
BasketPriming primeBasket(TSoftwareControls& data, qint64 ruleId);

// Saves the note: rewrites the note of every row of the rule when it has an entry (as primed,
// or as the file holds it at the moment of saving), else inserts a new row. Every character of
// the note is kept, in both cases.
// A database failure is thrown (DbError); nothing is written then.
void saveBasketNote(TSoftwareControls& data, qint64 ruleId, bool hasEntry, const QString& note);

// The basket list's statement (two lines) and the removal of one basket row.
QStringList basketListStatement();
void removeBasketRow(TSoftwareControls& data, const QByteArray& basketId);

} // namespace dorvina
