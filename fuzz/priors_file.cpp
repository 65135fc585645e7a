// The priors file reader on any text: it fails with the program's exception, or every prior names a
// field once, with bounds in order that its field takes; drawing from them gives values within the
// bounds that the fields take.
#include <cmath>
#include <string>
#include <vector>

#include "core/Priors.h"
#include "core/Settings.h"
#include "demography/Random.h"
#include "fuzz/FuzzSupport.h"
#include "util/TException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vandrel;
    std::vector<Prior> priors;
    try {
        priors = readPriorsText(fuzz::textOf(data, size), "priors.txt");
    } catch (const TException&) {
        return 0;
    }
    fuzz::require(!priors.empty(), "a file that reads holds a prior");
    for (std::size_t i = 0; i < priors.size(); ++i) {
        const Prior& prior = priors[i];
        fuzz::require(prior.field != nullptr, "a prior names a field");
        for (std::size_t j = 0; j < i; ++j) fuzz::require(priors[j].field != prior.field, "a field once");
        fuzz::require(prior.low <= prior.high, "bounds in order");
        fuzz::require(prior.field->accepts(prior.low) && prior.field->accepts(prior.high),
                      "the field takes both bounds");
        fuzz::require(prior.kind != Prior::Kind::Fixed || prior.low == prior.high,
                      "a fixed prior is one value");
        fuzz::require(prior.kind != Prior::Kind::LogUniform || prior.low > 0, "log-uniform bounds above 0");
    }
    initialize_ran3(-7);
    TSettings settings;
    drawPriors(priors, settings);
    for (const Prior& prior : priors) {
        const double value = prior.field->get(settings);
        fuzz::require(prior.field->accepts(value), "a drawn value is one the field takes");
        fuzz::require(value >= prior.field->asStored(prior.low) && value <= prior.field->asStored(prior.high),
                      "a drawn value lies within its bounds as stored");
    }
    return 0;
}
