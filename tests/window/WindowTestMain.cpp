// Widget tests run on Qt's offscreen platform: no display, no window manager,
// so a window's outer size is its client size.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <memory>

#include "platform/forms/TApplication.h"

namespace {

class ToolkitEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { Application->Initialize(); }
    void TearDown() override { Application->Finalize(); }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A desktop may ask the toolkit to scale everything; the program works in
    // device pixels whatever it asks, which the tests see because they ask too.
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_SCREEN_SCALE_FACTORS", "2");
    TApplication application;  // the toolkit lives while the tests run
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the environment.
    ::testing::AddGlobalTestEnvironment(std::make_unique<ToolkitEnvironment>().release());
    return RUN_ALL_TESTS();
}
