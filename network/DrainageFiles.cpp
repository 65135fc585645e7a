// The node and segment files: building a drainage from them and writing it back in the same layout.
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "network/Drainage.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/TException.h"
#include "util/Timer.h"

namespace vandrel {

namespace {

constexpr int kHeaderLines = 4;

[[noreturn]] void cannotOpen(const std::string& fileName) {
    throw TException("File '" + fileName + "' could not be opened!");
}

// The whole file in memory: drainage files of a few hundred thousand records are some megabytes,
// and scanning a buffer is several times faster than formatted extraction from a stream. Only
// regular files are taken, so that a folder or a device name fails at once instead of yielding an
// empty drainage or never ending.
std::string loadFile(const std::string& fileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) cannotOpen(fileName);
    std::ifstream in(fileName, std::ios::binary);
    if (!in) cannotOpen(fileName);
    std::string content;
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) throw std::runtime_error("read error");
    return content;
}

// Reads whitespace-separated numbers the way formatted stream extraction in the C locale does:
// an optional sign, digits, for reals an optional fraction and exponent; a number stops at the
// first character that cannot continue it, and the next one starts there. A value that is not a
// number or does not fit its type fails, and the caller stops reading.
class ValueScanner {
public:
    ValueScanner(const char* begin, const char* end) : pos_(begin), end_(end) {}

    // A line ends at a line feed; a last line without one ends the buffer.
    void skipLines(int count) {
        for (int i = 0; i < count && pos_ < end_; ++i) {
            const void* lineFeed = std::memchr(pos_, '\n', static_cast<std::size_t>(end_ - pos_));
            pos_ = lineFeed ? static_cast<const char*>(lineFeed) + 1 : end_;
        }
    }

    bool read(int32_t& value) {
        skipSpace();
        const char* p = pos_;
        if (p < end_ && (*p == '+' || *p == '-')) ++p;
        const char* digits = p;
        while (p < end_ && isDigit(*p)) ++p;
        if (p == digits) return false;
        // from_chars takes a minus but no plus.
        const char* first = *pos_ == '+' ? pos_ + 1 : pos_;
        const auto result = std::from_chars(first, p, value);
        pos_ = p;
        return result.ec == std::errc() && result.ptr == p;
    }

    bool read(float& value) {
        skipSpace();
        const char* p = pos_;
        if (p < end_ && (*p == '+' || *p == '-')) ++p;
        const char* mantissa = p;
        while (p < end_ && isDigit(*p)) ++p;
        std::ptrdiff_t digits = p - mantissa;
        if (p < end_ && *p == '.') {
            const char* fraction = ++p;
            while (p < end_ && isDigit(*p)) ++p;
            digits += p - fraction;
        }
        if (digits == 0) return false;
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end_ && (*p == '+' || *p == '-')) ++p;
            const char* exponent = p;
            while (p < end_ && isDigit(*p)) ++p;
            if (p == exponent) return false;  // "1e" is no number for stream extraction either
        }
        const char* first = *pos_ == '+' ? pos_ + 1 : pos_;
        const auto result = std::from_chars(first, p, value, std::chars_format::general);
        const char* last = p;
        pos_ = p;
        if (result.ec == std::errc::result_out_of_range) return outOfRange(first, last, value);
        return result.ec == std::errc() && result.ptr == last;
    }

private:
    // Stream extraction fails on overflow but takes an underflow as the nearest float (0 or a
    // denormal); from_chars reports both alike, so the C library tells the two apart here.
    static bool outOfRange(const char* first, const char* last, float& value) {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
        const std::string token(first, last);
        char* end = nullptr;
        const float parsed = strtof_l(token.c_str(), &end, cLocale);
        if (end != token.c_str() + token.size() || std::isinf(parsed)) return false;
        value = parsed;
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isSpace(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }
    void skipSpace() {
        while (pos_ < end_ && isSpace(*pos_)) ++pos_;
    }

    const char* pos_;
    const char* end_;
};

