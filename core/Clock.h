// The clock lives with the utilities that every layer may use; kept here for older includes.
#pragma once

#include "util/Clock.h"
