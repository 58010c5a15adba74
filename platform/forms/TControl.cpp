#include "platform/forms/TControl.h"

#include "platform/forms/internal/window/FormWidgets.h"

TControl::TControl(TForm& owner, std::unique_ptr<grayside::ControlWidget> widget)
    : owner_(owner), widget_(std::move(widget)) {}

TControl::~TControl() = default;

void TControl::SetName(std::string name) {
    name_ = std::move(name);
    if (QWidget* widget = widget_->widget) {
        widget->setObjectName(QString::fromStdString(name_));
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (QWidget* widget = widget_->widget) {
        widget->setGeometry(left, top, width, height);
    }
}
