#pragma once

#include "KeyboardLayout.h"
#include "XkbKeyboard.h"

#include <QList>
#include <QStringList>

namespace dorvina::search {

// A keyboard system for tests: installed layouts given by their XKB names (language names as
// xkbLayoutInfo gives them), the layout handle being the position in the list. Records every
// activation and every read of the layout list; a user's switch is simulated with
// userSwitchesTo.
class FakeKeyboardSystem : public KeyboardSystem
{
public:
    explicit FakeKeyboardSystem(QStringList installed = {}, Layout active = 0)
        : layouts(std::move(installed)),
          current(layouts.isEmpty() ? NoLayout : active)
    {
    }

    Layout currentLayout() override { return current; }

    QList<Layout> installedLayouts(int maxCount = MaxLayouts) override
    {
        ++listReads;
        QList<Layout> result;
        for (int i = 0; i < layouts.size() && i < maxCount; ++i)
            result.append(i);
        return result;
    }

    QString localeInfo(Layout layout, int infoType) override
    {
        if (layout < 0 || layout >= layouts.size())
            return QString();
        return xkbLayoutInfo(layouts.at(layout), infoType);
    }

    bool activateLayout(Layout layout) override
    {
        if (layout < 0 || layout >= layouts.size())
            return false;
        activations.append(layout);
        current = layout;
        return true;
    }

    // The user changes the active layout by the system's own means.
    void userSwitchesTo(Layout layout)
    {
        current = layout;
        notifyLayoutChanged();
    }

    QStringList layouts;
    Layout current;
    QList<Layout> activations; // every activateLayout, in order
    int listReads = 0;         // how often the installed layouts were read (one per search)
};

} // namespace dorvina::search
