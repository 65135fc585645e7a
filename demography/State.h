// The segment state belongs to the drainage model; kept here for older includes.
#pragma once

#include "network/State.h"
