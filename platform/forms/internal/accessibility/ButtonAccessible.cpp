#include "platform/forms/internal/accessibility/ButtonAccessible.h"

#include "platform/forms/internal/window/ButtonView.h"

namespace grayside {

namespace {

// The caption as read aloud: "&&" is an ampersand, a single "&" only marks
// the accelerator key.
QString WithoutAcceleratorMark(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            if (i + 1 == caption.size()) {
                break;
            }
            ++i;
        }
        text += caption[i];
    }
    return text;
}

}  // namespace

ButtonAccessible::ButtonAccessible(ButtonView* button)
    : FormPartAccessible(button, QAccessible::Button), button_(button) {}

QAccessibleInterface* ButtonAccessible::parent() const {
    return FormInterface();
}

QString ButtonAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && button_->accessibleName().isEmpty()) {
        return WithoutAcceleratorMark(button_->text());
    }
    return FormPartAccessible::text(t);
}

QAccessible::State ButtonAccessible::state() const {
    QAccessible::State state = FormPartAccessible::state();
    state.pressed = button_->isDown();
    return state;
}

QStringList ButtonAccessible::actionNames() const {
    QStringList names;
    if (button_->isEnabled()) {
        names << pressAction();
    }
    return names + FormPartAccessible::actionNames();
}

void ButtonAccessible::Perform(const QString& actionName) {
    if (actionName != pressAction()) {
        FormPartAccessible::Perform(actionName);
        return;
    }
    // Pressed as by a click, later: the caller must not wait for the command
    // (which may open a box) to finish.
    if (button_->isEnabled()) {
        button_->animateClick();
    }
}

}  // namespace grayside
