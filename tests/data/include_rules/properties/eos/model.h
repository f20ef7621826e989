// A property header: its own family, the platform and a header next to it are fine; the cycle,
// and a path that climbs out of its folder, are not.
#pragma once

#include "model_data.h"
#include "platform/fixed_text.h"
#include "properties/storage.h"
// #include "cycle/api.h" is a comment, not an include
#include "cycle/records.h"
#include "../../cycle/api.h"
