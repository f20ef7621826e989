// The host drives everything below it.
#pragma once

#include "exports/exports.h"
#include "host/base_folder.h"
