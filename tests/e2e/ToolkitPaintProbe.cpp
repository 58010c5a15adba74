// The toolkit's image work that it splits across its thread pool when the
// image is large: fills with a pattern and with a translucent colour,
// conversions (new and in place), smooth scaling, and a colour transform.
// Run with no thread to spare, each must finish; prints what it did.
#include <QBrush>
#include <QColor>
#include <QColorSpace>
#include <QColorTransform>
#include <QImage>
#include <QPainter>
#include <QtGlobal>
#include <iostream>

#include "platform/forms/TApplication.h"

int main() {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the work is the same on every platform
    TApplication application;
    application.Initialize();
    // Large enough for every split: 2^16 pixels or 96 spans make two parts.
    QImage image(1024, 768, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QBrush(Qt::black, Qt::Dense4Pattern));
        painter.fillRect(image.rect(), QColor(0, 0, 255, 128));
    }
    std::cout << "fills " << std::hex << image.pixel(0, 0) << ' ' << image.pixel(1, 0) << '\n';
    const QImage rgb888 = image.convertToFormat(QImage::Format_RGB888);
    const QImage rgba64 = image.convertToFormat(QImage::Format_RGBA64);
    QImage inPlace = image;
    inPlace.convertTo(QImage::Format_ARGB32);
    std::cout << "conversions " << rgb888.pixel(0, 0) << ' ' << rgba64.pixel(0, 0) << ' '
              << inPlace.pixel(0, 0) << '\n';
    const QImage scaled = image.scaled(2048, 1536, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::cout << "scaled " << std::dec << scaled.width() << 'x' << scaled.height() << '\n';
    QImage transformed = image;
    transformed.setColorSpace(QColorSpace::SRgb);
    transformed.applyColorTransform(
        QColorSpace(QColorSpace::SRgb).transformationToColorSpace(QColorSpace::DisplayP3));
    std::cout << "transformed " << transformed.pixel(0, 0) << '\n';
    application.Finalize();
    return 0;
}
