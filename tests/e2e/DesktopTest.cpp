// The program among other programs on a server without a window manager: a
// key held down, the label a task bar shows for it, and a picture that another
// program holds open for writing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QString>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ProgramOnX.h"
#include "tools/bmpgen/BmpWriter.h"
#include "tools/sample/SamplePicture.h"

namespace e2e {
namespace {

// A descriptor that closes itself.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// How often a file has been opened, as the kernel reports it: every run of
// the command opens a07.BMP once. Closes are watched too, only because the
// kernel merges an unread event with an identical one that follows it.
class OpenCounter {
  public:
    explicit OpenCounter(const std::string& file)
        : inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (inotify_.Get() < 0 ||
            inotify_add_watch(inotify_.Get(), file.c_str(), IN_OPEN | IN_CLOSE) < 0) {
            ADD_FAILURE() << "cannot watch " << file;
        }
    }

    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(inotify_.Get(), buffer, sizeof buffer);
            if (got <= 0) {
                return count_;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count_ += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // Waits until the count has reached `count`; false after `timeout`.
    bool WaitFor(int count, Clock::duration timeout) {
        for (const auto deadline = Clock::now() + timeout; Count() < count;) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

  private:
    Descriptor inotify_;
    int count_ = 0;
};

class Desktop : public ProgramOnX {
  protected:
    // A key held down repeats after 150 ms, 100 times a second: many more
    // repeats than the server's default per hold.
    void FastKeyRepeat() { ASSERT_EQ(Tool({"xset", "r", "rate", "150", "100"}), 0); }

    void HoldKey(const char* key, Clock::duration howLong) {
        ASSERT_EQ(Tool({"xdotool", "keydown", key}), 0);
        std::this_thread::sleep_for(howLong);
    }
    void LetGo(const char* key) { ASSERT_EQ(Tool({"xdotool", "keyup", key}), 0); }
};

// The last processor this test may run on.
std::string SomeProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::size_t last = 0;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            last = CPU_ISSET(cpu, &allowed) ? cpu : last;
        }
    }
    return std::to_string(last);
}

TEST_F(Desktop, SpaceHeldDownRunsTheCommandOnceWhenLetGoOnAnIdleAndABusyProcessor) {
    // The program runs on one processor; for the second half of the holds it
    // shares it with two busy loops, so that it is often not running when the
    // server's events for it arrive.
    const std::string cpu = SomeProcessor();
    const auto form = StartProgram({"taskset", "-c", cpu});
    ASSERT_TRUE(form);
    FastKeyRepeat();
    Focus(*form);

    OpenCounter opens(File());
    std::vector<Process> load;
    for (const char* processor : {"idle", "idle", "busy", "busy"}) {
        if (std::string(processor) == "busy" && load.empty()) {
            for (int i = 0; i < 2; ++i) {
                load.push_back(Start({"taskset", "-c", cpu, "sh", "-c", "while :; do :; done"}));
            }
        }
        SCOPED_TRACE(std::string("on the ") + processor + " processor");
        const int before = opens.Count();
        HoldKey("space", 1500ms);
        EXPECT_EQ(opens.Count(), before) << "the command ran while Space was down";
        LetGo("space");
        EXPECT_TRUE(opens.WaitFor(before + 1, 10s)) << "no command when Space was let go";
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(opens.Count(), before + 1) << "more than one command";
    }
}

TEST_F(Desktop, EnterHeldDownRepeatsTheCommand) {
    const auto form = StartProgram();
    ASSERT_TRUE(form);
    FastKeyRepeat();
    Focus(*form);

    OpenCounter opens(File());
    HoldKey("Return", 1500ms);
    LetGo("Return");
    EXPECT_TRUE(opens.WaitFor(3, 10s))
        << "Enter held down ran the command only " << opens.Count() << " times";
}

TEST_F(Desktop, TheTaskBarShowsTheApplicationTitleAndTheCaptionStays) {
    const auto form = StartProgram();
    ASSERT_TRUE(form);
    EXPECT_EQ(client_->Text(*form, "_NET_WM_ICON_NAME"), "grayside");
    EXPECT_EQ(client_->Text(*form, "WM_ICON_NAME"), "grayside");
    EXPECT_EQ(client_->Text(*form, "_NET_WM_NAME"), "Form1");
    EXPECT_EQ(client_->Text(*form, "WM_NAME"), "Form1");
    EXPECT_EQ(client_->Text(*form, "WM_CLASS"), std::string("grayside\0grayside\0", 18));
}

TEST_F(Desktop, AFileHeldOpenForWritingIsRefusedUntilTheWriterClosesIt) {
    const auto form = StartProgram();
    ASSERT_TRUE(form);
    Focus(*form);
    PressKey("Return");
    ASSERT_TRUE(WaitForPixel(kImage2.x, kImage2.y, Packed(gray_.Pixel(0, 0))));

    // This process opens the file for writing and keeps it open.
    Descriptor writer(::open(File().c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_GE(writer.Get(), 0);
    PressKey("Return");
    const auto box = WaitForErrorBox();
    ASSERT_TRUE(box) << "no error box for a file held open for writing";
    EXPECT_TRUE(WaitForText(*box, QString::fromUtf8("不能打开文件 a07.BMP.")))
        << "the error box does not show \"不能打开文件 a07.BMP.\"";
    Focus(*box);
    PressKey("Return");
    ASSERT_TRUE(client_->WaitForGone(*box, Clock::now() + 10s));
    ExpectPictures(Screenshot(), "after the refused press");

    // The writer puts another picture of the same size in place and closes the
    // file: the next press shows it.
    const auto inverted = [](int x, int y) {
        const bmpgen::Rgb c = sample::ColourAt(x, y);
        return bmpgen::Rgb{static_cast<std::uint8_t>(255 - c.red),
                           static_cast<std::uint8_t>(255 - c.green),
                           static_cast<std::uint8_t>(255 - c.blue)};
    };
    const std::string other = (folder_ / "other.bmp").string();
    ASSERT_TRUE(bmpgen::WriteRgb24(other, sample::kWidth, sample::kHeight, inverted));
    std::ifstream in(other, std::ios::binary);
    const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(::pwrite(writer.Get(), bytes.data(), bytes.size(), 0),
              static_cast<ssize_t>(bytes.size()));
    writer.Close();
    Focus(*form);
    PressKey("Return");
    const bmpgen::Rgb first = inverted(0, 0);
    EXPECT_TRUE(WaitForPixel(
        kImage1.x, kImage1.y,
        (std::uint32_t{first.red} << 16) | (std::uint32_t{first.green} << 8) | first.blue))
        << "the picture the writer left was not loaded";
}

}  // namespace
}  // namespace e2e
