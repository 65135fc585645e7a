// The program's one error type, and the rule by which operations report failures.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vandrel {

class TException : public std::exception {
public:
    explicit TException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }

private:
    std::string message_;
};

// Writes an operation's failure text and, on the next line, what actually went wrong, so that the
// user's short message can still be traced to its cause in the log.
void logFailureCause(const char* failureText, const char* cause);

// Every World operation and window command reports in its own words: a TException passes
// unchanged, any other failure becomes the operation's text, its cause kept in the log.
template <class Work>
decltype(auto) guarded(const char* failureText, Work&& work) {
    try {
        return work();
    } catch (const TException&) {
        throw;
    } catch (const std::exception& cause) {
        logFailureCause(failureText, cause.what());
        throw TException(failureText);
    } catch (...) {
        logFailureCause(failureText, "an unknown error");
        throw TException(failureText);
    }
}

}  // namespace vandrel
