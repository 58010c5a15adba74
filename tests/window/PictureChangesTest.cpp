/*
 * Checks that picture changes made while a PictureChanges object lives take effect together at
 * Commit or not at all. Two pictures report to recording viewers that write into one shared log,
 * so the tests can compare the order of calls across both. Leaving the scope without a successful
 * Commit must bring back the earlier bitmaps, and the last test covers a change made with no
 * PictureChanges around it.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/forms/PictureChanges.h"
#include "platform/forms/TPicture.h"

namespace {

// Records what a picture's viewer was told; can be made to fail preparing.
class RecordingViewer final : public TPictureViewer {
  public:
    explicit RecordingViewer(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}

    bool failToPrepare = false;

    void PreparePicture(const TPicture& /*picture*/) override {
        if (failToPrepare) {
            throw std::bad_alloc();
        }
        // Logged only after the possible throw, so a failed preparation leaves no entry.
        log_.push_back(name_ + " prepared");
    }
    void ShowPreparedPicture() noexcept override { log_.push_back(name_ + " shown"); }
    void DropPreparedPicture() noexcept override { log_.push_back(name_ + " dropped"); }

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

class PictureChangesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        left_.SetViewer(&leftViewer_);
        right_.SetViewer(&rightViewer_);
        left_.SetBitmap(TBitmap::Create(2, 2, 24));
        right_.SetBitmap(TBitmap::Create(3, 3, 24));
        // Setting the first bitmaps already tells the viewers; clearing here lets each test
        // compare the log from empty.
        log_.clear();
    }

    // The order of these members matters: they are destroyed in reverse, so the pictures go before
    // the viewers they point to, and the viewers before the log they write to.
    std::vector<std::string> log_;
    RecordingViewer leftViewer_{log_, "left"};
    RecordingViewer rightViewer_{log_, "right"};
    TPicture left_;
    TPicture right_;
};

TEST_F(PictureChangesTest, ChangesShowTogetherAtTheEnd) {
    {
        PictureChanges changes;
        left_.SetBitmap(TBitmap::Create(4, 4, 24));
        right_.SetBitmap(TBitmap::Create(5, 5, 24));
        EXPECT_TRUE(log_.empty()) << "nothing is told before the end";
        changes.Commit();
    }
    // Both preparations come before either picture is shown. Preparing may throw while showing is
    // noexcept, so once the first picture shows, no viewer can fail any more.
    EXPECT_EQ(log_, (std::vector<std::string>{"left prepared", "right prepared", "left shown",
                                              "right shown"}));
    EXPECT_EQ(left_.Bitmap()->Width(), 4);
    EXPECT_EQ(right_.Bitmap()->Width(), 5);
}

TEST_F(PictureChangesTest, AFailureBeforeTheEndPutsEveryPictureBack) {
    // Kept as pointers so that the checks below demand the very same bitmap object back, not an
    // equal copy.
    const TBitmap* left = left_.Bitmap();
    const TBitmap* right = right_.Bitmap();
    try {
        PictureChanges changes;
        left_.SetBitmap(TBitmap::Create(4, 4, 24));
        left_.SetBitmap(TBitmap::Create(6, 6, 24));  // twice: the first previous one comes back
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(left_.Bitmap(), left);
    EXPECT_EQ(left_.Bitmap()->Width(), 2);
    EXPECT_EQ(right_.Bitmap(), right);
    EXPECT_TRUE(log_.empty());
}

TEST_F(PictureChangesTest, AViewerThatCannotPrepareUndoesTheWholeSet) {
    const TBitmap* left = left_.Bitmap();
    const TBitmap* right = right_.Bitmap();
    rightViewer_.failToPrepare = true;
    try {
        PictureChanges changes;
        left_.SetBitmap(TBitmap::Create(4, 4, 24));
        right_.SetBitmap(TBitmap::Create(5, 5, 24));
        changes.Commit();
        ADD_FAILURE() << "the commit did not fail";
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(left_.Bitmap(), left);
    EXPECT_EQ(right_.Bitmap(), right);
    // The right viewer threw while preparing and is told to drop all the same, so dropping has to
    // cope with a preparation that never finished.
    EXPECT_EQ(log_, (std::vector<std::string>{"left prepared", "left dropped", "right dropped"}));
}

TEST_F(PictureChangesTest, OnItsOwnAChangeShowsAtOnceOrNotAtAll) {
    left_.SetBitmap(TBitmap::Create(4, 4, 24));
    EXPECT_EQ(log_, (std::vector<std::string>{"left prepared", "left shown"}));
    const TBitmap* left = left_.Bitmap();
    leftViewer_.failToPrepare = true;
    EXPECT_THROW(left_.SetBitmap(TBitmap::Create(5, 5, 24)), std::bad_alloc);
    EXPECT_EQ(left_.Bitmap(), left);
}

}  // namespace
