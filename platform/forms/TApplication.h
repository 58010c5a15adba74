#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/TForm.h"
#include "platform/forms/TObject.h"

// The application: owns the toolkit and the forms, runs the message loop, and
// shows the error box (ShowException). An error that escapes an event handler
// is shown by the step its form runs the handler as (TForm's dispatcher); one
// that a form's constructor throws ends the program (CreateForm).
//
// The window icon is the resource ":/MAINICON" (a PNG linked into the
// executable as a Qt resource); without it the window has no icon of its own.
//
// The program makes its one application at the top of `main`: that scope is
// the toolkit's lifetime, which so ends before static destruction begins.
class TApplication : public TObject {
  public:
    // Becomes `Application`; there is one at a time.
    TApplication();
    // Releases the forms and the toolkit, if Run has not already.
    ~TApplication() override;

    // Starts the toolkit: in device pixels, the classic look, the program's
    // title; the real command line is not passed on. Later calls do nothing.
    void Initialize();

    // Creates a form of class T and stores it in `reference`; the first form
    // created is the main form. The application owns it. A form that cannot
    // be created ends the program with its error shown and exit code 1.
    template <class T>
    void CreateForm(T*& reference) {
        TForm* form =
            AddForm([] { return std::make_unique<T>(); }, [&reference] { reference = nullptr; });
        reference = static_cast<T*>(form);
    }

    // Shows the main form and runs the message loop until it is closed; then
    // releases the forms and the toolkit.
    void Run();

    // Ends the message loop.
    void Terminate();

    // Releases every form and the toolkit (Run does this when the loop ends).
    void Finalize();

    TForm* MainForm() const { return mainForm_; }
    const std::string& Title() const { return title_; }

    // The error box: application-modal, the error icon, one OK button, the
    // title as caption, the message followed by a full stop where it needs one.
    void ShowException(const std::string& message);

  private:
    struct Toolkit;  // the toolkit's application object
    struct OwnedForm {
        std::unique_ptr<TForm> form;
        std::function<void()> forget;  // clears the variable that points at it
    };

    // Creates a form with `create` and takes it; if that fails, the program ends (AbortStart).
    TForm* AddForm(const std::function<std::unique_ptr<TForm>()>& create,
                   std::function<void()> forget);
    [[noreturn]] void AbortStart(std::exception_ptr error);

    std::string executable_;
    std::string title_;
    std::unique_ptr<Toolkit> toolkit_;
    // The toolkit left to the process's end on Wayland (Finalize says why),
    // taken up again by a later Initialize.
    static Toolkit* keptToolkit_;
    std::vector<OwnedForm> forms_;
    TForm* mainForm_ = nullptr;
};

// The application while one exists (see above), nullptr otherwise.
extern TApplication* Application;
