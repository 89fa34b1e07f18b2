#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

namespace dorvina::search {

// The platform's keyboard layouts and the locale information of their languages, as the
// keyboard layout component sees them. Layouts are named by handles that the system hands out
// (the XKB implementation uses the group index). Everything runs on the user-interface thread.
class KeyboardSystem : public QObject
{
    Q_OBJECT
public:
    using Layout = int;
    static constexpr Layout NoLayout = -1;

    // Locale information types of a layout's language.
    enum InfoType : int {
        LanguageId = 1,          // four hexadecimal digits, e.g. "0429"
        LocalizedLanguage = 2,   // name in the language of the system's user interface
        AbbreviatedLanguage = 3, // three letters, e.g. "FAR"
        NativeLanguage = 4,      // name in the language's own script
        EnglishLanguage = 0x1001,
    };

    // The most layouts the component reads from the system's list.
    static constexpr int MaxLayouts = 21;

    explicit KeyboardSystem(QObject* parent = nullptr);
    ~KeyboardSystem() override;

    // The active layout; NoLayout when the system has none.
    virtual Layout currentLayout() = 0;
    // The installed layouts in the system's order, at most maxCount of them.
    virtual QList<Layout> installedLayouts(int maxCount = MaxLayouts) = 0;
    // Locale information of the given type for the layout's language; empty for an unknown
    // layout or type.
    virtual QString localeInfo(Layout layout, int infoType) = 0;
    // Makes the layout the active one; false when the system could not.
    virtual bool activateLayout(Layout layout) = 0;

    // Handlers are called after the user changed the active layout by the system's own means
    // (never for activateLayout). A handler may remove any registration, its own included,
    // while it runs; a removed handler is not called again.
    using ChangeHandler = std::function<void()>;
    int addLayoutChangeHandler(ChangeHandler handler);
    void removeLayoutChangeHandler(int registration);
    int layoutChangeHandlerCount() const { return int(m_handlers.size()); }

protected:
    // Calls the registered handlers, the newest first.
    void notifyLayoutChanged();

private:
    std::map<int, ChangeHandler> m_handlers;
    int m_nextRegistration = 1;
};

// Selects an installed keyboard layout by a property of its language and keeps five names of
// the active layout's language. Setting a name selects the first installed layout whose
// language has that name (compared without surrounding blanks, case-insensitively); a change
// of layout by the user re-reads the names. The previous layout is never restored.
class TKeyboardLayout : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString LayoutName READ LayoutName WRITE setLayoutName)
    Q_PROPERTY(QString LocalizedName READ LocalizedName WRITE setLocalizedName)
    Q_PROPERTY(QString EnglishName READ EnglishName WRITE setEnglishName)
    Q_PROPERTY(QString AbbreviatedName READ AbbreviatedName WRITE setAbbreviatedName)
    Q_PROPERTY(QString NativeName READ NativeName WRITE setNativeName)
public:
    // Reads the names of the active layout and registers for layout changes. Without a system
    // the process-wide default one (defaultSystem()) is used.
    explicit TKeyboardLayout(QObject* owner = nullptr, KeyboardSystem* system = nullptr);
    // Gives the change registration back: no change reaches a destroyed component.
    ~TKeyboardLayout() override;

    QString LayoutName() const { return m_layoutName; }
    QString LocalizedName() const { return m_localizedName; }
    QString EnglishName() const { return m_englishName; }
    QString AbbreviatedName() const { return m_abbreviatedName; }
    QString NativeName() const { return m_nativeName; }

    // Each setter: an equal value does nothing; otherwise the value is stored, the layout of
    // that name is selected (unless the component is rewriting its names) and OnChange follows.
    void setLayoutName(const QString& value);
    void setLocalizedName(const QString& value);
    void setEnglishName(const QString& value);
    void setAbbreviatedName(const QString& value);
    void setNativeName(const QString& value);

    // Activates the first installed layout whose language information of the given type
    // matches text, then re-reads the five names. Blank text only re-reads the names of the
    // active layout. Without a match the names are those of the last installed layout's
    // language, and nothing is activated.
    void SelectLayout(const QString& text, int infoType);

    // The search panel's values, assigned in this order: LayoutName "0429", LocalizedName
    // "Persian", EnglishName "Persian", AbbreviatedName "FAR", NativeName "فارسى".
    void configureForPersian();

    // The system used by components created without one: the installed one, else a
    // process-wide XKB keyboard (without a display under the offscreen and minimal Qt
    // platforms, so that test runs never switch a real keyboard). nullptr restores the XKB one.
    static KeyboardSystem* defaultSystem();
    static void setDefaultSystem(KeyboardSystem* system);

signals:
    // After every change of the selected layout or of a name.
    void OnChange(QObject* sender);

protected:
    // Called by the keyboard system after the user changed the layout: re-reads the names and
    // reports the change.
    void HandleAppMessage();

private:
    void setName(QString& field, const QString& value, int infoType);

    QString m_layoutName;
    QString m_localizedName;
    QString m_englishName;
    QString m_abbreviatedName;
    QString m_nativeName;
    bool m_updating = false;
    QPointer<KeyboardSystem> m_system;
    int m_registration = 0;
};

} // namespace dorvina::search
