/*
 * Creates the picture area's view inside the form's client area.
 */
#include "platform/forms/TImage.h"

#include "platform/forms/ImageView.h"
#include "platform/forms/Widgets.h"

TImage::TImage(TForm& owner)
    : TControl(owner, std::make_unique<ControlWidget>(new ImageView(ClientAreaOf(owner)))) {}
