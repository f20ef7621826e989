// The request that vapron-run --console builds from the answers of the console dialogue.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/api.h"
#include "host/request_file.h"

namespace vapron::host {

// What the refrigerant selection and the input dialogue leave.
struct ConsoleAnswers {
  ConsoleOptions options;
  ConsoleNumbers numbers;
  std::array<double, 6> fractions{};
  ConsoleFluidFiles fluid_files;
};

// Kilowatts per ton of refrigeration, as the dialogue's defaults take it (10 kW = 2.84 tons).
inline constexpr double kKilowattsPerTon = 3.516;

// The request of the answers. The fields the dialogue does not ask get the program's defaults,
// one line each in `defaults` ("name = value  why"). False, with error set, for answers the
// program cannot run: a compressor map, or an option outside its range.
bool console_request(const ConsoleAnswers& answers, Request& request,
                     std::vector<std::string>& defaults, std::string& error);

}  // namespace vapron::host
