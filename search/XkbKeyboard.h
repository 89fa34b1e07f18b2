#pragma once

#include "KeyboardLayout.h"

#include <QString>
#include <QStringList>

class QSocketNotifier;
struct _XDisplay; // Xlib's Display; the X headers stay out of this header (their macros clash)

namespace dorvina::search {

// Locale information of the language of an XKB layout, by its XKB name ("us", "ir", "ara"; a
// variant in parentheses is ignored) or, failing that, by a group description that starts with
// the language's English name ("Persian", "English (US)"). The localized name is the English
// one (the user interface of the system is taken to be English). An unknown layout gives its
// own name for every name and "0000" as the language identifier; an unknown type gives "".
QString xkbLayoutInfo(const QString& layoutName, int infoType);

// The keyboard layouts of an X server's keyboard extension: the groups of the current keymap
// are the installed layouts, the group index is the layout handle, and activating a layout
// locks its group. The server's state is shared by every client of the display, so an
// activation switches the layout for the whole session, not only for this program.
//
// The component is told of group changes made by others (the user's layout switch) through
// the extension's state events, read from the connection's socket. Without a display or
// without the extension the keyboard has no layouts and does nothing.
class XkbKeyboard : public KeyboardSystem
{
    Q_OBJECT
public:
    enum class Connection {
        DefaultDisplay, // the display named by $DISPLAY
        NoServer,       // no server at all: no layouts
    };

    explicit XkbKeyboard(Connection connection = Connection::DefaultDisplay,
                         QObject* parent = nullptr);
    ~XkbKeyboard() override;

    bool isConnected() const { return m_display != nullptr; }

    Layout currentLayout() override;
    QList<Layout> installedLayouts(int maxCount = MaxLayouts) override;
    QString localeInfo(Layout layout, int infoType) override;
    bool activateLayout(Layout layout) override;

    // The XKB names of the groups, in group order, as last read from the server.
    QStringList layoutNames() const { return m_layoutNames; }

private:
    void readLayoutNames();
    QStringList layoutsFromRulesProperty();
    QStringList layoutsFromGroupNames();
    void processEvents();
    void scheduleEventsIfQueued();

    _XDisplay* m_display = nullptr;
    int m_xkbEventBase = 0;
    struct OwnLock
    {
        unsigned long serial; // the request's sequence number
        int group;
    };
    // This program's group locks whose state event has not been seen yet.
    QList<OwnLock> m_ownLocks;
    bool m_eventsScheduled = false;
    QSocketNotifier* m_notifier = nullptr;
    QStringList m_layoutNames;
};

} // namespace dorvina::search
