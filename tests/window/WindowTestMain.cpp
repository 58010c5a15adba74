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
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the environment.
    ::testing::AddGlobalTestEnvironment(std::make_unique<ToolkitEnvironment>().release());
    return RUN_ALL_TESTS();
}
