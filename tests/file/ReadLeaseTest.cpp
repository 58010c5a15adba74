// A picture that some process holds open for writing is not read: opening it
// fails as for a missing file until the writer has closed it. While it is read,
// a writer's open() waits, and the signal the kernel sends to say that one is
// waiting does not end this process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "LoadMessage.h"
#include "app/policy/PictureBudget.h"
#include "platform/bitmap/TBitmap.h"
#include "platform/errors/Exception.h"
#include "platform/file/FileSource.h"
#include "platform/file/ReadLease.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tools/bmpgen/BmpWriter.h"

using grayside::FileSource;
using grayside::MakeLeaseBreaksHarmless;
using grayside::ReadLease;
using grayside::TakeReadLease;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bmpgen::Rgb Pattern(int x, int y) {
    return bmpgen::Rgb{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 60), 9};
}

// Both ends of a pipe, each closed when no longer needed.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(fds.data(), O_CLOEXEC), 0); }
    ~Pipe() {
        CloseReading();
        CloseWriting();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseReading() { Close(fds[0]); }
    void CloseWriting() { Close(fds[1]); }
    static void Close(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    std::array<int, 2> fds{-1, -1};
};

// Another process that opens the file for writing with `flags`, reports the
// outcome (0 or the errno) and keeps the file open until it is destroyed.
class OtherWriter {
  public:
    OtherWriter(const std::string& file, int flags) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only the two pipe ends stay open: a descriptor inherited from
            // this process would share, and so keep, its lease.
            if (::dup2(release_.fds[0], 0) < 0 || ::dup2(outcome_.fds[1], 1) < 0 ||
                ::close_range(3, ~0u, 0) != 0) {
                ::_exit(1);
            }
            const int fd = ::open(file.c_str(), O_WRONLY | flags);
            const int result = fd >= 0 ? 0 : errno;
            (void)!::write(1, &result, sizeof result);
            char ignored;
            (void)!::read(0, &ignored, 1);  // until the parent lets go or ends
            ::_exit(0);
        }
        outcome_.CloseWriting();
        release_.CloseReading();
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    ~OtherWriter() {
        release_.CloseWriting();
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The outcome of its open(), once it has one; nothing while it waits.
    std::optional<int> Outcome(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{outcome_.fds[0], POLLIN, 0};
            const int got =
                ::poll(&ready, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (got < 0 && errno == EINTR) {
                continue;  // the lease-break signal
            }
            int result = -1;
            if (got != 1 || ::read(outcome_.fds[0], &result, sizeof result) != sizeof result) {
                return std::nullopt;
            }
            return result;
        }
    }

  private:
    Pipe outcome_;
    Pipe release_;
    pid_t pid_ = -1;
};

class ReadLeaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(bmpgen::WriteRgb24(file_, 5, 3, Pattern));
        MakeLeaseBreaksHarmless();  // as the program's start does
    }

    TempFolder folder_{"lease"};
    std::string file_ = (folder_.Path() / "a07.BMP").string();
};

TEST_F(ReadLeaseTest, AFileOpenForWritingIsNotReadUntilTheWriterClosesIt) {
    for (const bool inThisProcess : {true, false}) {
        SCOPED_TRACE(inThisProcess ? "writer in this process" : "writer in another process");
        TBitmap bitmap;
        bitmap.LoadFromFile(file_, kPictureBudgetBytes);
        {
            std::optional<OtherWriter> other;
            int own = -1;
            if (inThisProcess) {
                own = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC);
                ASSERT_GE(own, 0);
            } else {
                other.emplace(file_, O_CLOEXEC);
                ASSERT_EQ(other->Outcome(5000ms), 0);
            }
            EXPECT_FALSE(FileSource::Open(file_));
            const std::string message = MessageOf<EFileOpenError>(bitmap, file_);
            EXPECT_EQ(message, "不能打开文件 " + file_);
            EXPECT_EQ(bitmap.Width(), 5) << "a refused load changed the bitmap";
            if (own >= 0) {
                ::close(own);
            }
        }
        TBitmap again;
        EXPECT_NO_THROW(again.LoadFromFile(file_, kPictureBudgetBytes))
            << "not read after the writer closed it";
        EXPECT_EQ(again.Width(), 5);
    }
}

