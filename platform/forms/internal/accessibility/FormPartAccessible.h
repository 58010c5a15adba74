#pragma once

#include <QAccessibleWidget>

namespace grayside {

// Base of the accessible parts of a form: the modal gate in front of every
// action. While a modal box is open, the box takes all input, also that of
// assistive technology: no action (doAction) and no change of a scroll bar's
// value gets through.
class FormPartAccessible : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    void doAction(const QString& actionName) final;

  protected:
    // The action itself, once it is known that no modal box is open.
    virtual void Perform(const QString& actionName) { QAccessibleWidget::doAction(actionName); }

    // The interface of the form's window, which is the parent of every control.
    QAccessibleInterface* FormInterface() const;
};

}  // namespace grayside
