/*
 * Keeps a registry-like tree of keys and typed values in one JSON file and serves it through key
 * handles. Each operation loads the whole file into a tree of UserStoreNode, finds the key by
 * splitting its backslash path and comparing names without case, changes the tree in memory and,
 * when it changes something, saves the whole tree back through a save file. A Key holds only its
 * store and the stored spelling of its path, so every call finds the key again and throws once it
 * is gone. Any file the reader rejects is reported and, since saving always follows a successful
 * load, never rewritten.
 */
#include "UserStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStandardPaths>
#include <vector>

namespace dorvina {

namespace detail {

// In-memory form of one key: its name as first spelt, its sub-keys and its values, each kept in
// insertion order in vectors and searched linearly.
struct UserStoreNode
{
    struct NamedValue
    {
        QString name;
        UserStoreValue value;
    };

    QString name;
    std::vector<UserStoreNode> keys;
    std::vector<NamedValue> values;
};

} // namespace detail

namespace {

using Node = detail::UserStoreNode;

// Marks the file as ours; a file without it is not read as a store.
const QString formatTag = QStringLiteral("Dorvina user store");
constexpr int formatVersion = 1;

const QString typeString = QStringLiteral("string");
const QString typeInt = QStringLiteral("int");

// Every key and value lookup goes through this, so "software" finds a key stored as "Software".
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Marked noreturn so that callers such as readString and readInteger may end on a call to it with
// no return statement after.
[[noreturn]] void fail(const QString& text)
{
    throw UserStoreError(text);
}

QStringList splitPath(const QString& path)
{
    QString trimmed = path;
    if (trimmed.startsWith(u'\\'))
        trimmed.remove(0, 1);
    if (trimmed.endsWith(u'\\'))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return {};
    const QStringList parts = trimmed.split(u'\\');
    for (const QString& part : parts) {
        if (part.isEmpty())
            fail(QStringLiteral("Invalid key path \"%1\": empty key name.").arg(path));
    }
    return parts;
}

// The first child matching without case; the loader refuses such duplicates and openKey reuses a
// match, so no second one is ever added.
Node* findChild(Node& node, const QString& name)
{
    for (Node& child : node.keys) {
        if (sameName(child.name, name))
            return &child;
    }
    return nullptr;
}

// The key at Path, or nullptr. Spelling receives the stored spelling of the path.
Node* findKey(Node& root, const QStringList& parts, QString* spelling = nullptr)
{
    Node* node = &root;
    QStringList spelt;
    for (const QString& part : parts) {
        node = findChild(*node, part);
        if (!node)
            return nullptr;
        // The stored name, not the caller's part, is collected, so a handle keeps the spelling the
        // key got at creation.
        spelt << node->name;
    }
    if (spelling)
        *spelling = spelt.join(u'\\');
    return node;
}

Node::NamedValue* findValue(Node& node, const QString& name)
{
    for (Node::NamedValue& entry : node.values) {
        if (sameName(entry.name, name))
            return &entry;
    }
    return nullptr;
}

// Anything that is not a QString is written as "int", matching the two alternatives of
// UserStoreValue.
QString typeName(const UserStoreValue& value)
{
    return std::holds_alternative<QString>(value) ? typeString : typeInt;
}

// --- file format ----------------------------------------------------------------------------
// {"format": "Dorvina user store", "version": 1, "root": KEY}
// KEY   = {"keys": {name: KEY, ...}, "values": {name: VALUE, ...}}   (both members optional)
// VALUE = {"type": "string", "value": "text"} | {"type": "int", "value": 123}

QJsonObject toJson(const Node& node)
{
    QJsonObject object;
    // Empty members are left out; the reader accepts that, because toObject of an absent member
    // gives an empty object.
    if (!node.keys.empty()) {
        QJsonObject keys;
        for (const Node& child : node.keys)
            keys.insert(child.name, toJson(child));
        object.insert(QStringLiteral("keys"), keys);
    }
    if (!node.values.empty()) {
        QJsonObject values;
        for (const Node::NamedValue& entry : node.values) {
            QJsonObject value;
            value.insert(QStringLiteral("type"), typeName(entry.value));
            if (const auto* text = std::get_if<QString>(&entry.value))
                value.insert(QStringLiteral("value"), *text);
            else
                value.insert(QStringLiteral("value"), std::get<qint64>(entry.value));
            values.insert(entry.name, value);
        }
        object.insert(QStringLiteral("values"), values);
    }
    return object;
}

// Throws a bare description; the caller adds the file name.
struct FormatProblem
{
    QString text;
};

UserStoreValue valueFromJson(const QString& where, const QJsonValue& json)
{
    if (!json.isObject())
        throw FormatProblem{QStringLiteral("value %1 is not an object").arg(where)};
    const QJsonObject object = json.toObject();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue value = object.value(QStringLiteral("value"));
    // The type tag and the JSON type of "value" must agree: {"type": "int", "value": "5"} is
    // rejected, not converted.
    if (type == typeString && value.isString())
        return value.toString();
    if (type == typeInt && value.isDouble()) {
        // toInteger gives its default for fractions and out-of-range numbers: two different
        // defaults tell a whole number from those.
        const qint64 number = value.toInteger(0);
        // Example: 7 gives 7 for both defaults and is accepted; 2.5 gives 0 and 1 and falls
        // through to the error.
        if (number == value.toInteger(1))
            return number;
    }
    throw FormatProblem{QStringLiteral("value %1 has no valid type and value").arg(where)};
}

Node nodeFromJson(const QString& name, const QString& where, const QJsonObject& object)
{
    Node node;
    node.name = name;
    // Every member is checked before any child is built: only "keys" and "values" are allowed, and
    // each must be an object.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() != QLatin1String("keys") && it.key() != QLatin1String("values"))
            throw FormatProblem{QStringLiteral("key \"%1\" has an unknown member").arg(where)};
        if (!it.value().isObject())
            throw FormatProblem{QStringLiteral("key \"%1\" is malformed").arg(where)};
    }
    const QJsonObject keys = object.value(QStringLiteral("keys")).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // The backslash path used in messages, such as Software\Dorvina; for children of the root
        // it is the bare name.
        const QString childWhere = where.isEmpty() ? it.key() : where + u'\\' + it.key();
        // An empty name or one holding a backslash could not be reached by any path, and one equal
        // to an earlier sibling apart from case would be hidden by findChild.
        if (it.key().isEmpty() || it.key().contains(u'\\') || findChild(node, it.key()))
            throw FormatProblem{QStringLiteral("key name \"%1\" is invalid").arg(childWhere)};
        if (!it.value().isObject())
            throw FormatProblem{QStringLiteral("key \"%1\" is malformed").arg(childWhere)};
        node.keys.push_back(nodeFromJson(it.key(), childWhere, it.value().toObject()));
    }
    const QJsonObject values = object.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString valueWhere = QStringLiteral("\"%1\" of key \"%2\"").arg(it.key(), where);
        // Same rule for values: a second name differing only in case would be unreachable through
        // findValue.
        if (findValue(node, it.key()))
            throw FormatProblem{QStringLiteral("value %1 appears twice").arg(valueWhere)};
        node.values.push_back({it.key(), valueFromJson(valueWhere, it.value())});
    }
    return node;
}

