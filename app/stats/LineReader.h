// The line-by-line reading that the readers of observed data share: the number of the line read last,
// and errors that name the file and that line.
#pragma once

#include <string>
#include <string_view>

#include "util/TException.h"
#include "util/TextReader.h"

namespace vandrel::stats {

class LineReader {
protected:
    // `text` must outlive the reader: the scanner reads it in place.
    LineReader(const std::string& text, const std::string& fileName)
        : scanner_(withoutByteOrderMark(text)), fileName_(fileName) {}

    bool next(std::string_view& line) {
        if (!scanner_.line(line)) return false;
        ++number_;
        return true;
    }

    [[noreturn]] void fail(const std::string& text) const {
        throw TException("File '" + fileName_ + "', line " + std::to_string(number_) + ": " + text + "!");
    }

    NumberScanner scanner_;
    std::string fileName_;
    int number_ = 0;  // the line read last, 1 for the first
};

}  // namespace vandrel::stats
