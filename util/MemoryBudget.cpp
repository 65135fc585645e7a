/*
 * Derives the memory limit from the system's page counts and words byte counts for messages.
 */
#include "util/MemoryBudget.h"

#include <unistd.h>

namespace vandrel {

double memoryBudgetBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for an unknown value; 1e18 then means practically no limit.
    const double physical = pages > 0 && pageSize > 0 ? double(pages) * double(pageSize) : 1e18;
    return 0.8 * physical;
}

std::string megabytes(double bytes) {
    return std::to_string(static_cast<long long>(bytes / 1e6 + 0.5)) + " MB";
}

}  // namespace vandrel
