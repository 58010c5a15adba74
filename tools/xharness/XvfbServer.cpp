/*
 * Starts an Xvfb process and blocks until it has reported its display number. One lambda, run
 * while process_ is initialised, opens a pipe, starts the server, reads the number and fills
 * display_ before returning the process. The pipe closes when the lambda ends.
 */
#include "tools/xharness/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// Both ends of a pipe, closed when it goes.
struct Pipe {
    Pipe() {
        // Close-on-exec keeps a started program from inheriting either end under its original
        // number.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int fds[2];
};

// Named in Xvfb's arguments and in keepFds; the two must agree.
constexpr int kChildDisplayFd = 9;

}  // namespace

XvfbServer::XvfbServer(int width, int height)
    : process_([&] {
          Pipe channel;  // Xvfb writes the display number it chose into it
          Process::Options options;
          options.argv = {"Xvfb",
                          "-displayfd",
                          std::to_string(kChildDisplayFd),
                          "-screen",
                          "0",
                          std::to_string(width) + "x" + std::to_string(height) + "x24",
                          "-nolisten",
                          "tcp",
                          "-noreset"};
          options.keepFds = {{channel.fds[1], kChildDisplayFd}};
          Process server = Process::Start(options);

          std::string number;
          pollfd waiting{channel.fds[0], POLLIN, 0};
          // The number may arrive in pieces, so read up to the newline: "1" then "2\n" gives
          // "12\n", and display_ becomes ":12".
          while (number.empty() || number.back() != '\n') {
              if (poll(&waiting, 1, 10000) <= 0) {
                  throw std::runtime_error("Xvfb did not report a display within 10 s");
              }
              char buffer[16];
              const ssize_t got = read(channel.fds[0], buffer, sizeof buffer);
              if (got <= 0) {
                  throw std::runtime_error("Xvfb ended before reporting a display");
              }
              number.append(buffer, static_cast<std::size_t>(got));
          }
          number.pop_back();
          display_ = ":" + number;
          return server;
      }()) {}
