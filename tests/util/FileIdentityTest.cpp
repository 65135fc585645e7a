// Two names of one file, whether the file exists yet or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestFiles.h"
#include "util/FileIdentity.h"

namespace vandrel {
namespace {

using test::TempDir;

TEST(FileIdentity, NamesOfOneFileAreOneFileWhetherItExistsOrNot) {
    TempDir dir;
    dir.write("a.txt", "x");
    dir.write("b.txt", "x");  // the same bytes, another file
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_symlink(dir.file("a.txt"), dir.file("link.txt"));
    std::filesystem::create_hard_link(dir.file("a.txt"), dir.file("hard.txt"));
    std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("subLink"));
    struct Case {
        const char* first;
        const char* second;
        bool same;
    };
    const Case cases[] = {
        {"a.txt", "a.txt", true},
        {"a.txt", "link.txt", true},
        {"a.txt", "hard.txt", true},
        {"a.txt", "sub/../a.txt", true},
        {"a.txt", "b.txt", false},
        {"new.txt", "sub/../new.txt", true},  // neither exists yet
        {"sub/new.txt", "subLink/new.txt", true},
        {"new.txt", "other.txt", false},
        {"new.txt", "a.txt", false},
        {"missing/x.txt", "missing/x.txt", false},  // no folder to write it to: nothing to compare
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        EXPECT_EQ(sameFile(dir.file(c.first), dir.file(c.second)), c.same);
    }
}

}  // namespace
}  // namespace vandrel
