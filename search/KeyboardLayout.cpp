/*
 * Keeps keyboard layout names in step with a keyboard system. KeyboardSystem holds change handlers
 * in a map keyed by increasing registration numbers and calls them on notifyLayoutChanged. The
 * default system is the installed one, or else a lazily created XkbKeyboard owned by the
 * application. Each TKeyboardLayout registers a handler when constructed and removes it when
 * destroyed. Setting any of its five names searches the installed layouts for one whose matching
 * info equals the value, activates it, and refills all five names; change notifications refill
 * them from the current layout and emit OnChange.
 */
#include "KeyboardLayout.h"

#include "XkbKeyboard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopeGuard>

#include <vector>

namespace dorvina::search {

// --- KeyboardSystem ------------------------------------------------------------------------

KeyboardSystem::KeyboardSystem(QObject* parent) : QObject(parent) {}

KeyboardSystem::~KeyboardSystem() = default;

int KeyboardSystem::addLayoutChangeHandler(ChangeHandler handler)
{
    // Numbers are never reused, so removing one registration cannot remove a later registration.
    const int registration = m_nextRegistration++;
    m_handlers.emplace(registration, std::move(handler));
    return registration;
}

void KeyboardSystem::removeLayoutChangeHandler(int registration)
{
    m_handlers.erase(registration);
}

void KeyboardSystem::notifyLayoutChanged()
{
    // Handlers may add or remove registrations (a handler can destroy a component): walk a
    // snapshot and call only those still registered, each through its own copy.
    std::vector<int> registrations;
    // The reverse walk calls the newest registration first.
    for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
        registrations.push_back(it->first);
    for (int registration : registrations) {
        const auto it = m_handlers.find(registration);
        if (it == m_handlers.end())
            continue;
        // Copied so the handler survives if it removes its own registration while it runs.
        const ChangeHandler handler = it->second;
        handler();
    }
}

// --- default system ------------------------------------------------------------------------

namespace {

QPointer<KeyboardSystem>& installedSystem()
{
    // A QPointer, so a destroyed installed system is forgotten and defaultSystem falls back to the
    // XKB one.
    static QPointer<KeyboardSystem> system;
    return system;
}

QPointer<XkbKeyboard>& xkbSystem()
{
    static QPointer<XkbKeyboard> system;
    return system;
}

bool headlessPlatform()
{
    // Without a GUI application, whether a plain core application or none, the platform does not
    // count as headless and the default display is used.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

KeyboardSystem* TKeyboardLayout::defaultSystem()
{
    if (KeyboardSystem* system = installedSystem())
        return system;
    QPointer<XkbKeyboard>& xkb = xkbSystem();
    if (!xkb) {
        // Owned by the application so that its socket notifier goes before the event loop does.
        xkb = new XkbKeyboard(headlessPlatform() ? XkbKeyboard::Connection::NoServer
                                                 : XkbKeyboard::Connection::DefaultDisplay,
                              QCoreApplication::instance());
    }
    return xkb;
}

void TKeyboardLayout::setDefaultSystem(KeyboardSystem* system)
{
    installedSystem() = system;
}

// --- TKeyboardLayout -----------------------------------------------------------------------

TKeyboardLayout::TKeyboardLayout(QObject* owner, KeyboardSystem* system)
    : QObject(owner),
      m_system(system ? system : defaultSystem())
{
    // An empty text searches nothing, so the names come from the current layout.
    SelectLayout(QString(), 0);
    if (m_system)
        m_registration = m_system->addLayoutChangeHandler([this] { HandleAppMessage(); });
}

TKeyboardLayout::~TKeyboardLayout()
{
    if (m_system && m_registration)
        m_system->removeLayoutChangeHandler(m_registration);
}

void TKeyboardLayout::setName(QString& field, const QString& value, int infoType)
{
    // An unchanged value neither reselects nor emits OnChange.
    if (value == field)
        return;
    field = value;
    // While SelectLayout is filling the fields, a stored value does not start another search.
    if (!m_updating)
        SelectLayout(value, infoType);
    emit OnChange(this);
}

void TKeyboardLayout::setLayoutName(const QString& value)
{
    setName(m_layoutName, value, KeyboardSystem::LanguageId);
}

void TKeyboardLayout::setLocalizedName(const QString& value)
{
    setName(m_localizedName, value, KeyboardSystem::LocalizedLanguage);
}

void TKeyboardLayout::setEnglishName(const QString& value)
{
    setName(m_englishName, value, KeyboardSystem::EnglishLanguage);
}

void TKeyboardLayout::setAbbreviatedName(const QString& value)
{
    setName(m_abbreviatedName, value, KeyboardSystem::AbbreviatedLanguage);
}

void TKeyboardLayout::setNativeName(const QString& value)
{
    setName(m_nativeName, value, KeyboardSystem::NativeLanguage);
}

void TKeyboardLayout::SelectLayout(const QString& text, int infoType)
{
    m_updating = true;
    // Clears the flag on every return path, including the early return without a system.
    const auto clearUpdating = qScopeGuard([this] { m_updating = false; });
    if (!m_system) {
        m_layoutName = m_localizedName = m_englishName = m_abbreviatedName = m_nativeName =
            QString();
        return;
    }

    KeyboardSystem::Layout layout = m_system->currentLayout();
    // Compared trimmed and upper-cased on both sides, so " persian " matches "Persian".
    const QString wanted = text.trimmed().toUpper();
    if (!wanted.isEmpty()) {
        // Without a match the walk leaves the last listed layout behind; its language then
        // supplies the names, as the walk always did.
        for (KeyboardSystem::Layout candidate :
             m_system->installedLayouts(KeyboardSystem::MaxLayouts)) {
            layout = candidate;
            if (m_system->localeInfo(candidate, infoType).trimmed().toUpper() == wanted) {
                m_system->activateLayout(candidate);
                break;
            }
        }
    }

    // Directly into the fields: the setters would start a new selection.
    m_layoutName = m_system->localeInfo(layout, KeyboardSystem::LanguageId);
    m_localizedName = m_system->localeInfo(layout, KeyboardSystem::LocalizedLanguage);
    m_englishName = m_system->localeInfo(layout, KeyboardSystem::EnglishLanguage);
    m_abbreviatedName = m_system->localeInfo(layout, KeyboardSystem::AbbreviatedLanguage);
    m_nativeName = m_system->localeInfo(layout, KeyboardSystem::NativeLanguage);
}

void TKeyboardLayout::configureForPersian()
{
    setLayoutName(QStringLiteral("0429"));
    setLocalizedName(QStringLiteral("Persian"));
    setEnglishName(QStringLiteral("Persian"));
    setAbbreviatedName(QStringLiteral("FAR"));
    // Ends with the alef maksura U+0649, as the system's native name of the language does.
    setNativeName(QString::fromUtf16(u"\u0641\u0627\u0631\u0633\u0649"));
}

void TKeyboardLayout::HandleAppMessage()
{
    // With empty text the names come from whichever layout is now current, and listeners then hear
    // of the change.
    SelectLayout(QString(), 0);
    emit OnChange(this);
}

} // namespace dorvina::search
