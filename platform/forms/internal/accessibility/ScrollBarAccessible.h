#pragma once

#include "platform/forms/internal/accessibility/FormPartAccessible.h"

class QScrollBar;

namespace grayside {

// A scroll bar of the form's client area; its value, too, changes only while
// no modal box is open.
class ScrollBarAccessible : public FormPartAccessible, public QAccessibleValueInterface {
  public:
    explicit ScrollBarAccessible(QScrollBar* bar);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QStringList actionNames() const override { return {}; }

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  protected:
    void Perform(const QString& /*actionName*/) override {}

  private:
    QScrollBar* bar_;
};

}  // namespace grayside
