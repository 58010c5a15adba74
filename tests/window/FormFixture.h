#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "app/Unit1.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TScreen.h"
#include "platform/forms/internal/window/Widgets.h"

// Shows a widget's window and waits until it is exposed and active.
inline void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Lets posted events (layout, paint requests) run.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// The pixels of a control's area as painted in the form's client area.
inline QImage PaintedArea(const TForm& form, const TControl& control) {
    return grayside::ClientAreaOf(form)
        ->grab(QRect(control.Left(), control.Top(), control.Width(), control.Height()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

// The main window, shown, in a fresh temporary working folder that the
// change command reads "a07.BMP" from.
class Form1Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.path().toStdString());
        form_ = std::make_unique<TForm1>();
        ShowActive(grayside::WindowOf(*form_));
    }

    void TearDown() override {
        form_.reset();
        std::filesystem::current_path(previous_);
    }

    std::string FilePath() const { return folder_.filePath("a07.BMP").toStdString(); }

    QTemporaryDir folder_;
    std::filesystem::path previous_;
    std::unique_ptr<TForm1> form_;
};
