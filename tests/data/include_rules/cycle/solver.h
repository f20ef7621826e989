// The cycle calls the report writers and the engine, never the host.
#pragma once

#include "properties/api.h"
#include "reports/line_sizing.h"
  #  include "host/request_file.h"
