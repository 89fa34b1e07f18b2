#include "UnreachablePage.h"

#include "Codec1256.h"

#include <QString>

namespace dorvina {

QByteArray unreachablePage(const QUrl& address)
{
    // The encoded form is plain ASCII: it survives the single-byte page whatever the address
    // holds, and the escaping keeps it from ending the attribute or the text early.
    const QString shown = address.toString(QUrl::FullyEncoded).toHtmlEscaped();
    const QString page = QStringLiteral(
        "<html dir=\"rtl\"><head>"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1256\">"
        "<meta http-equiv=\"Content-Language\" content=\"fa\">"
        "<title>صفحه در دسترس نيست</title></head>"
        "<body style=\"font-family: Tahoma; background: #FAF7F0; color: #12355B; "
        "margin: 2em; text-align: right\">"
        "<h2 style=\"color: #1E5A7A\">صفحه در دسترس نيست</h2>"
        "<p>نشاني زير باز نشد. اتصال رايانه به اينترنت را بررسي كنيد و دوباره بكوشيد.</p>"
        "<p dir=\"ltr\" style=\"text-align: left\"><code id=\"address\">%1</code></p>"
        "<p><a id=\"retry\" href=\"%1\">تلاش دوباره</a></p>"
        "</body></html>")
                             .arg(shown);
    return cp1256::fromUnicode(page);
}

} // namespace dorvina