// Integers and floats for the drainage files, independent of any locale the stream or the process
// has been given: floats as printf's %g with six significant digits.
class RecordWriter {
public:
    explicit RecordWriter(std::ostream& out) : out_(out) { buffer_.reserve(kFlushAt + 256); }
    ~RecordWriter() { flush(); }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    RecordWriter& text(const char* s) {
        buffer_ += s;
        return *this;
    }
    RecordWriter& number(int64_t value) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        buffer_.append(digits, result.ptr);
        return *this;
    }
    RecordWriter& number(float value) {
        char digits[48];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
        buffer_.append(digits, result.ptr);
        return *this;
    }
    void endRecord() {
        if (buffer_.size() >= kFlushAt) flush();
    }
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    std::ostream& out_;
    std::string buffer_;
};

// Ids in the files are mostly ascending; the hint makes those insertions constant time. Returns
// whether an entry with that key was replaced.
template <class Map, class Value>
bool storeReplacing(Map& map, int32_t key, Value value) {
    if (map.empty() || map.rbegin()->first < key) {
        map.emplace_hint(map.end(), key, std::move(value));
        return false;
    }
    return !map.insert_or_assign(key, std::move(value)).second;
}

// Node ids are usually 1 ... n or close to it; a direct table then answers the two look-ups of
// every segment record without walking the map. Sparse ids fall back to the map.
class NodeIndex {
public:
    explicit NodeIndex(const TSegNodeVector& nodes) : nodes_(nodes) {
        if (nodes.nodes.empty()) return;
        const int64_t lowest = nodes.nodes.begin()->first;
        const int64_t span = int64_t{nodes.nodes.rbegin()->first} - lowest + 1;
        if (span > 4 * static_cast<int64_t>(nodes.nodes.size()) + 1024) return;
        lowest_ = lowest;
        table_.assign(static_cast<std::size_t>(span), nullptr);
        for (const auto& [id, node] : nodes.nodes) table_[static_cast<std::size_t>(id - lowest)] = node.get();
    }

    TSegNode* find(int32_t id) const {
        if (table_.empty()) return nodes_.find(id);
        const int64_t i = int64_t{id} - lowest_;
        return i >= 0 && i < static_cast<int64_t>(table_.size()) ? table_[static_cast<std::size_t>(i)]
                                                                 : nullptr;
    }

private:
    const TSegNodeVector& nodes_;
    int64_t lowest_ = 0;
    std::vector<TSegNode*> table_;
};

}  // namespace

std::unique_ptr<TSegmentVector> readDrainage(const std::string& nodeFile, const std::string& segmentFile) {
    auto drainage = std::make_unique<TSegmentVector>();
    drainage->readNodeFile(nodeFile);
    drainage->readSegmentFile(segmentFile);
    return drainage;
}

void TSegmentVector::readNodeFile(const std::string& fileName) {
    logStream() << "\tRead node file '" << fileName << "' ... ";
    const myTimer timer;
    try {
        const std::string content = loadFile(fileName);
        ValueScanner scanner(content.data(), content.data() + content.size());
        scanner.skipLines(kHeaderLines);
        auto& map = nodes->nodes;
        int32_t id = 0;
        float lon = 0, lat = 0;
        while (scanner.read(id) && scanner.read(lon) && scanner.read(lat)) {
            // -1 marks a position that was never set, so such a node cannot be placed on the map.
            if (id == -1 || lon == -1 || lat == -1) continue;
            try {
                auto node = std::make_unique<TSegNode>(id);
                node->lon = lon;
                node->lat = lat;
                storeReplacing(map, id, std::move(node));
            } catch (...) {
                throw TException("Reading node file in line '" + std::to_string(map.size()) + "'!");
            }
        }
    } catch (const TException&) {
        throw;
    } catch (...) {
        throw TException("Reading node file '" + fileName + "'!");
    }
    logStream() << "done. (Nodes: " << nodes->nodes.size() << "; Duration: " << durationText(timer.elapsed())
                << ")" << std::endl;
}

