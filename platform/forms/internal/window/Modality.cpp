#include "platform/forms/internal/window/Modality.h"

#include <QApplication>
#include <QWidget>

bool BlockedByModalBox(const QWidget& widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != widget.window() && !modal->isAncestorOf(&widget);
}
