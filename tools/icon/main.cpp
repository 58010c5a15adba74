// make_icon SOURCE.xpm OUT.png          the icon at the source's own size
// make_icon SOURCE.xpm OUT.png SIZE     the icon at SIZE x SIZE pixels
// make_icon SOURCE.xpm OUT.svg          the icon as a scalable picture
// Turns the hand-drawn icon source into what the program and the desktop
// use, after checking that it keeps to the 16-colour look.
#include <QFile>
#include <QString>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "tools/icon/IconSource.h"

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE.xpm OUT.png [SIZE] | SOURCE.xpm OUT.svg\n", argv[0]);
        return 2;
    }
    try {
        QFile source(QString::fromLocal8Bit(argv[1]));
        if (!source.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read it");
        }
        QImage icon = ReadIconSource(source.readAll());
        const QString output = QString::fromLocal8Bit(argv[2]);
        if (output.endsWith(".svg")) {
            Write(output, IconSvg(icon));
            return 0;
        }
        if (argc == 4) {
            icon = ScaleIcon(icon, std::stoi(argv[3]));
        }
        if (!icon.save(output, "PNG")) {
            throw std::runtime_error("cannot write " + output.toStdString());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
