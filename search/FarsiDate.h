#pragma once

#include <QWidget>

class QComboBox;

namespace dorvina {

// A date of the Persian calendar picked from three lists: year, month and day. No calendar
// arithmetic and no validation: every month offers the days 01 to 31, and the value is the
// plain text of the three lists joined by slashes (compared as text with stored dates).
class TFarsiDate : public QWidget
{
    Q_OBJECT
public:
    explicit TFarsiDate(QWidget* parent = nullptr);

    // Drop-down lists, pick only (no typing).
    QComboBox* Year;  // decimal years, ascending, empty until AddYears
    QComboBox* Month; // "01" .. "12"; entry k is month k + 1
    QComboBox* Day;   // "01" .. "31"; entry k is day k + 1

    // Empties Year, Day and Month, then refills Day and Month. Nothing is selected after it.
    void ResetLists();
    // Appends "01".."31" to Day, then "01".."12" to Month. Selections are left as they were.
    void FillDaysAndMonths();
    // Appends every year from first to last, ascending; nothing when last < first.
    void AddYears(int first, int last);
    // Selects day entry day - 1 and month entry month - 1 (no selection when out of range),
    // and the first year entry equal to the year (the year selection stays when none is).
    void SelectDate(int year, int month, int day);

    // Year "/" Month "/" Day as the lists show them; a list without selection gives "".
    QString text() const;
};

} // namespace dorvina
