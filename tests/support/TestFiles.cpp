/*
 * Gives tests their own scratch folder, whole-file reading and writing, and capture of the log and
 * of exception texts. The folder and the log capture are tied to object lifetimes, so cleanup also
 * happens when a test returns early.
 */
#include "support/TestFiles.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "util/Log.h"
#include "util/TException.h"

namespace vandrel::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, and the counter separates folders
    // within one.
    path_ = std::filesystem::temp_directory_path() /
            ("vandrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can recur, so leftovers under the same name are cleared first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::string fileName = file(name);
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path());
    std::ofstream out(fileName, std::ios::binary);
    out << content;
    // This also catches a file that did not open.
    if (!out) throw std::runtime_error("cannot write test file " + fileName);
    return fileName;
}

std::string readFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string testDataDir() {
    const char* dir = std::getenv("VANDREL_TEST_DATA");
    return dir ? dir : "tests/data";
}

LogCapture::LogCapture() {
    setLogStream(&buffer_);
}
LogCapture::~LogCapture() {
    setLogStream(nullptr);
}

std::string failureText(const std::function<void()>& work) {
    try {
        work();
    } catch (const TException& e) {
        return e.message();
    }
    return "no exception";
}

}  // namespace vandrel::test
