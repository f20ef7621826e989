// Steps shared by the tube-side correlations of the design and rating runs.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/fixed_text.h"

namespace vapron::tube {

// The separated-flow gradient of the all-liquid and all-vapour gradients a and b (Pa/m) at
// the mass quality x.
double separated_flow_gradient(double a, double b, double x);
// The pressure-drop multiplier of an enhanced tube of inner diameter d (m).
double enhanced_tube_factor(double d);
// "[routine error n] text" as one line of the run's log.
void log_error(std::string_view routine, int number, const std::string& text);
// A value of the design files, at full precision so that a rating run reads back what the
// design run found.
std::string design_number(double v);
// The file at path, replaced by one line of values; false when it cannot be written.
bool write_number_line(const PathText& path, std::span<const double> values);

}  // namespace vapron::tube
