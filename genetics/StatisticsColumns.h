// The statistics' part of the summary-statistics table: the column names and one replicate's values,
// from one list so that they cannot drift apart. Every column is preceded by a tab.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "genetics/SummaryStatistics.h"

namespace vandrel {

// The pooled columns ("S", "pi", ...), then every sample's ("S_<label>", ...), then every pair's
// F_ST ("Fst_<label>_<label>"), Weir and Cockerham's theta ("WCFst_...") and for MICROSAT Slatkin's
// R_ST ("Rst_..."); the labels name the samples in table order.
std::vector<std::string> statisticsColumns(int dataType, const std::vector<std::string>& sampleLabels);

// The values in the order of statisticsColumns; an undefined value is written NA.
void writeStatistics(std::ostream& out, int dataType, const ReplicateStatistics& stats);

// A real as the shortest text that reads back to the same double, or NA when it is undefined.
std::string statisticText(double value);

}  // namespace vandrel
