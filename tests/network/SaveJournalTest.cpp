// A drainage save that dies between its two renames is finished by the next save or read, so that
// the pair on disk always belongs together; temporary files of dead saves do not pile up.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "network/Drainage.h"
#include "network/DrainageSave.h"
#include "network/SaveJournal.h"
#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

using test::TempDir;

// Stages saves that stopped halfway and checks that the next read or save completes them. A save
// has its new files waiting beside their targets, lists the renames in a journal next to the
// segment file, and moves the segment file before the node file; whoever next finds the journal of
// a dead save does the renames still open and removes it. Some tests write journal and temporaries
// by hand, one forks a child that exits midway, and one holds a live SaveJournal. The texts have
// four heading lines, then one node or segment per line.
const std::string oldNodes = "T\nD\nN\nH\n1 7 47\n2 7.1 47.1\n3 7.2 47.2";
const std::string oldSegments = "T\nD\nS\nH\n1 1 2 100 7.05 47.05\n2 2 3 100 7.15 47.15";
// Segment 3 needs node 4, which only the new node file has.
const std::string newNodes = oldNodes + "\n4 7.3 47.3";
// New segments with old nodes would leave segment 3 without its node 4, so a read that returns 3
// segments proves that the pair matches.
const std::string newSegments = oldSegments + "\n3 3 4 100 7.25 47.25";

// A process id that no process has any more.
long deadPid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and the buffers copied from the test process. The wait that
    // follows matters too: a child that has ended but was not waited for keeps its process id in
    // use.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Builds the path and creates no file. The process id inside the name links a temporary to the
// save that wrote it.
std::string deadTemporary(const TempDir& dir, const std::string& target, long pid) {
    return dir.file("." + target + ".saving-" + std::to_string(pid) + "-1-0");
}

TEST(SaveJournal, AReadFinishesASaveKilledBetweenItsRenames) {
    TempDir dir;
    const long pid = deadPid();
    // The segment file is already in place, the node file still waits beside its target.
    dir.write("Segments.txt", newSegments);
    dir.write("Nodes.txt", oldNodes);
    const std::string waiting =
        dir.write("." + std::string("Nodes.txt.saving-") + std::to_string(pid) + "-1-0", newNodes);
    // The journal holds the id of the saving process, then for each rename the temporary and its
    // target on lines of their own. The first temporary no longer exists, which recovery has to
    // take as a rename already done.
    dir.write(".Segments.txt.saving-journal",
              std::to_string(pid) + "\n" + deadTemporary(dir, "Segments.txt", pid) + "\n" +
                  dir.file("Segments.txt") + "\n" + waiting + "\n" + dir.file("Nodes.txt") + "\n");

    const auto drainage = readDrainage(dir.file("Nodes.txt"), dir.file("Segments.txt"));
    EXPECT_EQ(drainage->size(), 3) << "the segment that needs the new node is read";
    EXPECT_EQ(test::readFile(dir.file("Nodes.txt")), newNodes);
    EXPECT_FALSE(std::filesystem::exists(waiting));
    EXPECT_FALSE(std::filesystem::exists(saveJournalPath(dir.file("Segments.txt"))));
}

TEST(SaveJournal, ALiveSaveIsLeftAlone) {
    TempDir dir;
    dir.write("Segments.txt", oldSegments);
    dir.write("Nodes.txt", oldNodes);
    const std::string waiting =
        dir.write(".Nodes.txt.saving-" + std::to_string(::getpid()) + "-1-0", newNodes);
    // This object is what makes the save a live one. A running process id in the journal is not
    // enough for that, as the test with the parent's id shows.
    SaveJournal journal(dir.file("Segments.txt"), {{waiting, dir.file("Nodes.txt")}});
    EXPECT_EQ(recoverInterruptedSave(dir.file("Segments.txt"), {dir.folder()}), "");
    EXPECT_EQ(test::readFile(dir.file("Nodes.txt")), oldNodes);
    EXPECT_TRUE(std::filesystem::exists(waiting));
    // A second journal for the same segment file is refused even within one process, so two saves
    // cannot mix their files.
    EXPECT_EQ(test::failureText([&] { SaveJournal(dir.file("Segments.txt"), {}); }),
              "File '" + dir.file("Segments.txt") + "' is being saved by another process!");
    journal.remove();
    EXPECT_FALSE(std::filesystem::exists(saveJournalPath(dir.file("Segments.txt"))));
}