TEST_F(ReadLeaseTest, AWriterWaitsUntilTheFileHasBeenReadAndItsSignalIsHarmless) {
    std::optional<FileSource> file = FileSource::Open(file_);
    ASSERT_TRUE(file);
    {
        // One that would rather not wait is turned away...
        OtherWriter impatient(file_, O_NONBLOCK);
        EXPECT_EQ(impatient.Outcome(5000ms), EWOULDBLOCK);
    }
    // ...one that waits gets the file once it is closed here. Each sends this
    // process SIGIO; had it its default action, the test would end here.
    OtherWriter patient(file_, 0);
    EXPECT_EQ(patient.Outcome(300ms), std::nullopt) << "the writer got in while the file was read";
    std::array<std::uint8_t, 2> signature{};
    EXPECT_TRUE(file->Read(0, signature));
    EXPECT_EQ(signature[0], 'B');
    file.reset();
    EXPECT_EQ(patient.Outcome(5000ms), 0) << "the writer still waits after the file was closed";
}

volatile sig_atomic_t signalsSeen = 0;

TEST_F(ReadLeaseTest, AHandlerOfTheProgramsOwnStays) {
    struct sigaction own {};
    own.sa_handler = [](int) { signalsSeen = signalsSeen + 1; };
    sigemptyset(&own.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGIO, &own, &before), 0);
    MakeLeaseBreaksHarmless();
    {
        std::optional<FileSource> file = FileSource::Open(file_);
        ASSERT_TRUE(file);
        OtherWriter impatient(file_, O_NONBLOCK);
        EXPECT_EQ(impatient.Outcome(5000ms), EWOULDBLOCK);
    }
    for (int i = 0; i < 100 && signalsSeen == 0; ++i) {
        ::usleep(10000);
    }
    EXPECT_GT(signalsSeen, 0) << "SIGIO did not reach the program's own handler";
    ::sigaction(SIGIO, &before, nullptr);
}

// Opening a file changes nothing in the process: without the start's setup
// no lease is taken, and a writer gets in without ending the reader.
TEST_F(ReadLeaseTest, WithoutTheSetUpAtStartAFileOpenTakesNoLease) {
    const int outcome = RunInChild([&] {
        ::signal(SIGIO, SIG_DFL);  // as in a process that skipped it
        std::optional<FileSource> file = FileSource::Open(file_);
        if (!file) {
            return 10;
        }
        OtherWriter writer(file_, O_NONBLOCK);
        if (writer.Outcome(5000ms) != 0) {
            return 11;
        }
        struct sigaction now {};
        ::sigaction(SIGIO, nullptr, &now);
        return now.sa_handler == SIG_DFL ? 0 : 12;
    });
    EXPECT_EQ(outcome, 0) << "10: not opened; 11: the writer was kept out; 12: the file's open "
                             "changed SIGIO's action";
}

// Where no lease can be had, the file is read as before: here a process that
// does not own the file and lacks the right to lease others' files.
TEST_F(ReadLeaseTest, WithoutALeaseTheFileIsReadAsBefore) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to read a file of root's as another user";
    }
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(10);
        }
        const int fd = ::open(file_.c_str(), O_RDONLY);
        if (fd < 0 || TakeReadLease(fd) != ReadLease::Unavailable || errno != EACCES) {
            ::_exit(11);  // the lease must be out of reach here for the test to mean anything
        }
        ::close(fd);
        std::optional<FileSource> file = FileSource::Open(file_);
        std::array<std::uint8_t, 2> signature{};
        ::_exit(file && file->Read(0, signature) && signature[0] == 'B' ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become another user; 11: a lease was "
                                         "had after all; 12: the file was not read";
}

}  // namespace
