#include "XkbKeyboard.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <array>

// The X headers come last: their macros (None, Bool, Status, ...) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
// XKB.h names a device class "XkbKeyboard" (value 0), unused here; it would hide the class.
#undef XkbKeyboard

namespace dorvina::search {

namespace {

struct Language
{
    const char16_t* layouts;     // XKB layout names, separated by commas
    const char16_t* id;          // type 1
    const char16_t* english;     // types 2 and 0x1001
    const char16_t* abbreviated; // type 3
    const char16_t* native;      // type 4
};

// A handful of languages; more can be added as the program meets them.
constexpr std::array<Language, 6> languages{{
    {u"ir", u"0429", u"Persian", u"FAR", u"\u0641\u0627\u0631\u0633\u0649"},
    {u"us,gb", u"0409", u"English", u"ENU", u"English"},
    {u"ara", u"0401", u"Arabic", u"ARA", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629"},
    {u"de", u"0407", u"German", u"DEU", u"Deutsch"},
    {u"fr", u"040C", u"French", u"FRA", u"Fran\u00E7ais"},
    {u"tr", u"041F", u"Turkish", u"TRK", u"T\u00FCrk\u00E7e"},
}};

const Language* findLanguage(const QString& layoutName)
{
    QString name = layoutName.trimmed();
    const qsizetype variant = name.indexOf(u'(');
    if (variant >= 0)
        name = name.left(variant).trimmed();
    const QString key = name.toLower();
    for (const Language& language : languages) {
        const QStringList names = QString::fromUtf16(language.layouts).split(u',');
        if (names.contains(key))
            return &language;
    }
    // A group description such as "English (US)" or "Persian".
    for (const Language& language : languages) {
        const QString english = QString::fromUtf16(language.english);
        if (layoutName == english || layoutName.startsWith(english + u' '))
            return &language;
    }
    return nullptr;
}

QString atomName(Display* display, Atom atom)
{
    if (atom == None)
        return QString();
    char* text = XGetAtomName(display, atom);
    const QString name = QString::fromUtf8(text);
    XFree(text);
    return name;
}

} // namespace

QString xkbLayoutInfo(const QString& layoutName, int infoType)
{
    const Language* language = findLanguage(layoutName);
    switch (infoType) {
    case KeyboardSystem::LanguageId:
        return language ? QString::fromUtf16(language->id) : QStringLiteral("0000");
    case KeyboardSystem::LocalizedLanguage:
    case KeyboardSystem::EnglishLanguage:
        return language ? QString::fromUtf16(language->english) : layoutName;
    case KeyboardSystem::AbbreviatedLanguage:
        return language ? QString::fromUtf16(language->abbreviated) : layoutName;
    case KeyboardSystem::NativeLanguage:
        return language ? QString::fromUtf16(language->native) : layoutName;
    default:
        return QString();
    }
}

XkbKeyboard::XkbKeyboard(Connection connection, QObject* parent) : KeyboardSystem(parent)
{
    if (connection == Connection::NoServer)
        return;
    int errorBase = 0, reason = 0;
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    m_display = XkbOpenDisplay(nullptr, &m_xkbEventBase, &errorBase, &major, &minor, &reason);
    if (!m_display)
        return; // no display, or a server without the extension

    readLayoutNames();

    XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                          XkbGroupStateMask);
    XFlush(m_display);
    // Without an event loop (no application yet) changes simply go unreported.
    if (QCoreApplication::instance()) {
        m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { processEvents(); });
    }
}

XkbKeyboard::~XkbKeyboard()
{
    delete m_notifier;
    if (m_display)
        XCloseDisplay(m_display);
}

KeyboardSystem::Layout XkbKeyboard::currentLayout()
{
    if (!m_display)
        return NoLayout;
    readLayoutNames();
    XkbStateRec state;
    const bool ok = XkbGetState(m_display, XkbUseCoreKbd, &state) == Success;
    scheduleEventsIfQueued();
    return ok ? Layout(state.group) : NoLayout;
}

QList<KeyboardSystem::Layout> XkbKeyboard::installedLayouts(int maxCount)
{
    QList<Layout> layouts;
    if (!m_display)
        return layouts;
    readLayoutNames();
    for (int group = 0; group < m_layoutNames.size() && group < maxCount; ++group)
        layouts.append(group);
    return layouts;
}

