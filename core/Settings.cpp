// The project file: one value per line behind a fixed layout, read into and written from TSettings.
#include "core/Settings.h"

#include <iterator>
#include <locale>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/SettingsLayout.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/TextReader.h"
#include "util/my_string.h"

namespace vandrel {

namespace {

// Numbers in a project file are always written as C-locale numbers, whatever locale the caller's
// stream has; the stream gets its own locale and format flags back afterwards.
class ClassicNumbers {
public:
    explicit ClassicNumbers(std::ios& stream)
        : stream_(stream),
          locale_(stream.imbue(std::locale::classic())),
          flags_(stream.flags()),
          precision_(stream.precision()),
          width_(stream.width()) {
        stream.flags(std::ios::dec);
        stream.precision(6);
        stream.width(0);
    }
    ~ClassicNumbers() {
        stream_.imbue(locale_);
        stream_.flags(flags_);
        stream_.precision(precision_);
        stream_.width(width_);
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    std::ios& stream_;
    std::locale locale_;
    std::ios::fmtflags flags_;
    std::streamsize precision_;
    std::streamsize width_;
};

// A name line: cut at a "//" that is not at the very start, then drop every blank and tab, so
// "my data/segs.txt\t// comment" names mydata/segs.txt.
std::string readNameLine(NumberScanner& in) {
    my_string line = in.textLine();
    const int comment = line.find("//");
    if (comment > 0) line = line.prefix(comment);
    return line.removeBlanks().str();
}

// One value line's number, which may stand after empty lines; 0 and 1 are the only booleans.
bool readValue(NumberScanner& in, bool& value) {
    int32_t number = 0;
    if (!in.read(number) || (number != 0 && number != 1)) return false;
    value = number == 1;
    return true;
}

template <class Number>
bool readValue(NumberScanner& in, Number& value) {
    return in.scan(value) == NumberRead::Ok;
}

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

std::string projectFolderOf(const std::string& fileName) {
    const std::size_t separator = fileName.find_last_of("/\\");
    // A lone separator in front ("/p.txt") gives no folder either.
    if (separator == std::string::npos || separator == 0) return "";
    return fileName.substr(0, separator + 1);
}

bool TSettings::loadSettingsFile(const std::string& fileName) {
    projectFileName = fileName;
    // Only a regular file is a project file: a folder opens like one but cannot be read, and a device
    // or a pipe might never end.
    std::string text;
    try {
        text = loadTextFile(fileName);
    } catch (const TextFileError&) {
        throw TException("File '" + fileName + "' could not be opened!");
    }

    projectFolder = projectFolderOf(fileName);
    try {
        readSettings(std::string_view(text));
    } catch (...) {
        throw TException("File '" + fileName + "' could not be read!");
    }
    printGeneralSettings();
    return true;
}

void TSettings::readSettings(std::istream& in) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    readSettings(std::string_view(text));
}

void TSettings::readSettings(std::string_view text) {
    NumberScanner in(text);
    // A value that cannot be read leaves nothing for the lines after it, not even the END line: a
    // word for a number, a boolean other than 0/1, a capacity over 32767.
    const auto incorrect = [] { return TException("Number of lines in setting file is incorrect!"); };
    for (const SettingsRow& row : settingsRows) {
        if (row.line == 0) continue;
        if (row.line == firstNumberLine) in.textLine();  // line 6, whatever it holds
        std::visit(Overloaded{[&](std::string TSettings::*name) { this->*name = readNameLine(in); },
                              [&](DataTypeLine) {
                                  int32_t type = 0;
                                  if (!in.read(type)) throw incorrect();
                                  setDataType(type);
                                  in.textLine();  // the comment behind the value
                              },
                              [&](auto member) {
                                  if (!readValue(in, this->*member)) throw incorrect();
                                  in.textLine();
                              }},
                   row.member);
    }

    if (!my_string(readNameLine(in)).contains("END")) throw incorrect();
}

void TSettings::writeSettings(std::ostream& out) const {
    const ClassicNumbers classic(out);
    for (const SettingsRow& row : settingsRows) {
        if (row.line == 0) continue;
        if (row.line == firstNumberLine) out << '\n';
        std::visit(Overloaded{[&](DataTypeLine) { out << static_cast<int>(dataType); },
                              [&](auto member) { out << this->*member; }},
                   row.member);
        out << '\t' << row.comment << '\n';
    }
    out << "END\n";
    out.flush();
}

void TSettings::printGeneralSettings() const {
    logStream() << "\n************************\n*  "
                << "General Settings:\n*  " << my_string::fromInt(nbDemogSims)
                << " demographic simulations (entire simulations)\n*  " << my_string::fromInt(nbGeneticSims)
                << " genetic simulations (per demographic simulation)\n*  "
                << my_string::fromInt(nbGenerations) << " generations to simulate"
                << "\n************************\n\n"
                << std::flush;
}

void TSettings::setDataType(int type) {
    dataType = static_cast<uint8_t>(type);
    // Named from the stored 8-bit value, so the name always matches what the field holds.
    switch (dataType) {
        case MICROSAT:
            dataTypeName = "MICROSAT";
            break;
        case RFLP:
            dataTypeName = "RFLP";
            break;
        case STANDARD:
            dataTypeName = "STANDARD";
            break;
        case SNP:
            dataTypeName = "SNP";
            break;
        default:
            dataTypeName = "DNA";
            break;
    }
}

}  // namespace vandrel
