#pragma once

#include <QAccessibleWidget>
#include <vector>

class ButtonView;
class FormWindow;
class ImageView;
class QScrollBar;

// What assistive technology sees of a form: the window is a frame named by its
// caption whose children are the form's controls themselves, followed by the
// scroll bars while they show (the scrolling wrappers around the controls are
// the toolkit's business, not the user's); the picture areas are images, and
// the button is a push button.
//
// While a modal box is open, the box takes all input, also that of assistive
// technology: no action (doAction) and no change of a scroll bar's value gets
// through.

// Base of them all: the modal gate in front of every action.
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

// Gives the form's windows, controls and scroll bars the interfaces above.
QAccessibleInterface* FormPartInterface(const QString& className, QObject* object);
