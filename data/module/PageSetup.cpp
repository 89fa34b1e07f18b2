#include "PageSetup.h"

#include "Codec1256.h"
#include "UiHooks.h"
#include "UserStore.h"

#include <exception>
#include <optional>

namespace dorvina {

const QString PrintPageSetup::keyPath =
    QStringLiteral("Software\\Microsoft\\Internet Explorer\\PageSetup");
const QString PrintPageSetup::programFooter =
    QStringLiteral("صفحه &p از &P&bTarvand - Dorvina - بهار 1387 ");
const QString PrintPageSetup::programMargin = QStringLiteral("0.75");
const QString PrintPageSetup::errorMessage =
    QStringLiteral("Error while getting page print values from the registry!");

namespace {

const QString nameHeader = QStringLiteral("header");
const QString nameFooter = QStringLiteral("footer");
const QString nameMarginBottom = QStringLiteral("margin_bottom");
const QString nameMarginLeft = QStringLiteral("margin_left");
const QString nameMarginRight = QStringLiteral("margin_right");

// Runs Work on the page-setup key when it exists. Errors are reported once and swallowed:
// a print must not fail because of its page setup.
template<typename Work>
void withPageSetupKey(UserStore& store, Work work)
{
    try {
        std::optional<UserStore::Key> key = store.openKey(PrintPageSetup::keyPath, false);
        if (!key)
            return;
        work(*key);
    } catch (const std::exception&) {
        messagePresenter().error(PrintPageSetup::errorMessage);
    }
}

} // namespace

void PrintPageSetup::ReadPageSetup()
{
    // Each value is stored in SavedPageSetup as soon as it is read, so an error leaves the
    // earlier ones read and the later ones as they were.
    withPageSetupKey(store_, [this](const UserStore::Key& key) {
        const auto read = [&key](const QString& name) {
            return key.readString(name).value_or(QString());
        };
        SavedPageSetup.header = read(nameHeader);
        SavedPageSetup.footer = read(nameFooter);
        SavedPageSetup.marginBottom = read(nameMarginBottom);
        SavedPageSetup.marginLeft = read(nameMarginLeft);
        SavedPageSetup.marginRight = read(nameMarginRight);
    });
}

void PrintPageSetup::WritePageSetup()
{
    withPageSetupKey(store_, [this](UserStore::Key& key) {
        key.writeString(nameHeader, SavedPageSetup.header);
        key.writeString(nameFooter, SavedPageSetup.footer);
        key.writeString(nameMarginBottom, SavedPageSetup.marginBottom);
        key.writeString(nameMarginLeft, SavedPageSetup.marginLeft);
        key.writeString(nameMarginRight, SavedPageSetup.marginRight);
    });
}

void PrintPageSetup::WriteProgramPageSetup(const QString& title)
{
    withPageSetupKey(store_, [&title](UserStore::Key& key) {
        key.writeString(nameHeader, FitHeader(QStringLiteral("&w&b ") + title));
        key.writeString(nameFooter, programFooter);
        key.writeString(nameMarginBottom, programMargin);
        key.writeString(nameMarginLeft, programMargin);
        key.writeString(nameMarginRight, programMargin);
    });
}

void PrintPageSetup::PreparePrintPageSetup(const QString& title)
{
    // Reading while the program's values are still in the store (a second prepare without a
    // restore, e.g. a preview whose restore never ran) would replace the saved user values by
    // the program's own, and the next restore would then leave the user with the program's
    // page setup for good. So the user's values are read only when the store holds them.
    if (!programValuesInStore_)
        ReadPageSetup();
    // The header is single-byte text: what the code page cannot hold becomes "?".
    WriteProgramPageSetup(cp1256::fit(title));
    programValuesInStore_ = true;
}

void PrintPageSetup::RestorePrintPageSetup()
{
    WritePageSetup();
    programValuesInStore_ = false;
}

QString PrintPageSetup::FitHeader(const QString& text)
{
    if (text.size() <= maxHeaderLength)
        return text;
    return QChar(u'\u2026') + text.left(maxHeaderLength);
}

} // namespace dorvina
