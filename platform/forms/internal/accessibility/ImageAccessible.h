#pragma once

#include "platform/forms/internal/accessibility/FormPartAccessible.h"

namespace grayside {

class ImageView;

// A picture area: an image named after its control, described by what it shows.
class ImageAccessible : public FormPartAccessible {
  public:
    explicit ImageAccessible(ImageView* view);

    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override { return {}; }

  protected:
    // A picture area never takes the focus, and has nothing to press.
    void Perform(const QString& /*actionName*/) override {}

  private:
    ImageView* view_;
};

}  // namespace grayside
