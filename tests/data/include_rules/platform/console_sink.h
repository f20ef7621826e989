// A platform header that reaches up into the property engine.
#pragma once

#include "platform/fixed_text.h"
#include "properties/api.h"
