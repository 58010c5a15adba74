#include "platform/forms/TApplication.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QStyle>
#include <QStyleFactory>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "platform/forms/TScreen.h"
#include "platform/forms/internal/accessibility/AccessibleFactory.h"
#include "platform/forms/internal/dispatch/ErrorBox.h"
#include "platform/forms/internal/toolkit/ToolkitStart.h"
#include "platform/forms/internal/window/ApplicationTitle.h"
#include "platform/forms/internal/window/FontDefaults.h"
#include "platform/forms/internal/window/Widgets.h"
#include "platform/forms/internal/window/WindowFont.h"
#include "platform/forms/internal/window/X11Session.h"

using grayside::AskForRealKeyReleasesOnly;
using grayside::FailureMessage;
using grayside::FinishToolkitStart;
using grayside::FormPartInterface;
using grayside::kDefaultFontHeight;
using grayside::kLayoutPixelsPerInch;
using grayside::PrepareToolkitStart;
using grayside::SetIconName;
using grayside::ShowErrorBox;
using grayside::TitleFromExecutablePath;
using grayside::WindowFont;
using grayside::WindowOf;

// The toolkit's application object, with the command line it refers to for
// as long as it exists: only the program's name.
struct TApplication::Toolkit {
    explicit Toolkit(std::string program)
        : executable(std::move(program)),
          argv{executable.data(), nullptr},
          application(argc, argv) {}
    std::string executable;
    int argc = 1;
    char* argv[2];
    QApplication application;
};

TApplication::Toolkit* TApplication::keptToolkit_ = nullptr;

namespace {

std::string ExecutablePath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("grayside") : path.string();
}

// The classic, unthemed look whatever the desktop's theme, in the window font.
void UseClassicLook() {
    if (QStyle* style = QStyleFactory::create("Windows")) {
        QApplication::setStyle(style);  // the application owns it
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
    QFont font = WindowFont();
    font.setPixelSize(static_cast<int>(
        std::lround(double{kDefaultFontHeight} * Screen->PixelsPerInch() / kLayoutPixelsPerInch)));
    QApplication::setFont(font);
}

void UseProgramIcon() {
    if (QFile::exists(":/MAINICON")) {
        QApplication::setWindowIcon(QIcon(":/MAINICON"));
    }
}

}  // namespace

TApplication* Application = nullptr;

TApplication::TApplication() {
    if (Application != nullptr) {
        std::cerr << "grayside: a second application was made\n";
        std::abort();
    }
    Application = this;
}

TApplication::~TApplication() {
    Finalize();
    Application = nullptr;
}

void TApplication::Initialize() {
    if (toolkit_) {
        return;
    }
    executable_ = ExecutablePath();
    title_ = TitleFromExecutablePath(executable_);
    if (keptToolkit_ != nullptr) {
        // There is one toolkit in a process: the one left from before.
        toolkit_.reset(std::exchange(keptToolkit_, nullptr));
    } else {
        PrepareToolkitStart(title_);
        // The program reads no arguments: the toolkit sees only the program's name.
        toolkit_ = std::make_unique<Toolkit>(executable_);
        FinishToolkitStart();
    }
    QApplication::setApplicationName(QString::fromStdString(title_));
    QApplication::setQuitOnLastWindowClosed(false);
    AskForRealKeyReleasesOnly();
    QAccessible::installFactory(FormPartInterface);
    UseClassicLook();
    UseProgramIcon();
}

TForm* TApplication::AddForm(const std::function<std::unique_ptr<TForm>()>& create,
                             std::function<void()> forget) {
    Initialize();
    std::unique_ptr<TForm> form;
    try {
        form = create();
    } catch (...) {
        AbortStart(std::current_exception());
    }
    TForm* created = form.get();
    if (mainForm_ == nullptr) {
        mainForm_ = created;
    }
    // Closing the main form ends the message loop.
    created->SetOnClosed([this, created] {
        if (created == mainForm_) {
            Terminate();
        }
    });
    forms_.push_back({std::move(form), std::move(forget)});
    return created;
}

void TApplication::AbortStart(std::exception_ptr error) {
    const std::string message = FailureMessage(std::move(error));
    std::cerr << title_ << ": " << message << '\n';
    ShowException(message);
    Finalize();
    std::exit(1);
}

void TApplication::Run() {
    Initialize();
    if (mainForm_ != nullptr) {
        // A Linux process is started without a show command: the window
        // opens in its normal state. The title labels its task-bar button;
        // the window's caption stays its own.
        SetIconName(*WindowOf(*mainForm_), QString::fromStdString(title_));
        mainForm_->Show();
        QApplication::exec();
    }
    Finalize();
}

void TApplication::Terminate() {
    QCoreApplication::quit();
}

void TApplication::Finalize() {
    while (!forms_.empty()) {
        OwnedForm owned = std::move(forms_.back());
        forms_.pop_back();
        if (owned.form.get() == mainForm_) {
            mainForm_ = nullptr;
        }
        owned.forget();
        owned.form.reset();
    }
    if (toolkit_) {
        QAccessible::removeFactory(FormPartInterface);
    }
    if (toolkit_ && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt 6.4's Wayland client can wait for good in its display's
        // destructor, for an event thread that waits on a read the main
        // thread prepared. The program ends right after this, and its end
        // closes the connection all the same: the toolkit stays until then.
        keptToolkit_ = toolkit_.release();
    }
    toolkit_.reset();
}

void TApplication::ShowException(const std::string& message) {
    ShowErrorBox(message, mainForm_ != nullptr ? WindowOf(*mainForm_) : nullptr);
}
