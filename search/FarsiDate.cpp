/*
 * Builds a fixed 137 by 21 pixel picker of three pick-only drop-down lists, year, month and day
 * from left to right. Each list holds zero-padded entries, and the three are read back as one
 * slash-joined string. Every fill goes through appendKeepingSelection, so added entries never
 * change the selection. ResetLists empties all three lists and refills only month and day, leaving
 * years to AddYears.
 */
#include "FarsiDate.h"

#include <QComboBox>

namespace dorvina {
namespace {

QComboBox* makeList(QWidget* parent, int left, int width)
{
    auto* list = new QComboBox(parent);
    list->setEditable(false);
    list->setGeometry(left, 0, width, 21);
    list->setFocusPolicy(Qt::StrongFocus);
    return list;
}

// Pads to two digits: 7 gives "07" and 12 stays "12".
QString twoDigits(int n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

// A drop-down list selects its first entry by itself when entries arrive in an empty list;
// appending must not change what the user sees as selected.
template<typename Append>
void appendKeepingSelection(QComboBox* list, Append&& append)
{
    // An empty list has index -1 and would show entry 0 after the append, so the old index is put
    // back.
    const int selected = list->currentIndex();
    append();
    list->setCurrentIndex(selected);
}

} // namespace

TFarsiDate::TFarsiDate(QWidget* parent)
    : QWidget(parent),
      Year(makeList(this, 0, 57)),
      Month(makeList(this, 55, 42)),
      Day(makeList(this, 95, 42))
{
    // The lists stay year, month, day from left to right whatever the reading order.
    setLayoutDirection(Qt::LeftToRight);
    // The lists overlap by two pixels: year ends at 57 where month starts at 55, and month ends at
    // 97 where day starts at 95. Raising month, then day, keeps the later list on top.
    Month->raise();
    Day->raise();
    setFixedSize(137, 21);
    setFocusPolicy(Qt::TabFocus);
    // Tab focus lands on the year list.
    setFocusProxy(Year);
    FillDaysAndMonths();
}

void TFarsiDate::ResetLists()
{
    Year->clear();
    Day->clear();
    Month->clear();
    FillDaysAndMonths();
}

void TFarsiDate::FillDaysAndMonths()
{
    appendKeepingSelection(Day, [this] {
        for (int d = 1; d <= 31; ++d)
            Day->addItem(twoDigits(d));
    });
    appendKeepingSelection(Month, [this] {
        for (int m = 1; m <= 12; ++m)
            Month->addItem(twoDigits(m));
    });
}

void TFarsiDate::AddYears(int first, int last)
{
    appendKeepingSelection(Year, [&] {
        for (int y = first; y <= last; ++y)
            Year->addItem(QString::number(y));
    });
}

void TFarsiDate::SelectDate(int year, int month, int day)
{
    // Out-of-range numbers clear the selection, so day 0 or day 32 gives index -1.
    Day->setCurrentIndex(day >= 1 && day <= Day->count() ? day - 1 : -1);
    Month->setCurrentIndex(month >= 1 && month <= Month->count() ? month - 1 : -1);
    const QString wanted = QString::number(year);
    for (int i = 0; i < Year->count(); ++i) {
        if (Year->itemText(i) == wanted) {
            Year->setCurrentIndex(i);
            break;
        }
    }
}

QString TFarsiDate::text() const
{
    // With year 1380 and day 05 selected but no month, the result is "1380//05".
    return Year->currentText() + QLatin1Char('/') + Month->currentText() + QLatin1Char('/')
           + Day->currentText();
}

} // namespace dorvina
