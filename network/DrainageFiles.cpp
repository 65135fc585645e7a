// The node and segment files: building a drainage from them and writing it back in the same layout.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/Drainage.h"
#include "network/SaveJournal.h"
#include "util/Log.h"
#include "util/OutputPath.h"
#include "util/Progress.h"
#include "util/TException.h"
#include "util/TextReader.h"
#include "util/Timer.h"

namespace vandrel {

namespace {

constexpr int kHeaderLines = 4;

[[noreturn]] void cannotOpen(const std::string& fileName) {
    throw TException("File '" + fileName + "' could not be opened!");
}

// The whole file in memory: drainage files of a few hundred thousand records are some megabytes,
// and scanning a buffer is several times faster than formatted extraction from a stream.
std::string loadFile(const std::string& fileName) {
    try {
        return loadTextFile(fileName);
    } catch (const TextFileError&) {
        cannotOpen(fileName);
    }
}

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

// The records after the four header lines, value by value. Records are whitespace-separated values,
// so one may run over several lines, but whatever cannot be read as its value is an error naming the
// file, the line and the value: a cut-short drainage must never pass for a whole one.
class RecordReader {
public:
    RecordReader(std::string_view text, std::string file, const char* valuesPerRecord)
        : scanner_(text), file_(std::move(file)), valuesPerRecord_(valuesPerRecord) {
        scanner_.skipLines(kHeaderLines);
    }

    // Whether another record follows; the end of the file between records ends the reading.
    bool another() { return !scanner_.atEnd(); }

    template <class Number>
    Number value(const char* column) {
        const int line = scanner_.lineNumber();
        const std::string word(scanner_.wordAhead());
        Number number{};
        switch (scanner_.scanWord(number)) {
            case NumberRead::Ok:
                return number;
            case NumberRead::OutOfRange:
                fail(line, std::string(column) + " '" + word + "' is out of range");
            case NumberRead::NotANumber:
                break;
        }
        if (word.empty())
            fail(line, std::string("the file ends before the ") + column + " of the last record");
        fail(line, std::string(column) + " '" + word + "' is not a number");
    }

    // A value after the last one of a record on its line is an extra column, which would otherwise
    // be taken for the first value of the next record.
    void end() {
        if (scanner_.lineEndsHere()) return;
        const int line = scanner_.lineNumber();
        fail(line, "'" + std::string(scanner_.wordAhead()) + "' stands after the " + valuesPerRecord_ +
                       " values of the record");
    }

private:
    [[noreturn]] void fail(int line, const std::string& what) const {
        throw TException(file_ + ", line " + std::to_string(line) + ": " + what + "!");
    }

    NumberScanner scanner_;
    std::string file_;
    const char* valuesPerRecord_;
};

}  // namespace

std::unique_ptr<TSegmentVector> readDrainage(const std::string& nodeFile, const std::string& segmentFile,
                                             const MemoryClaim& claim) {
    // A save of this pair that died between its two renames is finished first, so that the files
    // read belong together.
    const std::string note = recoverInterruptedSave(segmentFile, {});
    if (!note.empty()) logStream() << note << std::endl;
    auto drainage = std::make_unique<TSegmentVector>();
    drainage->claim = claim;
    drainage->readNodeFile(nodeFile);
    drainage->readSegmentFile(segmentFile);
    return drainage;
}

void TSegmentVector::readNodeFile(const std::string& fileName) {
    logStream() << "\tRead node file '" << fileName << "' ... ";
    const myTimer timer;
    readNodeText(loadFile(fileName), fileName);
    logStream() << "done. (Nodes: " << nodes->nodes.size() << "; Duration: " << durationText(timer.elapsed())
                << ")" << std::endl;
}

void TSegmentVector::readNodeText(std::string_view text, const std::string& fileName) {
    try {
        RecordReader records(text, "Node file '" + fileName + "'", "three");
        auto& map = nodes->nodes;
        while (records.another()) {
            const auto id = records.value<int32_t>("NodeID");
            const auto lon = records.value<float>("Lon");
            const auto lat = records.value<float>("Lat");
            records.end();
            // -1 -1 marks a position that was never set, so such a node cannot be placed on the map;
            // either alone is a real place (longitude -1 runs through France and England).
            progressTick();
            if (id == -1 || (lon == -1 && lat == -1)) continue;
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
}

void TSegmentVector::readSegmentFile(const std::string& fileName) {
    logStream() << "\tRead segment file '" << fileName << "' ... ";
    const myTimer timer;
    readSegmentText(loadFile(fileName), fileName);
    logStream() << "\ndone. (Segments: " << segments.size() << "; Duration: " << durationText(timer.elapsed())
                << ")" << std::endl;
}

void TSegmentVector::readSegmentText(std::string_view text, const std::string& fileName) {
    try {
        RecordReader records(text, "Segment file '" + fileName + "'", "six");
        const NodeIndex nodeIndex(*nodes);
        while (records.another()) {
            progressTick();
            const auto segId = records.value<int32_t>("SegID");
            const auto fId = records.value<int32_t>("FNode");
            const auto tId = records.value<int32_t>("TNode");
            const auto length = records.value<float>("Length");
            const auto lon = records.value<float>("Lon");
            const auto lat = records.value<float>("Lat");
            records.end();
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
                storeSegment(segId, *upper, *lower, length, lon, lat);
            } catch (...) {
                throw TException("Reading line " + std::to_string(segments.size()) + " of segment file!");
            }
        }
        buildNeighbourTables();
    } catch (const TException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw TException("Segment file '" + fileName +
                         "': the drainage does not fit in this computer's memory (" +
                         std::to_string(segments.size()) + " segments read)!");
    } catch (...) {
        throw TException("Reading segment file '" + fileName + "'!");
    }
}

void TSegmentVector::storeSegment(int32_t segId, TSegNode& upper, TSegNode& lower, float length, float lon,
                                  float lat) {
    auto segment = std::make_unique<TSegment>(this, segId);
    segment->fNode = &upper;
    segment->tNode = &lower;
    segment->length = length;
    segment->lon = lon;
    segment->lat = lat;
    upper.fromSegments.push_back(segment.get());
    lower.toSegments.push_back(segment.get());
    // A repeated id replaces the earlier record, which must not stay in its nodes' lists.
    const auto earlier = segments.find(segId);
    const bool repeated = earlier != segments.end();
    if (repeated) eraseSegment(earlier->second.get());
    storeReplacing(segments, segId, std::move(segment));
    if (repeated) {
        logStream() << "\n-> WARNING: Segment '" << segId
                    << "' is given twice; the earlier record is dropped!" << std::endl;
    }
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
