#pragma once

#include "platform/forms/internal/accessibility/FormPartAccessible.h"

namespace grayside {

class ButtonView;

// A push button, named by its caption; its press action clicks it.
class ButtonAccessible : public FormPartAccessible {
  public:
    explicit ButtonAccessible(ButtonView* button);

    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;

  protected:
    void Perform(const QString& actionName) override;

  private:
    ButtonView* button_;
};

}  // namespace grayside
