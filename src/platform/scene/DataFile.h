#pragma once

// The data file reader lives in core, where every module can reach it.
#include "platform/core/DataFile.h"
