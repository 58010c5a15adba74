#include "platform/forms/ImageAccessible.h"

#include "platform/forms/ImageView.h"
#include "platform/forms/PictureDescription.h"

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
