#include "platform/forms/TControl.h"

#include <QWidget>

TControl::TControl(std::unique_ptr<QWidget> widget) : widget_(std::move(widget)) {}

TControl::~TControl() = default;

void TControl::SetName(std::string name) {
    name_ = std::move(name);
    widget_->setObjectName(QString::fromStdString(name_));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    widget_->setGeometry(left, top, width, height);
}
