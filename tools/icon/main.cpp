// make_icon SOURCE.xpm OUT.png
// Turns the hand-drawn icon source into the PNG that the program and the
// desktop use, after checking that it keeps to the 16-colour look.
#include <QFile>
#include <QString>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "tools/icon/IconSource.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.xpm OUT.png\n", argv[0]);
        return 2;
    }
    try {
        QFile source(QString::fromLocal8Bit(argv[1]));
        if (!source.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read it");
        }
        const QImage icon = ReadIconSource(source.readAll());
        if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
