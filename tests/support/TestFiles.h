// Scratch folders, small files and a captured log for tests.
#pragma once

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace vandrel::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Full name of `name` inside the folder, as text ending without a separator.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The folder with a trailing '/', the form projectFolder takes.
    std::string folder() const { return path_.string() + "/"; }
    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::string& fileName);

// The text of the TException that `work` throws, or "no exception".
std::string failureText(const std::function<void()>& work);

// Folder of the reference files kept under tests/data.
std::string testDataDir();

// Sends the program's log into a string for the lifetime of the object.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return buffer_.str(); }
    void clear() { buffer_.str(""); }

private:
    std::ostringstream buffer_;
};

}  // namespace vandrel::test
