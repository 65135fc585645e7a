// A name as one word of a POSIX shell command line.
#pragma once

#include <string>

namespace vandrel {

// The name as it stands when every character is one the shell takes literally, so that ordinary
// names keep their bytes; otherwise in single quotes, each quote within written '\''. A name such as
// "S$(touch x).sam" or one with a blank is then a plain name, never a command.
inline std::string shellWord(const std::string& name) {
    const bool plain = !name.empty() && name.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./+-,:@%=") == std::string::npos;
    if (plain) return name;
    std::string word = "'";
    for (const char c : name) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    return word + "'";
}

}  // namespace vandrel
