#include "platform/forms/TImage.h"

#include "platform/forms/internal/window/FormWidgets.h"
#include "platform/forms/internal/window/ImageView.h"

TImage::TImage(TForm& owner, const grayside::ControlParent& parent)
    : TControl(owner, std::make_unique<grayside::ControlWidget>(
                          new grayside::ImageView(parent.clientArea))) {}
