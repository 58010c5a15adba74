#include "platform/forms/TImage.h"

#include "platform/forms/internal/window/FormWidgets.h"
#include "platform/forms/internal/window/ImageView.h"

TImage::TImage(TForm& owner, const ControlParent& parent)
    : TControl(owner, std::make_unique<ControlWidget>(new ImageView(parent.clientArea))) {}
