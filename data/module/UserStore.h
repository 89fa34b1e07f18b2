#pragma once

#include "Failure.h"

#include <optional>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>
#include <variant>

namespace dorvina {

namespace detail {
struct UserStoreNode;
}

// Any failure of the user store: a damaged or unreadable file, a failed write, a value read as
// the wrong type, a key handle whose key has been deleted. what() is a readable sentence.
class UserStoreError : public Failure
{
public:
    using Failure::Failure;
};

// A typed value. A number is not a string: reading one as the other is an error.
using UserStoreValue = std::variant<QString, qint64>;

// The per-user settings store the program and the embedded browser share, in the manner of the
// current user's registry: a tree of keys named by backslash paths such as
// "Software\\Microsoft\\Internet Explorer\\PageSetup", each key holding named, typed values.
// Key and value names are compared without regard to case and keep the spelling of their
// creation.
//
// The whole tree lives in one JSON file, private to the user (0600). Every operation reads
// the file afresh, so values written by another instance are seen; every change rewrites it
// atomically. A damaged file is never overwritten: every operation throws UserStoreError
// until the file is repaired or removed by hand. Two processes writing at the same moment may
// lose one of the writes; that is accepted.
class UserStore
{
public:
    // A handle on one key, obtained from openKey. It stays bound to the key's path; once the
    // key is deleted (by this or another instance) every operation on it throws.
    class Key
    {
    public:
        // The key's path as spelt when it was created.
        const QString& path() const { return path_; }

        // Absent when the key has no value of that name.
        std::optional<UserStoreValue> value(const QString& name) const;
        // As value(), but throw UserStoreError when the value has another type.
        std::optional<QString> readString(const QString& name) const;
        std::optional<qint64> readInteger(const QString& name) const;

        // Create or replace (replacing may change the type; the first spelling of the name
        // stays).
        void setValue(const QString& name, const UserStoreValue& value);
        void writeString(const QString& name, const QString& value) { setValue(name, value); }
        void writeInteger(const QString& name, qint64 value) { setValue(name, value); }

        // True when the value existed.
        bool deleteValue(const QString& name);

        QStringList valueNames() const;
        QStringList subKeyNames() const;

    private:
        friend class UserStore;
        Key(UserStore* store, QString path) : store_(store), path_(std::move(path)) {}

        UserStore* store_;
        QString path_;
    };

    // <generic configuration folder>/Dorvina/registry.json
    static QString defaultPath();

    // Nothing is read or written until the first operation.
    explicit UserStore(QString filePath = defaultPath());

    const QString& filePath() const { return filePath_; }

    // Path components are separated by single backslashes; a leading or trailing backslash is
    // ignored, an empty component is an error; the empty path is the root. Without Create a
    // missing key gives nothing and nothing is written; with Create the key and any missing
    // parents are made.
    std::optional<Key> openKey(const QString& path, bool create = false);

    // Removes the key with its values and sub-keys; true when it existed. The root cannot be
    // deleted.
    bool deleteKey(const QString& path);

private:
    detail::UserStoreNode load() const;
    void save(const detail::UserStoreNode& root) const;

    QString filePath_;
};

// The process's store of the current user: the one installed, else a store on defaultPath().
UserStore& currentUserStore();
// Not owned; nullptr returns to the default store. For start-up code and tests.
void installCurrentUserStore(UserStore* store);

} // namespace dorvina
