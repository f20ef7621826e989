// The reports read the cycle's records; the exports are outside them.
#pragma once

#include "cycle/records.h"
#include "exports/exports.h"
