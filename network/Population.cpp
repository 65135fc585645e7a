// Source populations and genetic samples: a population that goes takes its segment's link with it.
#include "network/Population.h"

#include "network/Drainage.h"

namespace vandrel {

PopulationSource::~PopulationSource() {
    if (segment && segment->sourcePop == this) segment->sourcePop = nullptr;
}

}  // namespace vandrel
