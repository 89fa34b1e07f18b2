/*
 * Decides whether the embedded browser follows a navigation: javascript: is always refused,
 * program and history requests otherwise pass, and page requests are checked against the generated
 * flag, the data: scheme and, for files, the current page's folder.
 */
#include "NavigationPolicy.h"

#include <QDir>

namespace dorvina {

namespace {

// The folder of a local file address, with "." and ".." resolved, ending in a separator.
QString folderOf(const QUrl& file)
{
    const QString path = QDir::cleanPath(file.toLocalFile());
    // Keeps the trailing '/', so "/a/b/p.htm" gives "/a/b/"; a path without '/' gives an empty
    // folder, which the caller refuses.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool navigationAllowed(const QUrl& target, NavigationCause cause, bool fromGenerated,
                       const QUrl& current)
{
    const QString scheme = target.scheme().toLower();
    if (scheme == u"javascript")
        return false;
    if (cause != NavigationCause::Page)
        return true;
    if (fromGenerated || scheme == u"data")
        return false;
    if (scheme == u"file") {
        if (!current.isLocalFile() || !target.isLocalFile() || !target.host().isEmpty())
            return false;
        const QString folder = folderOf(current);
        const QString path = QDir::cleanPath(target.toLocalFile());
        return !folder.isEmpty() && path.startsWith(folder);
    }
    return true;
}

} // namespace dorvina
