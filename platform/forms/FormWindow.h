#pragma once

#include <QWidget>

class TForm;

// The top-level window of a form; passes its life events on to the form.
class FormWindow : public QWidget {
  public:
    explicit FormWindow(TForm& form);

    TForm& Form() const { return form_; }

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    TForm& form_;
};
