/*
 * Checks a widget against the toolkit's active modal widget.
 */
#include "platform/forms/internal/window/Modality.h"

#include <QApplication>
#include <QWidget>

namespace grayside {

bool BlockedByModalBox(const QWidget& widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    // Widgets inside the box have it as their window() and stay usable.
    return modal != nullptr && modal != widget.window() && !modal->isAncestorOf(&widget);
}

}  // namespace grayside
