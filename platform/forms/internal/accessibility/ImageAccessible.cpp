#include "platform/forms/internal/accessibility/ImageAccessible.h"

#include "platform/forms/internal/accessibility/PictureDescription.h"
#include "platform/forms/internal/window/ImageView.h"

namespace grayside {

ImageAccessible::ImageAccessible(ImageView* view)
    : FormPartAccessible(view, QAccessible::Graphic), view_(view) {}

QAccessibleInterface* ImageAccessible::parent() const {
    return FormInterface();
}

QString ImageAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            // A picture area has no caption: it goes by its control's name.
            return view_->objectName();
        case QAccessible::Description:
            // What the area shows, which is what a sighted user sees.
            return QString::fromStdString(PictureDescription(view_->Shown().bitmap.get()));
        default:
            return FormPartAccessible::text(t);
    }
}

}  // namespace grayside
