/*
 * Qt Test cases for TKeyboardLayout, the component that reports the active keyboard layout's names
 * and switches to a requested layout, and for XkbKeyboard's language table and its X connection.
 * Most cases run the component against FakeKeyboardSystem, which records activations and
 * layout-list reads and can play a switch made by the user. Each component registers a
 * layout-change handler with its system and emits OnChange with itself as the argument when its
 * names change. The last cases use XkbKeyboard directly, and only the final one touches a real
 * server, and only when an environment variable names one.
 */
#include "FakeKeyboardSystem.h"
#include "KeyboardLayout.h"
#include "XkbKeyboard.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace dorvina::search;

namespace {

// The value xkbLayoutInfo is expected to give for "ir" under information type 4, the native name.
const QString persianNative = QString::fromUtf16(u"\u0641\u0627\u0631\u0633\u0649");

using Layouts = QList<KeyboardSystem::Layout>;

} // namespace

class TestKeyboardLayout : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every case, so a fake default system installed by one case is not left for the
    // next.
    void cleanup() { TKeyboardLayout::setDefaultSystem(nullptr); }

    // Information types as the rows use them: 1 the language identifier, 2 the localized name, 3
    // the abbreviation, 4 the native name; 0x1001 gives the English name as well.
    void xkb_language_table_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ir id") << "ir" << 1 << "0429";
        QTest::newRow("ir localized") << "ir" << 2 << "Persian";
        QTest::newRow("ir english") << "ir" << 0x1001 << "Persian";
        QTest::newRow("ir abbreviation") << "ir" << 3 << "FAR";
        QTest::newRow("ir native") << "ir" << 4 << persianNative;
        QTest::newRow("variant ignored") << "ir(pes_keypad)" << 1 << "0429";
        QTest::newRow("us") << "us" << 3 << "ENU";
        QTest::newRow("gb is English") << "gb" << 1 << "0409";
        QTest::newRow("ara") << "ara" << 1 << "0401";
        // A group description is matched by its leading English language name, so "English (US)"
        // resolves as "us" does.
        QTest::newRow("group description") << "English (US)" << 1 << "0409";
        // Unknown layouts give "0000" as identifier and their own text for every name; type 0 is
        // no known type and gives an empty string.
        QTest::newRow("unknown id") << "xx" << 1 << "0000";
        QTest::newRow("unknown names") << "xx" << 4 << "xx";
        QTest::newRow("unknown type") << "ir" << 0 << "";
    }
    void xkb_language_table()
    {
        QFETCH(QString, layout);
        QFETCH(int, type);
        QFETCH(QString, expected);
        QCOMPARE(xkbLayoutInfo(layout, type), expected);
    }

    // The search panel's configuration, on the systems a user may have.
    void configure_for_persian_data()
    {
        // Columns are the installed layouts, the active index, the expected activations, the
        // identifier and English name read afterwards, and the OnChange count; the no-match rows
        // expect one signal for each of configureForPersian's five name assignments.
        QTest::addColumn<QStringList>("layouts");
        QTest::addColumn<int>("active");
        QTest::addColumn<Layouts>("activations");
        QTest::addColumn<QString>("layoutName");
        QTest::addColumn<QString>("englishName");
        QTest::addColumn<int>("changes");

        // The first assignment switches; the later ones find the names already equal.
        QTest::newRow("Persian installed, English active")
            << QStringList{"us", "ir"} << 0 << Layouts{1} << "0429"
            << "Persian" << 1;
        // Only the first layout whose identifier is 0429 is activated: index 1, not the keypad
        // variant at 2.
        QTest::newRow("first Persian layout wins")
            << QStringList{"us", "ir", "ir(pes_keypad)"} << 0 << Layouts{1} << "0429"
            << "Persian" << 1;
        // Persian is active already at index 0, so nothing is activated and every assigned name
        // already matches: no signal.
        QTest::newRow("Persian already active")
            << QStringList{"ir", "us"} << 0 << Layouts{} << "0429"
            << "Persian" << 0;
        // No match: nothing activated, the names are those of the last listed layout, and
        // every assignment differs from them.
        QTest::newRow("no Persian") << QStringList{"us", "de"} << 0 << Layouts{} << "0407"
                                    << "German" << 5;
        // Without layouts the names read back are empty strings.
        QTest::newRow("no layouts") << QStringList{} << 0 << Layouts{} << ""
                                    << "" << 5;
    }
    void configure_for_persian()
    {
        QFETCH(QStringList, layouts);
        QFETCH(int, active);
        QFETCH(Layouts, activations);
        QFETCH(QString, layoutName);
        QFETCH(QString, englishName);
        QFETCH(int, changes);

        // The component reads its names from the fake when it is constructed, before the spy
        // starts counting.
        FakeKeyboardSystem system(layouts, active);
        TKeyboardLayout keyboard(nullptr, &system);
        QSignalSpy changed(&keyboard, &TKeyboardLayout::OnChange);
        keyboard.configureForPersian();

        QCOMPARE(system.activations, activations);
        QCOMPARE(keyboard.LayoutName(), layoutName);
        QCOMPARE(keyboard.EnglishName(), englishName);
        QCOMPARE(keyboard.LocalizedName(), englishName);
        QCOMPARE(changed.count(), changes);
        // The one argument of each OnChange is the component that emitted it.
        if (!changed.isEmpty())
            QCOMPARE(changed.first().first().value<QObject*>(), &keyboard);
        // The abbreviated and native names are compared only when Persian ended up active.
        if (layoutName == "0429") {
            QCOMPARE(keyboard.AbbreviatedName(), "FAR");
            QCOMPARE(keyboard.NativeName(), persianNative);
        }
    }

    // Each name selects by its own information type; blanks and case do not matter.
    void select_by_each_name_data()
    {
        // Each row assigns one name property through the Qt property system and expects the layout
        // it names to be found and activated.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Layouts>("activations");
        QTest::addColumn<QString>("abbreviation");
        // Every row starts with "us" active and "ir" at index 1, so a match activates layout 1 and
        // the abbreviation then reads FAR.
        QTest::newRow("LayoutName") << QByteArray("LayoutName") << " 0429 " << Layouts{1} << "FAR";
        QTest::newRow("LocalizedName")
            << QByteArray("LocalizedName") << "persian" << Layouts{1} << "FAR";
        QTest::newRow("EnglishName")
            << QByteArray("EnglishName") << "PERSIAN " << Layouts{1} << "FAR";
        QTest::newRow("AbbreviatedName")
            << QByteArray("AbbreviatedName") << " far" << Layouts{1} << "FAR";
        QTest::newRow("NativeName")
            << QByteArray("NativeName") << persianNative + "  " << Layouts{1} << "FAR";
        // No match: nothing is activated, yet the names are read for the last listed layout.
        QTest::newRow("name under the wrong type")
            << QByteArray("LayoutName") << "Persian" << Layouts{} << "FAR";
        // A blank value matches nothing; "us" stays active and its names, abbreviation ENU, are
        // read again.
        QTest::newRow("blank value only re-reads")
            << QByteArray("EnglishName") << "  " << Layouts{} << "ENU";
    }
    void select_by_each_name()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, value);
        QFETCH(Layouts, activations);
        QFETCH(QString, abbreviation);

        FakeKeyboardSystem system({"us", "ir"}, 0);
        TKeyboardLayout keyboard(nullptr, &system);
        QSignalSpy changed(&keyboard, &TKeyboardLayout::OnChange);
        // setProperty returns true only for a declared property, so a misspelled name in the data
        // column fails here.
        QVERIFY(keyboard.setProperty(property, value));
        QCOMPARE(system.activations, activations);
        // Exactly one OnChange per assignment, whether a layout was activated or the names were
        // only read again.
        QCOMPARE(changed.count(), 1);
        // The stored value gives way to the names read back from the system.
        QCOMPARE(keyboard.AbbreviatedName(), abbreviation);
    }

    // Assigning the values the component already holds for the active "us" layout is a no-op: no
    // signal, no listing of layouts, no activation.
    void equal_value_does_nothing()
    {
        FakeKeyboardSystem system({"us", "ir"}, 0);
        TKeyboardLayout keyboard(nullptr, &system);
        QSignalSpy changed(&keyboard, &TKeyboardLayout::OnChange);
        keyboard.setLayoutName("0409");
        keyboard.setEnglishName("English");
        keyboard.setNativeName("English");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(system.listReads, 0);
        QVERIFY(system.activations.isEmpty());
    }

    // The fake's userSwitchesTo plays a switch made outside the program; the component must pick
    // up each new layout's names through its change handler.
    void user_switch_is_followed()
    {
        FakeKeyboardSystem system({"us", "ir", "ara"}, 1);
        TKeyboardLayout keyboard(nullptr, &system);
        QCOMPARE(keyboard.LayoutName(), "0429");
        QSignalSpy changed(&keyboard, &TKeyboardLayout::OnChange);

        system.userSwitchesTo(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(keyboard.LayoutName(), "0409");
        QCOMPARE(keyboard.AbbreviatedName(), "ENU");
        system.userSwitchesTo(2);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(keyboard.EnglishName(), "Arabic");
        // Following the user neither searches nor switches back.
        QVERIFY(system.activations.isEmpty());
        QCOMPARE(system.listReads, 0);
    }

    void destroyed_component_gives_its_hook_back()
    {
        FakeKeyboardSystem system({"us", "ir"}, 0);
        auto first = std::make_unique<TKeyboardLayout>(nullptr, &system);
        TKeyboardLayout second(nullptr, &system);
        // Each component registers one handler with the system it is given.
        QCOMPARE(system.layoutChangeHandlerCount(), 2);

        int firstChanges = 0;
        connect(first.get(), &TKeyboardLayout::OnChange, this, [&] { ++firstChanges; });
        // The newer component hears of the change first and destroys the older one, as closing
        // a search window during the change would; the older must not be reached afterwards.
        connect(&second, &TKeyboardLayout::OnChange, this, [&] { first.reset(); });
        system.userSwitchesTo(1);
        // first's destructor removed its handler in the middle of the dispatch, leaving one, and
        // first never emitted.
        QVERIFY(!first);
        QCOMPARE(firstChanges, 0);
        QCOMPARE(system.layoutChangeHandlerCount(), 1);
        QCOMPARE(second.LayoutName(), "0429");
    }

    // Handlers run newest first here; the newer one removes the older one during the dispatch, and
    // the dispatch must then skip it.
    void handlers_removed_during_a_change_are_not_called()
    {
        FakeKeyboardSystem system({"us"}, 0);
        int laterCalls = 0;
        // addLayoutChangeHandler returns an id, which removeLayoutChangeHandler takes to
        // unregister that handler.
        const int later = system.addLayoutChangeHandler([&] { ++laterCalls; });
        int newerCalls = 0;
        system.addLayoutChangeHandler([&] {
            ++newerCalls;
            system.removeLayoutChangeHandler(later);
        });
        system.userSwitchesTo(0);
        QCOMPARE(newerCalls, 1);
        QCOMPARE(laterCalls, 0);
    }

    void default_system()
    {
        // Under the offscreen platform the process-wide keyboard never talks to a server.
        auto* xkb = qobject_cast<XkbKeyboard*>(TKeyboardLayout::defaultSystem());
        // Unless a test installs another system, the process-wide default is an XkbKeyboard.
        QVERIFY(xkb);
        if (QGuiApplication::platformName() == "offscreen")
            QVERIFY(!xkb->isConnected());

        FakeKeyboardSystem system({"us", "ir"}, 0);
        // A component built without a system argument takes the installed default, here the fake,
        // so its activation is recorded there.
        TKeyboardLayout::setDefaultSystem(&system);
        TKeyboardLayout keyboard;
        keyboard.configureForPersian();
        QCOMPARE(system.activations, Layouts{1});
    }

    void xkb_without_display_has_no_layouts()
    {
        // DISPLAY is unset only while the keyboard connects and is then restored for later cases;
        // if it was empty before, it stays unset.
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        XkbKeyboard xkb;
        if (!display.isEmpty())
            qputenv("DISPLAY", display);

        // With no connection there is no current layout and no layout list, and activating even
        // group 0 fails.
        QVERIFY(!xkb.isConnected());
        QCOMPARE(xkb.currentLayout(), KeyboardSystem::NoLayout);
        QVERIFY(xkb.installedLayouts().isEmpty());
        QVERIFY(!xkb.activateLayout(0));

        // configureForPersian finds nothing to switch to and leaves every name empty.
        TKeyboardLayout keyboard(nullptr, &xkb);
        keyboard.configureForPersian();
        QCOMPARE(keyboard.LayoutName(), QString());
        QCOMPARE(keyboard.NativeName(), QString());
    }

    // Against a real X server, only when one is named for it: it switches that server's
    // layout. E.g. "Xvfb :97 -noreset &", "DISPLAY=:97 setxkbmap -layout us,ir", then
    // DORVINA_TEST_XKB_DISPLAY=:97.
    void xkb_on_a_server()
    {
        const QByteArray display = qgetenv("DORVINA_TEST_XKB_DISPLAY");
        if (display.isEmpty())
            QSKIP("DORVINA_TEST_XKB_DISPLAY names no X server to switch layouts on");
        const QByteArray saved = qgetenv("DISPLAY");
        // XkbKeyboard connects at construction, so DISPLAY points at the test server only while
        // the two keyboards are built.
        qputenv("DISPLAY", display);
        XkbKeyboard xkb;
        XkbKeyboard user; // another client: the user's own switch
        qputenv("DISPLAY", saved);
        QVERIFY(xkb.isConnected());
        const QStringList names = xkb.layoutNames();
        int persian = -1;
        // Looks for the first group whose XKB name maps to Persian's identifier.
        for (int group = 0; group < names.size() && persian < 0; ++group) {
            if (xkbLayoutInfo(names.at(group), KeyboardSystem::LanguageId) == "0429")
                persian = group;
        }
        // The test needs Persian and one other group, so that it can switch away and come back.
        if (persian < 0 || names.size() < 2)
            QSKIP(qPrintable("no Persian layout besides another one in the server's keymap: "
                             + names.join(u',')));

        // other is group 1 when Persian is group 0, and group 0 otherwise.
        const int other = persian == 0 ? 1 : 0;
        const KeyboardSystem::Layout original = xkb.currentLayout();
        // Switching away first gives configureForPersian a change to make; the server applies the
        // lock asynchronously, so the compare retries.
        QVERIFY(xkb.activateLayout(other));
        QTRY_COMPARE(xkb.currentLayout(), other);

        TKeyboardLayout keyboard(nullptr, &xkb);
        QSignalSpy changed(&keyboard, &TKeyboardLayout::OnChange);
        keyboard.configureForPersian();
        QCOMPARE(xkb.currentLayout(), persian);
        QCOMPARE(keyboard.AbbreviatedName(), "FAR");
        QCOMPARE(changed.count(), 1);
        // The program's own switch is not reported as the user's.
        QTest::qWait(100);
        QCOMPARE(changed.count(), 1);

        // The second connection's lock reaches xkb as another client's change, which the component
        // follows with one more OnChange.
        QVERIFY(user.activateLayout(other));
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(keyboard.LayoutName(), xkbLayoutInfo(names.at(other), 1));

        // Leaves the server's shared layout on the group it had before the test.
        user.activateLayout(original);
    }
};

QTEST_MAIN(TestKeyboardLayout)
#include "tst_keyboardlayout.moc"
