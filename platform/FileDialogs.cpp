#include "FileDialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendar>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace dorvina {
namespace {

const QLocale& persian()
{
    static const QLocale locale(QLocale::Persian, QLocale::Iran);
    return locale;
}

QString persianFileSize(qint64 bytes)
{
    static const char16_t* const units[] = {u"کیلوبایت", u"مگابایت", u"گیگابایت",
                                            u"ترابایت"};
    if (bytes < 1024)
        return persian().toString(bytes) + QStringLiteral(" بایت");
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024 && unit + 1 < int(std::size(units))) {
        value /= 1024;
        ++unit;
    }
    return persian().toString(value, 'f', value < 10 ? 1 : 0) + u' '
           + QString::fromUtf16(units[unit]);
}

// A folder, or a file by its suffix in capitals kept left to right ("پرونده PNG").
QString persianFileKind(const QFileInfo& info)
{
    if (info.isRoot())
        return QStringLiteral("درایو");
    if (info.isDir())
        return QStringLiteral("پوشه");
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return QStringLiteral("پرونده");
    return QStringLiteral("پرونده ") + QChar(0x2066) + suffix.toUpper() + QChar(0x2069);
}

// The day in the solar calendar of the program's dates where the toolkit has it.
QString persianTime(const QDateTime& time)
{
    if (!time.isValid())
        return {};
    const QCalendar solar(QCalendar::System::Jalali);
    return persian().toString(time, QStringLiteral("yyyy/MM/dd HH:mm"),
                              solar.isValid() ? solar : QCalendar());
}

// The size, kind and date columns in Persian. The toolkit takes them from the system's
// locale and from untranslated type names, so on a Latin desktop they read "KiB", "Folder"
// and "AM". The name column passes through: the dialog takes its text as the chosen name.
class PersianFileDetails final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == 0)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : persianFileSize(files->size(source));
        case 2:
            return persianFileKind(info);
        case 3:
            return persianTime(files->lastModified(source));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// Draws each name in its own direction inside a right-to-left view, isolated from the view's:
// a Latin name left to right, a Persian one right to left, so that "01-start.png" is not shown
// as "start.png-01". The text is changed for drawing only; the model keeps the name, which the
// dialog takes as the chosen one. `places` for the dialog's list of places, whose own delegate
// greys out a place that is not there; this one keeps doing so.
class IsolatedNames final : public QStyledItemDelegate
{
public:
    IsolatedNames(bool places, QObject* parent) : QStyledItemDelegate(parent), m_places(places)
    {
    }

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        const QString text = QStyledItemDelegate::displayText(value, locale);
        return text.isEmpty() ? text : QChar(0x2068) + text + QChar(0x2069);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->setLayoutDirection(Qt::LeftToRight);
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The list of places tells a missing place by a false value of its role after the
        // file path's.
        if (m_places) {
            const QVariant enabled = index.data(Qt::UserRole + 2);
            if (enabled.typeId() == QMetaType::Bool && !enabled.toBool())
                option->state &= ~QStyle::State_Enabled;
        }
    }

private:
    bool m_places;
};

// The folder and file-type boxes draw their text through the style, whose painter lays text
// out in the application's direction: a path "/tmp/charts" would read "tmp/charts/". This style
// lays a box's text out left to right; the box itself stays right to left.
class LeftToRightText final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole role = QPalette::NoRole) const override
    {
        painter->save();
        painter->setLayoutDirection(Qt::LeftToRight);
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
        painter->restore();
    }
};

} // namespace

void makeFileDialogPersian(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setProxyModel(new PersianFileDetails(&dialog));
    if (auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")))
        list->setItemDelegate(new IsolatedNames(false, list));
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        tree->setItemDelegateForColumn(0, new IsolatedNames(false, tree));
        // Size, kind and date as wide as they are; the name takes the rest.
        for (int column = 1; column <= 3; ++column)
            tree->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (auto* places = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar")))
        places->setItemDelegate(new IsolatedNames(true, places));
    // The name box holds a name; the folder and file-type boxes paths and patterns.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setLayoutDirection(Qt::LeftToRight);
    auto* style = new LeftToRightText(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(&dialog);
    for (const char* name : {"lookInCombo", "fileTypeCombo"})
        if (auto* box = dialog.findChild<QComboBox*>(QLatin1String(name)))
            box->setStyle(style);
    // The captions alone, as in the program's message boxes: the style's pictures would sit on
    // the Persian captions.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* button : buttons->buttons())
            button->setIcon(QIcon());
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
}

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filters)
{
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filters);
    makeFileDialogPersian(dialog);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace dorvina
