#pragma once

#include <QByteArray>
#include <QUrl>

namespace dorvina {

// The page every browser pane shows in place of an address it could not reach: in Persian,
// right to left, naming the address, with a link that tries it again. Windows-1256 bytes, as
// the program's pages are served.
QByteArray unreachablePage(const QUrl& address);

} // namespace dorvina