void TSegmentVector::readSegmentFile(const std::string& fileName) {
    logStream() << "\tRead segment file '" << fileName << "' ... ";
    const myTimer timer;
    try {
        const std::string content = loadFile(fileName);
        ValueScanner scanner(content.data(), content.data() + content.size());
        scanner.skipLines(kHeaderLines);
        const NodeIndex nodeIndex(*nodes);
        int32_t segId = 0, fId = 0, tId = 0;
        float length = 0, lon = 0, lat = 0;
        while (scanner.read(segId) && scanner.read(fId) && scanner.read(tId) && scanner.read(length) &&
               scanner.read(lon) && scanner.read(lat)) {
            try {
                TSegNode* upper = nullptr;
                TSegNode* lower = nullptr;
                if (segId > 0) {
                    upper = nodeIndex.find(fId);
                    if (upper) lower = nodeIndex.find(tId);
                }
                if (segId == 0) continue;
                if (!upper || !lower) {
                    logStream() << "\n-> Error: Segment '" << segId << "' could not be read!" << std::endl;
                    continue;
                }
                auto segment = std::make_unique<TSegment>(this, segId);
                segment->fNode = upper;
                segment->tNode = lower;
                segment->length = length;
                segment->lon = lon;
                segment->lat = lat;
                upper->fromSegments.push_back(segment.get());
                lower->toSegments.push_back(segment.get());
                // A repeated id replaces the earlier record, which must not stay in its nodes' lists.
                const auto earlier = segments.find(segId);
                const bool repeated = earlier != segments.end();
                if (repeated) eraseSegment(earlier->second.get());
                storeReplacing(segments, segId, std::move(segment));
                if (repeated) {
                    logStream() << "\n-> WARNING: Segment '" << segId
                                << "' is given twice; the earlier record is dropped!" << std::endl;
                }
            } catch (...) {
                throw TException("Reading line " + std::to_string(segments.size()) + " of segment file!");
            }
        }
        buildNeighbourTables();
    } catch (const TException&) {
        throw;
    } catch (...) {
        throw TException("Reading segment file '" + fileName + "'!");
    }
    logStream() << "\ndone. (Segments: " << segments.size() << "; Duration: " << durationText(timer.elapsed())
                << ")" << std::endl;
}

std::ostream& writeSegments(std::ostream& out, const TSegmentVector& drainage) {
    if (drainage.segments.empty()) {
        out << "\n-> Error: There are no segments in the vector!" << std::endl;
        return out;
    }
    RecordWriter writer(out);
    writer.text("Title: file with all segments\nDate: ").text(dateText().c_str());
    writer.text("Segments: ").number(int64_t{drainage.size()}).text("\n");
    writer.text("SegID\tFNode\tTNode\tLength\tLon\tLat\t");
    for (const auto& [id, segment] : drainage.segments) {
        // A stored segment always has both nodes; -1 names no node the reader would accept.
        const int32_t upper = segment->fNode ? segment->fNode->id : -1;
        const int32_t lower = segment->tNode ? segment->tNode->id : -1;
        writer.text("\n").number(int64_t{id}).text("\t").number(int64_t{upper}).text("\t");
        writer.number(int64_t{lower}).text("\t").number(segment->length).text("\t");
        writer.number(segment->lon).text("\t").number(segment->lat);
        writer.endRecord();
    }
    writer.flush();
    return out;
}

std::ostream& writeNodes(std::ostream& out, const TSegNodeVector& nodes) {
    if (nodes.nodes.empty()) {
        out << "\n-> Error: Node vector is empty!" << std::endl;
        return out;
    }
    RecordWriter writer(out);
    writer.text("Title: file with all nodes (WGS84)\nDate: ").text(dateText().c_str());
    writer.text("Nodes: ").number(static_cast<int64_t>(nodes.nodes.size())).text("\n");
    writer.text("NodeID\tLon\tLat");
    for (const auto& [id, node] : nodes.nodes) {
        writer.text("\n").number(int64_t{id}).text("\t").number(node->lon).text("\t").number(node->lat);
        writer.endRecord();
    }
    writer.flush();
    return out;
}

}  // namespace vandrel
