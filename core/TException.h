// The error type lives with the utilities that every layer may use; kept here for older includes.
#pragma once

#include "util/TException.h"
