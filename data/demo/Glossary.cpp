#include "Corpus.h"

#include <QFile>

#include <stdexcept>

// The glossary of the demo corpus lives in Glossary.tsv (its conventions are written at its
// top), built into the program as a resource and read once, at its first use.

namespace dorvina::demo {

const std::vector<TermRow>& glossaryTerms()
{
    static const std::vector<TermRow> terms = [] {
        QFile file(QStringLiteral(":/dorvina/demo/Glossary.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::logic_error("the demo glossary is not built into the program");
        const QString text = QString::fromUtf8(file.readAll());
        std::vector<TermRow> rows;
        for (const QStringView line : QStringView(text).split(u'\n')) {
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype tab = line.indexOf(u'\t');
            if (tab < 0)
                throw std::logic_error("a line of the demo glossary has no tab");
            rows.push_back({line.first(tab).toString(), line.sliced(tab + 1).toString()});
        }
        return rows;
    }();
    return terms;
}

} // namespace dorvina::demo
