// Settings no model can use are refused before a run starts, with the field's name and value, instead
// of running to a result that means nothing (or into undefined behaviour).
#pragma once

namespace vandrel {

struct TSettings;

// Both throw TException "Setting '<field>' = <value> cannot be used: <reason>!" for the first bad field.
void checkDemographicSettings(const TSettings& settings);
void checkGeneticSettings(const TSettings& settings);
// Once the samples are read: the tables of the genes and their sites fit in memory.
void checkGeneticTables(const TSettings& settings, int genes);

}  // namespace vandrel
