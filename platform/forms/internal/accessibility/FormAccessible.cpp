#include "platform/forms/internal/accessibility/FormAccessible.h"

#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "platform/forms/internal/window/FormWindow.h"

namespace grayside {

FormAccessible::FormAccessible(FormWindow* window)
    : FormPartAccessible(window, QAccessible::Window), window_(window) {}

// The controls' widgets are the client area's children, in the order the
// controls were made, which is also their stacking order.
std::vector<QWidget*> FormAccessible::Children() const {
    std::vector<QWidget*> children;
    for (QObject* child : window_->ClientArea()->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget != nullptr && !widget->isHidden()) {
            children.push_back(widget);
        }
    }
    const QScrollArea* box = window_->ScrollBox();
    for (QScrollBar* bar : {box->horizontalScrollBar(), box->verticalScrollBar()}) {
        if (bar->isVisible()) {
            children.push_back(bar);
        }
    }
    return children;
}

int FormAccessible::childCount() const {
    return static_cast<int>(Children().size());
}

QAccessibleInterface* FormAccessible::child(int index) const {
    const std::vector<QWidget*> children = Children();
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
}

int FormAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    const std::vector<QWidget*> children = Children();
    const auto found = std::find(children.begin(), children.end(), child->object());
    return found != children.end() ? static_cast<int>(found - children.begin()) : -1;
}

QAccessibleInterface* FormAccessible::childAt(int x, int y) const {
    // The controls stack in their order, the last one on top, and the scroll
    // bars lie over them all.
    const std::vector<QWidget*> children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QAccessibleInterface* child = QAccessible::queryAccessibleInterface(*it);
        if (child != nullptr && child->rect().contains(x, y)) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace grayside
