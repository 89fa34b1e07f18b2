// Writes the manual page or the bash completion of `dorvina` into a file, at build time.
#include "Help.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dorvina_doc man|bash-completion FILE\n");
        return 2;
    }
    const QByteArray kind = argv[1];
    const QString text = kind == "man"               ? dorvina::cli::manualPage()
                         : kind == "bash-completion" ? dorvina::cli::bashCompletion()
                                                     : QString();
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (text.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "dorvina_doc: cannot write %s\n", argv[2]);
        return 1;
    }
    file.write(text.toUtf8());
    return 0;
}
