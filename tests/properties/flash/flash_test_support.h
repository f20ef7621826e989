// Pieces of the flash tests: a loop over the round-trip grids of every fluid, saturation
// states that must exist, the pseudo-pure blend, and messages built as the flashes build them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/flash/round_trip_states.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::flash_test {

// body(critical point, state) for every state of the grid of every round-trip fluid.
template <class Grid, class Body>
void for_each_state(Grid grid, Body body) {
  for (const Fluid& f : kRoundTripFluids) {
    ASSERT_TRUE(set_up(f));
    const Critical c = critical();
    for (const GridState& g : grid()) {
      SCOPED_TRACE(std::string(f.name) + ", " + g.label);
      body(c, g);
    }
  }
}

// A saturation state of the pure fluid that must exist, at t (SATT) or at p (SATP); kph 1
// bubble, 2 dew.
using saturation_test::Saturation;
inline Saturation saturation_at_temperature(double t, int kph = 2) {
  const Saturation s = saturation_test::satt(t, kph);
  EXPECT_EQ(s.ierr, 0) << s.herr;
  return s;
}
inline Saturation saturation_at_pressure(double p, int kph = 2) {
  const Saturation s = saturation_test::satp(p, kph);
  EXPECT_EQ(s.ierr, 0) << s.herr;
  return s;
}

// The pseudo-pure blend of the fixtures: the R134a equation with a liquid pressure 5 % above
// its vapour pressure.
inline bool set_up_blend() {
  setup_cache.saved_file_names.fill(PathText("NUL"));
  const setup_test::Result r =
      setup_test::setup({std::string(VAPRON_TEST_DATA) + "/flash/r134a_ppf.fld"}, "DEF");
  EXPECT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(special_mixture_flags->pseudo_pure[1], 1);
  return r.ierr == 0 && special_mixture_flags->pseudo_pure[1] == 1;
}

// An equimolar R32/R125 mixture: true when it is set up and its critical-point estimate fails,
// with that estimate's message (a caller takes the estimate out with
// setup_test::WithoutMixtureCriticalPoint).
inline constexpr Composition kEquimolar = {0.5, 0.5};
inline bool set_up_mixture(ErrorText& critical_message) {
  setup_cache.saved_file_names.fill(PathText("NUL"));
  const setup_test::Result r =
      setup_test::setup({setup_test::fluid("r32.fld"), setup_test::fluid("r125.fld")});
  EXPECT_EQ(r.ierr, 0) << r.herr;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  int ierr = 0;
  CRITICAL_PARAMETERS(kEquimolar.data(), tc, pc, dc, ierr, critical_message);
  EXPECT_GT(ierr, 0);
  return r.ierr == 0 && ierr > 0;
}

// A message as a flash builds it: the text, a NUL and the tidy; up to the NUL.
inline std::string built(int ierr, const std::string& text) {
  ErrorText herr(text + '\0');
  ERROR_MESSAGE_TIDY(ierr, herr);
  return std::string(herr.message());
}

// The first n characters of an inner routine's message, as a flash quotes it.
inline std::string quoted(const ErrorText& inner, std::size_t n) {
  return std::string(inner.full().substr(0, n));
}

}  // namespace vapron::flash_test