QString XkbKeyboard::localeInfo(Layout layout, int infoType)
{
    if (layout < 0 || layout >= m_layoutNames.size())
        return QString();
    return xkbLayoutInfo(m_layoutNames.at(layout), infoType);
}

bool XkbKeyboard::activateLayout(Layout layout)
{
    if (!m_display || layout < 0 || layout >= m_layoutNames.size())
        return false;
    const unsigned long serial = NextRequest(m_display);
    if (!XkbLockGroup(m_display, XkbUseCoreKbd, unsigned(layout)))
        return false;
    XFlush(m_display);
    // The state event this request causes (none when the group does not change) is this
    // program's own change, not the user's.
    m_ownLocks.append({serial, int(layout)});
    return true;
}

void XkbKeyboard::readLayoutNames()
{
    if (!m_display)
        return;
    const QStringList descriptions = layoutsFromGroupNames();
    QStringList names = layoutsFromRulesProperty();
    // The group names describe the keymap in force; the rules property gives the short names
    // of what the last rules-based change built, and goes stale when a keymap is loaded
    // otherwise. Short names only when they account for the same groups.
    if (!descriptions.isEmpty() && names.size() != descriptions.size())
        names = descriptions;
    m_layoutNames = names;
    scheduleEventsIfQueued();
}

QStringList XkbKeyboard::layoutsFromRulesProperty()
{
    QStringList layouts;
    const Atom property = XInternAtom(m_display, "_XKB_RULES_NAMES", True);
    if (property == None)
        return layouts;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(m_display, DefaultRootWindow(m_display), property, 0, 1024, False,
                           XA_STRING, &type, &format, &count, &remaining, &data);
    if (status == Success && data && type == XA_STRING && format == 8) {
        // rules, model, layouts, variants, options; each ends with a zero byte.
        const QList<QByteArray> fields =
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(count)).split('\0');
        if (fields.size() > 2) {
            for (const QByteArray& layout : fields.at(2).split(','))
                layouts.append(QString::fromLatin1(layout).trimmed());
            if (layouts.size() == 1 && layouts.first().isEmpty())
                layouts.clear();
        }
    }
    if (data)
        XFree(data);
    return layouts;
}

QStringList XkbKeyboard::layoutsFromGroupNames()
{
    QStringList descriptions;
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return descriptions;
    keyboard->dpy = m_display;
    if (XkbGetNames(m_display, XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
        for (int group = 0; group < XkbNumKbdGroups; ++group) {
            const Atom name = keyboard->names->groups[group];
            if (name == None)
                break;
            descriptions.append(atomName(m_display, name));
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return descriptions;
}

void XkbKeyboard::scheduleEventsIfQueued()
{
    // A reply read by a request may have brought events into Xlib's queue; the socket will not
    // signal them again.
    if (!m_notifier || m_eventsScheduled || XEventsQueued(m_display, QueuedAlready) == 0)
        return;
    m_eventsScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { processEvents(); }, Qt::QueuedConnection);
}

void XkbKeyboard::processEvents()
{
    m_eventsScheduled = false;
    if (!m_display)
        return;
    bool changed = false;
    while (XPending(m_display) > 0) {
        XkbEvent event;
        XNextEvent(m_display, &event.core);
        if (event.type != m_xkbEventBase || event.any.xkb_type != XkbStateNotify
            || !(event.state.changed & XkbGroupStateMask))
            continue;
        // An event carries the sequence number of this client's last request the server had
        // processed, and the event a lock of ours causes comes before any later change. So the
        // first group event of a lock's number is that lock's, if the group agrees; otherwise
        // the lock changed nothing and the event is someone else's.
        const unsigned long serial = event.state.serial;
        while (!m_ownLocks.isEmpty() && m_ownLocks.first().serial < serial)
            m_ownLocks.removeFirst();
        if (!m_ownLocks.isEmpty() && m_ownLocks.first().serial == serial) {
            const bool own = m_ownLocks.first().group == event.state.group;
            m_ownLocks.removeFirst();
            if (own)
                continue;
        }
        changed = true;
    }
    if (changed)
        notifyLayoutChanged();
}

} // namespace dorvina::search
