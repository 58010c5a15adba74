#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

// A folder of a test's (or a tool's) own under the system's temporary folder,
// removed with whatever it holds when it is done.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name) {
        std::string path =
            (std::filesystem::temp_directory_path() / ("grayside-" + name + "-XXXXXX")).string();
        if (::mkdtemp(path.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder " + path);
        }
        path_ = path;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Makes a folder the current one while it lives, as the program expects its
// file in the current folder.
class CurrentFolder {
  public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    std::filesystem::path previous_;
};
