// The exports forward to the cycle and the engine.
#pragma once

#include "cycle/api.h"
#include "properties/api.h"