UserStore* installedStore = nullptr;

} // namespace

// --- UserStore ------------------------------------------------------------------------------

QString UserStore::defaultPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // When Qt reports no configuration folder, .config under the home folder is used instead.
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return folder + QStringLiteral("/Dorvina/registry.json");
}

UserStore::UserStore(QString filePath) : filePath_(std::move(filePath)) {}

Node UserStore::load() const
{
    QFile file(filePath_);
    // A missing file is an empty tree, so a first run sees no keys and the first change creates
    // the file.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the user settings file \"%1\": %2")
                 .arg(filePath_, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll reports no failure by itself; the device error is checked so that a failed read is
    // not parsed and reported as damage.
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot read the user settings file \"%1\": %2")
                 .arg(filePath_, file.errorString()));

    // Every damage report names the file and ends the operation before any save, so the file stays
    // as found until the user deals with it.
    const auto damaged = [this](const QString& why) {
        fail(QStringLiteral("The user settings file \"%1\" is damaged (%2). It has been left "
                            "unchanged; repair or remove it.")
                 .arg(filePath_, why));
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        damaged(
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    const QJsonObject top = document.object();
    // The tag is checked first, so JSON written by something else is reported as not a user
    // settings file rather than by its details.
    if (!document.isObject() || top.value(QStringLiteral("format")).toString() != formatTag)
        damaged(QStringLiteral("not a user settings file"));
    // A missing version reads as 0 and is refused like any version other than 1.
    if (top.value(QStringLiteral("version")).toInt() != formatVersion)
        damaged(QStringLiteral("unknown version"));
    if (!top.value(QStringLiteral("root")).isObject())
        damaged(QStringLiteral("no root key"));
    try {
        return nodeFromJson(QString(), QString(), top.value(QStringLiteral("root")).toObject());
    } catch (const FormatProblem& problem) {
        damaged(problem.text);
    }
    return {}; // not reached: damaged throws
}

void UserStore::save(const Node& root) const
{
    const QFileInfo info(filePath_);
    const QString folder = info.absolutePath();
    // Permissions are narrowed only on a folder this call created; an existing folder keeps its
    // own.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("Cannot create the folder \"%1\" for the user settings.")
                     .arg(folder));
        // Only the user reads the folder we made for his settings.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
    }

    QJsonObject top;
    top.insert(QStringLiteral("format"), formatTag);
    top.insert(QStringLiteral("version"), formatVersion);
    top.insert(QStringLiteral("root"), toJson(root));

    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit: a crash leaves either the old or the new file, never a torn one. The temporary
    // file is made private before anything is written to it.
    QSaveFile file(filePath_);
    const auto writeFailed = [&] {
        fail(QStringLiteral("Cannot write the user settings file \"%1\": %2")
                 .arg(filePath_, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        writeFailed();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        writeFailed();
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
    // A short write counts as failure; the throw leaves the save file uncommitted, so the old file
    // stays in place.
    if (file.write(bytes) != bytes.size())
        writeFailed();
    if (!file.commit())
        writeFailed();
}

std::optional<UserStore::Key> UserStore::openKey(const QString& path, bool create)
{
    // The path is split before the file is read, so a malformed path throws without touching the
    // file.
    const QStringList parts = splitPath(path);
    Node root = load();
    QString spelling;
    if (findKey(root, parts, &spelling))
        return Key(this, spelling);
    if (!create)
        return std::nullopt;

    // Walks the path again, reusing each existing part and appending missing ones in the caller's
    // spelling; with Software stored, software\Dorvina adds only Dorvina under Software.
    Node* node = &root;
    for (const QString& part : parts) {
        Node* child = findChild(*node, part);
        if (!child) {
            node->keys.push_back(Node{part, {}, {}});
            child = &node->keys.back();
        }
        node = child;
    }
    save(root);
    // Looked up again to get the mixed spelling: in the example above the handle's path is
    // Software\Dorvina, not the caller's software\Dorvina.
    findKey(root, parts, &spelling);
    return Key(this, spelling);
}

bool UserStore::deleteKey(const QString& path)
{
    QStringList parts = splitPath(path);
    // An empty list is the root; it is refused here because takeLast needs a last component.
    if (parts.isEmpty())
        fail(QStringLiteral("The root key cannot be deleted."));
    Node root = load();
    const QString last = parts.takeLast();
    // The parent is found first and the last component matched among its children, so erasing that
    // child drops its whole subtree.
    Node* parent = findKey(root, parts);
    if (!parent)
        return false;
    for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
        if (sameName(it->name, last)) {
            parent->keys.erase(it);
            // The file is rewritten only when something was removed; a missing key returns false
            // without writing.
            save(root);
            return true;
        }
    }
    return false;
}

// --- UserStore::Key -------------------------------------------------------------------------

namespace {

[[noreturn]] void keyGone(const QString& path)
{
    fail(QStringLiteral("The key \"%1\" has been deleted.").arg(path));
}

} // namespace

std::optional<UserStoreValue> UserStore::Key::value(const QString& name) const
{
    // Each read loads the file afresh and finds the key from its stored path, so a value written
    // by another store on the same file is seen.
    Node root = store_->load();
    Node* node = findKey(root, splitPath(path_));
    if (!node)
        keyGone(path_);
    if (const Node::NamedValue* entry = findValue(*node, name))
        return entry->value;
    return std::nullopt;
}

std::optional<QString> UserStore::Key::readString(const QString& name) const
{
    const std::optional<UserStoreValue> stored = value(name);
    if (!stored)
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&*stored))
        return *text;
    // A stored integer is never converted: reading it as a string throws, naming the value and the
    // key.
    fail(QStringLiteral("The value \"%1\" of key \"%2\" is not a string.").arg(name, path_));
}

