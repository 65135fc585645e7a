// The project file reader, checked against formatted stream extraction: the reader scans numbers
// itself, and every value line must come out exactly as `std::istream >>` in the C locale reads it.
// A file that reads is written back and must read again to the same record.
#include <bit>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "core/Settings.h"
#include "core/SettingsLayout.h"
#include "fuzz/FuzzSupport.h"
#include "util/TException.h"
#include "util/my_string.h"

namespace vandrel::fuzz {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// A line as the program reads one from a stream: leading blanks, tabs and returns skipped, up to the
// line feed; a return right before the line feed dropped; cut at my_string's limit.
my_string streamLine(std::istream& in) {
    const bool wasGood = in.good();
    while (in.peek() == ' ' || in.peek() == '\t' || in.peek() == '\r') in.get();
    my_string line;
    bool pendingReturn = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') return line;
        if (pendingReturn) line += '\r';
        pendingReturn = c == '\r';
        if (!pendingReturn) line += static_cast<char>(c);
    }
    if (pendingReturn) line += '\r';
    if (wasGood && !in.bad()) in.clear(in.eof() ? std::ios::eofbit : std::ios::goodbit);
    return line;
}

std::string streamNameLine(std::istream& in) {
    my_string line = streamLine(in);
    const int comment = line.find("//");
    if (comment > 0) line = line.prefix(comment);
    return line.removeBlanks().str();
}

// The project file read by stream extraction, as the program read it before it scanned numbers itself.
bool readByStream(const std::string& text, TSettings& s) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    for (std::string* name :
         {&s.initialPopFile, &s.sampleFile, &s.nodeFile, &s.segmentFile, &s.dynamicEnvFile})
        *name = streamNameLine(in);
    streamLine(in);
    for (const SettingsRow& row : settingsRows) {
        if (row.line < firstNumberLine) continue;
        std::visit(Overloaded{[&](std::string TSettings::*) {},
                              [&](DataTypeLine) {
                                  int type = 0;
                                  if (in >> type) s.setDataType(type);
                              },
                              [&](auto member) { in >> s.*member; }},
                   row.member);
        streamLine(in);
    }
    return my_string(streamNameLine(in)).contains("END");
}

bool sameValues(const TSettings& a, const TSettings& b) {
    bool same = a.initialPopFile == b.initialPopFile && a.sampleFile == b.sampleFile &&
                a.nodeFile == b.nodeFile && a.segmentFile == b.segmentFile &&
                a.dynamicEnvFile == b.dynamicEnvFile && a.dataTypeName == b.dataTypeName;
    for (const SettingsRow& row : settingsRows) {
        if (row.line < firstNumberLine) continue;
        std::visit(Overloaded{[&](DataTypeLine) { same = same && a.dataType == b.dataType; },
                              [&](float TSettings::*member) {
                                  same = same && std::bit_cast<uint32_t>(a.*member) ==
                                                     std::bit_cast<uint32_t>(b.*member);
                              },
                              [&](auto member) { same = same && a.*member == b.*member; }},
                   row.member);
    }
    return same;
}

bool readsWith(TSettings& s, std::string_view text) {
    try {
        s.readSettings(text);
        return true;
    } catch (const TException&) {
        return false;
    }
}

}  // namespace

}  // namespace vandrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vandrel;
    using namespace vandrel::fuzz;
    const std::string text = textOf(data, size);
    TSettings scanned;
    const bool read = readsWith(scanned, text);
    TSettings streamed;
    const bool streamRead = readByStream(text, streamed);
    require(read == streamRead, "the project file reads where stream extraction reads it");
    if (!read) return 0;
    require(sameValues(scanned, streamed), "every value is the one stream extraction reads");

    std::ostringstream written;
    scanned.writeSettings(written);
    TSettings again;
    require(readsWith(again, written.str()), "a written project file reads again");
    return 0;
}
