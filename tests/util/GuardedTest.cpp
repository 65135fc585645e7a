// guarded: a TException passes unchanged; any other failure becomes the operation's text, and its cause
// is kept on the next line of the log.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/TestFiles.h"
#include "util/TException.h"

namespace vandrel {
namespace {

// Turns the outcome into text, so cases that throw and the one that does not can share a table. An
// exception other than TException would escape and fail the test.
template <class Work>
std::string failureOf(Work work) {
    try {
        guarded("IterateCells() did not work!", work);
    } catch (const TException& e) {
        return e.message();
    }
    return "(no failure)";
}

TEST(Guarded, KeepsTheOperationsTextAndLogsTheCause) {
    struct Case {
        const char* name;
        // A plain function pointer suffices because the lambdas capture nothing.
        std::string (*run)();
        std::string message;
        std::string log;
    };
    const Case cases[] = {
        {"TException passes",
         [] { return failureOf([] { throw TException("File 'x' could not be opened!"); }); },
         "File 'x' could not be opened!", ""},
        {"std::exception",
         [] {
             // The text imitates a library message, which should reach the log but not the user's
             // message.
             return failureOf([] { throw std::out_of_range("vector::_M_range_check: __n (which is 7)"); });
         },
         "IterateCells() did not work!",
         "\nERROR: IterateCells() did not work!\n\tcause: vector::_M_range_check: __n (which is 7)\n"},
        {"anything else", [] { return failureOf([] { throw 42; }); }, "IterateCells() did not work!",
         "\nERROR: IterateCells() did not work!\n\tcause: an unknown error\n"},
        {"no failure", [] { return failureOf([] {}); }, "(no failure)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps an earlier case's log out of the comparison.
        const test::LogCapture log;
        EXPECT_EQ(c.run(), c.message);
        EXPECT_EQ(log.text(), c.log);
    }
}

// The value of the work passes through guarded when nothing is thrown.
TEST(Guarded, ReturnsTheWorksResult) {
    EXPECT_EQ(guarded("x", [] { return 5; }), 5);
}

}  // namespace
}  // namespace vandrel