std::optional<qint64> UserStore::Key::readInteger(const QString& name) const
{
    const std::optional<UserStoreValue> stored = value(name);
    if (!stored)
        return std::nullopt;
    if (const auto* number = std::get_if<qint64>(&*stored))
        return *number;
    fail(QStringLiteral("The value \"%1\" of key \"%2\" is not a number.").arg(name, path_));
}

void UserStore::Key::setValue(const QString& name, const UserStoreValue& value)
{
    Node root = store_->load();
    Node* node = findKey(root, splitPath(path_));
    if (!node)
        keyGone(path_);
    // An existing value is matched without case and replaced in place, keeping its first spelling
    // and position; a new one is appended.
    if (Node::NamedValue* entry = findValue(*node, name))
        entry->value = value;
    else
        node->values.push_back({name, value});
    store_->save(root);
}

bool UserStore::Key::deleteValue(const QString& name)
{
    Node root = store_->load();
    Node* node = findKey(root, splitPath(path_));
    if (!node)
        keyGone(path_);
    // Only the first match is erased; setValue and the loader never let a second name equal to it
    // apart from case in.
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
        if (sameName(it->name, name)) {
            node->values.erase(it);
            store_->save(root);
            return true;
        }
    }
    return false;
}

QStringList UserStore::Key::valueNames() const
{
    Node root = store_->load();
    Node* node = findKey(root, splitPath(path_));
    if (!node)
        keyGone(path_);
    QStringList names;
    for (const Node::NamedValue& entry : node->values)
        names << entry.name;
    return names;
}

QStringList UserStore::Key::subKeyNames() const
{
    Node root = store_->load();
    Node* node = findKey(root, splitPath(path_));
    if (!node)
        keyGone(path_);
    QStringList names;
    for (const Node& child : node->keys)
        names << child.name;
    return names;
}

// --- the process's store --------------------------------------------------------------------

UserStore& currentUserStore()
{
    // An installed store takes precedence; the fallback is made on first use with defaultPath and
    // lives for the rest of the run.
    if (installedStore)
        return *installedStore;
    static UserStore fallback;
    return fallback;
}

void installCurrentUserStore(UserStore* store)
{
    installedStore = store;
}

} // namespace dorvina
