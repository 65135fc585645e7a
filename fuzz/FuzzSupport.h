// What the fuzz targets share: a silent log, a small drainage to place things on, and a check that
// stops the run with a finding when a reader's result breaks a rule it must keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "network/Drainage.h"

namespace vandrel::fuzz {

// The input as text.
std::string textOf(const uint8_t* data, std::size_t size);

// Eight segments on eight nodes near 10° E 50° N, with one loop and a node where four meet.
std::unique_ptr<TSegmentVector> smallDrainage();

// Aborts, so that libFuzzer keeps the input, when `holds` is false.
void require(bool holds, const char* rule);

}  // namespace vandrel::fuzz
