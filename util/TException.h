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

// Every World operation and window command reports in its own words: a TException
// passes unchanged, any other failure becomes the operation's text.
template <class Work>
decltype(auto) guarded(const char* failureText, Work&& work) {
    try {
        return work();
    } catch (const TException&) {
        throw;
    } catch (...) {
        throw TException(failureText);
    }
}

}  // namespace vandrel
