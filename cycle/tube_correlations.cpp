// Design writers and rating correlations of the exchanger tubes. Until the correlations are
// built each routine only says, once per call, that it did nothing: no file is written and
// no record changes, so a design or rating run goes on with its given values.
#include <string>
#include <string_view>

#include "cycle/api.h"
#include "properties/api.h"

namespace vapron {

namespace {

void not_available(std::string_view routine) {
  constexpr int kNotAvailable = 1;
  ErrorText herr("[" + std::string(routine) + " error 1] design and rating correlations are " +
                 "not available yet");
  int ierr = kNotAvailable;
  ERROR_MESSAGE_TIDY(ierr, herr);
  LOG_ERROR_LINE(ierr, herr.full());
}

}  // namespace

void DESIGN_TUBE_PRESSURE_DROP(const double*, double, double, double, double, double, double,
                               double, double, double, double, double, double, double,
                               std::int32_t, std::int32_t) {
  not_available("DESIGN_TUBE_PRESSURE_DROP");
}

void DESIGN_UA(const double*, double, double, double, double, double, double, double, double,
               double, double, double, std::int32_t, std::int32_t) {
  not_available("DESIGN_UA");
}

void RATING_TUBE_PRESSURE_DROP(const double*, double, double, double, double, double, double,
                               double, double, double, double&, double&, double, double,
                               std::int32_t, std::int32_t) {
  not_available("RATING_TUBE_PRESSURE_DROP");
}

void RATING_UA(const double*, double, double, double, double, double, double, double, double,
               double, double, double, std::int32_t, std::int32_t, std::int32_t, int) {
  not_available("RATING_UA");
}

}  // namespace vapron
