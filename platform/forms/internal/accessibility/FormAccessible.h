#pragma once

#include <vector>

#include "platform/forms/internal/accessibility/FormPartAccessible.h"

namespace grayside {

class FormWindow;

// The form's window: a frame named by its caption; its children are the
// controls, then the scroll bars while they show.
class FormAccessible : public FormPartAccessible {
  public:
    explicit FormAccessible(FormWindow* window);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

  private:
    std::vector<QWidget*> Children() const;

    FormWindow* window_;
};

}  // namespace grayside
