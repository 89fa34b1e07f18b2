#include "GlossaryQuery.h"

#include "Codec1256.h"
#include "SoftwareControls.h"

namespace dorvina {
namespace {

// Every line that compares [word] starts with this text; the literal follows without a blank.
const QByteArray kHead = QByteArrayLiteral(" select * from dbo_terminology where [word]");

// Blanks and control characters of windows-1256 as they come with a selection from a page:
// the C0 controls and the space, DEL, and the no-break space of HTML "&nbsp;".
bool isBlankOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || byte == 0xA0;
}

} // namespace

QString allTermsStatement()
{
    return QStringLiteral(" select * from dbo_terminology order by word");
}

QStringList narrowingStatement(const QByteArray& t)
{
    const QByteArray percent = QByteArrayLiteral("%");
    const QByteArray lines[] = {
        kHead + " like" + quoted(percent + t + percent),
        " Union ",
        kHead + " like" + quoted(percent + t),
        " Union ",
        kHead + " like" + quoted(t + percent),
        " Union ",
        kHead + " =" + quoted(t),
    };
    QStringList statement;
    for (const QByteArray& line : lines)
        statement << cp1256::toUnicode(line);
    return statement;
}

QByteArray lookupPattern(const QByteArray& selectedWord)
{
    qsizetype begin = 0;
    qsizetype end = selectedWord.size();
    while (begin < end && isBlankOrControl(selectedWord.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(selectedWord.at(end - 1)))
        --end;
    return TSoftwareControls::BasicLikePattern(selectedWord.mid(begin, end - begin));
}

} // namespace dorvina