// A save started in the drainage's folder with names relative to it, and killed after its first
// rename, is finished by a read from another folder.
TEST(SaveJournal, ASaveKilledInOneFolderIsFinishedFromAnother) {
    TempDir dir;
    dir.write("Segments.txt", oldSegments);
    dir.write("Nodes.txt", oldNodes);
    dir.write(".Segments.txt.saving-new", newSegments);
    dir.write(".Nodes.txt.saving-new", newNodes);
    const pid_t child = ::fork();
    if (child == 0) {
        // The folder is changed before the journal is made, so that the relative names are valid
        // in the child. The parent stays where it was, so the journal has to lead to the files
        // from any folder.
        bool ok = ::chdir(dir.path().c_str()) == 0;
        SaveJournal journal("Segments.txt", {{".Segments.txt.saving-new", "Segments.txt"},
                                             {".Nodes.txt.saving-new", "Nodes.txt"}});
        ok = ok && ::rename(".Segments.txt.saving-new", "Segments.txt") == 0;
        ::_exit(ok ? 0 : 1);  // without the journal's destructor, as when killed
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // A failed assertion in the child would not reach this process, so the child reports through
    // its exit status, and the test stops here if the setup did not work.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_NE(std::filesystem::current_path(), dir.path());

    const auto drainage = readDrainage(dir.file("Nodes.txt"), dir.file("Segments.txt"));
    EXPECT_EQ(drainage->size(), 3) << "the segment that needs the new node is read";
    EXPECT_EQ(test::readFile(dir.file("Nodes.txt")), newNodes);
    EXPECT_FALSE(std::filesystem::exists(saveJournalPath(dir.file("Segments.txt"))));
}

// The journal of a dead save whose process id now belongs to a live process (here the test's
// parent) is finished by the next read or save, which is not refused.
TEST(SaveJournal, AJournalWhoseProcessIdWasTakenOverIsFinished) {
    for (const bool readFirst : {true, false}) {
        SCOPED_TRACE(readFirst ? "read" : "save");
        TempDir dir;
        dir.write("Segments.txt", newSegments);
        dir.write("Nodes.txt", oldNodes);
        const std::string waiting = dir.write(".Nodes.txt.saving-new", newNodes);
        dir.write(".Segments.txt.saving-journal",
                  std::to_string(::getppid()) + "\n" + dir.file(".Segments.txt.saving-new") + "\n" +
                      dir.file("Segments.txt") + "\n" + waiting + "\n" + dir.file("Nodes.txt") + "\n");
        if (readFirst) {
            EXPECT_EQ(readDrainage(dir.file("Nodes.txt"), dir.file("Segments.txt"))->size(), 3);
            EXPECT_EQ(test::readFile(dir.file("Nodes.txt")), newNodes);
        } else {
            TSegmentVector drainage;
            drainage.readNodeText(newNodes, "nodes");
            drainage.readSegmentText(newSegments, "segments");
            // failureText gives this text when the call does not throw, so the save must go
            // through despite the journal it finds.
            EXPECT_EQ(test::failureText(
                          [&] { saveDrainage(drainage, dir.file("Nodes.txt"), dir.file("Segments.txt")); }),
                      "no exception");
            EXPECT_EQ(readDrainage(dir.file("Nodes.txt"), dir.file("Segments.txt"))->size(), 3);
        }
        EXPECT_FALSE(std::filesystem::exists(waiting));
        EXPECT_FALSE(std::filesystem::exists(saveJournalPath(dir.file("Segments.txt"))));
    }
}

TEST(SaveJournal, ASaveRemovesTemporariesOfDeadSavesOnly) {
    TempDir dir;
    TSegmentVector drainage;
    drainage.readNodeText(newNodes, "nodes");
    drainage.readSegmentText(newSegments, "segments");
    const long pid = deadPid();
    // This name and the next differ in the process id alone, and that decides what is deleted: the
    // dead process's file goes, the one with this process's id stays.
    const std::string dead = dir.write(".Nodes.txt.saving-" + std::to_string(pid) + "-7-0", "half a file");
    const std::string live =
        dir.write(".Nodes.txt.saving-" + std::to_string(::getpid()) + "-7-0", "being written");
    const std::string other = dir.write(".hidden.txt", "not ours");

    saveDrainage(drainage, dir.file("Nodes.txt"), dir.file("Segments.txt"));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
    EXPECT_FALSE(std::filesystem::exists(saveJournalPath(dir.file("Segments.txt"))));
    EXPECT_EQ(readDrainage(dir.file("Nodes.txt"), dir.file("Segments.txt"))->size(), 3);
}

TEST(SaveJournal, BothFilesOntoOneNameOrOntoTheProjectAreRefused) {
    TempDir dir;
    TSegmentVector drainage;
    drainage.readNodeText(newNodes, "nodes");
    drainage.readSegmentText(newSegments, "segments");
    const std::string project = dir.write("project.txt", "settings");
    std::filesystem::create_symlink(project, dir.file("link.txt"));
    // Turns a save into text, either the exception's message or "saved", so that refusals and
    // success are compared in the same way.
    const auto refusal = [&](const std::string& nodes, const std::string& segments) {
        try {
            saveDrainage(drainage, nodes, segments, project);
        } catch (const TException& e) {
            return e.message();
        }
        return std::string("saved");
    };
    EXPECT_EQ(refusal(dir.file("S.txt"), dir.file("S.txt")),
              "The node file and the segment file cannot both be '" + dir.file("S.txt") + "'!");
    EXPECT_EQ(refusal(dir.file("N.txt"), project),
              "'" + project + "' is the project file; the drainage is not saved over it!");
    // The link has another name but leads to the project file, so comparing names would miss it.
    // The message gives the project file's own path, not the link's.
    EXPECT_EQ(refusal(dir.file("link.txt"), dir.file("S.txt")),
              "'" + project + "' is the project file; the drainage is not saved over it!");
    EXPECT_EQ(test::readFile(project), "settings");
    // The same drainage is saved once the names differ, which shows that the refusals above came
    // from the names.
    EXPECT_EQ(refusal(dir.file("N.txt"), dir.file("S.txt")), "saved");
}

}  // namespace
}  // namespace vandrel
