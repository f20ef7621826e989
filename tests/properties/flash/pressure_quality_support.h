// Calls of the pressure-based and quality flashes with plain results, and the fluids they
// are tried on.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "properties/api.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron::flash_test {

using Composition = std::array<double, kMaxComponents>;
inline constexpr Composition kPure = {1.0};

// The six fluids of the round trips, each with the reference state of its check table.
struct Fluid {
  const char* name;
  const char* reference;
};
inline constexpr Fluid kRoundTripFluids[] = {{"r134a", "IIR"},   {"co2", "IIR"},
                                             {"propane", "NBP"}, {"ammonia", "IIR"},
                                             {"water", "NBP"},   {"nitrogen", "NBP"}};

inline bool set_up(std::string_view fluid, std::string_view hrf = "NBP") {
  // Other tests of this program may have changed slot 1 behind the setup's back.
  setup_cache.saved_file_names.fill(PathText("NUL"));
  *saturation_call_cache = {};
  const setup_test::Result r =
      setup_test::setup({setup_test::fluid(std::string(fluid) + ".fld")}, hrf);
  EXPECT_EQ(r.ierr, 0) << fluid << ": " << r.herr;
  return r.ierr == 0;
}

inline bool set_up(const Fluid& f) { return set_up(f.name, f.reference); }

inline bool set_up_mixture(std::string_view first, std::string_view second) {
  setup_cache.saved_file_names.fill(PathText("NUL"));
  *saturation_call_cache = {};
  const setup_test::Result r =
      setup_test::setup({setup_test::fluid(std::string(first) + ".fld"),
                         setup_test::fluid(std::string(second) + ".fld")},
                        "NBP");
  EXPECT_EQ(r.ierr, 0) << first << "+" << second << ": " << r.herr;
  return r.ierr == 0;
}

// Puts a stand-in into one hand-off slot while it lives.
template <class Slot>
class StandIn {
 public:
  StandIn(Slot& slot, Slot value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~StandIn() { slot_ = saved_; }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  Slot& slot_;
  Slot saved_;
};

// The full state a flash returns.
struct State {
  double t = 0.0, p = 0.0, d = 0.0, dl = 0.0, dv = 0.0, q = 0.0;
  double e = 0.0, h = 0.0, s = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  Composition x{}, y{};
  int ierr = -12345;
  std::string herr;  // up to its NUL, without trailing blanks
};

// The flash of a first value a and the property of the code's second letter ('H', 'S' or 'E')
// among the three given (PHFLSH, PSFLSH, PEFLSH or DHFLSH, ...). The state receives the given
// value; first and second are its slots for the two outputs that follow z.
using GeneralFlash = decltype(&PHFLSH);
inline void general_flash(GeneralFlash h_flash, GeneralFlash s_flash, GeneralFlash e_flash,
                          char letter, double a, double value, const Composition& z, State& r,
                          double& first, double& second) {
  (letter == 'H' ? r.h : letter == 'S' ? r.s : r.e) = value;
  double& other1 = letter == 'E' ? r.h : r.e;
  double& other2 = letter == 'S' ? r.h : r.s;
  ErrorText herr("stale");
  const GeneralFlash routine = letter == 'H' ? h_flash : letter == 'S' ? s_flash : e_flash;
  routine(a, value, z.data(), first, second, r.dl, r.dv, r.x.data(), r.y.data(), r.q, other1,
          other2, r.cv, r.cp, r.w, r.ierr, herr);
  r.herr = std::string(herr.message());
}

// The pressure-based flash of the code's second letter ('H', 'S' or 'E').
inline State pressure_flash(char letter, double p, double value,
                            const Composition& z = kPure) {
  State r;
  r.p = p;
  general_flash(PHFLSH, PSFLSH, PEFLSH, letter, p, value, z, r, r.t, r.d);
  return r;
}

// TQFLSH or PQFLSH: the given temperature or pressure, the other one found.
inline State quality_flash(decltype(&TQFLSH) routine, bool at_temperature, double given,
                           double q, int kq, const Composition& z) {
  State r;
  (at_temperature ? r.t : r.p) = given;
  r.q = q;
  double& found = at_temperature ? r.p : r.t;
  ErrorText herr("stale");
  routine(given, q, z.data(), kq, found, r.d, r.dl, r.dv, r.x.data(), r.y.data(), r.e, r.h, r.s,
          r.cv, r.cp, r.w, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}
inline State tq_flash(double t, double q, int kq = 1, const Composition& z = kPure) {
  return quality_flash(TQFLSH, true, t, q, kq, z);
}
inline State pq_flash(double p, double q, int kq = 1, const Composition& z = kPure) {
  return quality_flash(PQFLSH, false, p, q, kq, z);
}

// A stand-in for the mixture bubble- and dew-point solver that has no bubble point (its error
// 4; at given temperature the saturation routine returns it as it is, at given pressure it
// runs its own iteration) but gives a dew point: 700 kPa at given temperature, 280 K at given
// pressure, with the densities 12 and 0.3 mol/L and both phases of the bulk composition.
inline void bubble_fails(double& t, double& p, const double* x, int kph, int, double& d,
                         double& dl, double& dv, double* xl, double* xv, double& q, int& ierr,
                         ErrorText& herr) {
  if (kph == 1 || kph == 3) {
    ierr = 4;
    herr.assign("[SATTP error 4] no bubble point at this temperature");
    return;
  }
  if (kph == 2) p = 700.0;
  if (kph == 4) t = 280.0;
  dl = 12.0;
  dv = 0.3;
  d = dv;
  q = 1.0;
  for (int k = 0; k < component_selection.nc; ++k) xl[k] = xv[k] = x[k];
  ierr = 0;
  herr.blank();
}

// Stand-ins for the mixture bubble- and dew-point solver that fail: on every point, or on the
// bubble points only (its error 4) while the dew points are the solver's own.
inline void solver_fails(double&, double&, const double*, int, int, double&, double&, double&,
                         double*, double*, double&, int& ierr, ErrorText& herr) {
  ierr = 1;
  herr.assign("[SATTP error 1] not converged");
}
inline void bubble_point_fails(double& t, double& p, const double* x, int kph, int guess_flag,
                               double& d, double& dl, double& dv, double* xl, double* xv,
                               double& q, int& ierr, ErrorText& herr) {
  if (kph == 1 || kph == 3) {
    ierr = 4;
    herr.assign("[SATTP error 4] no bubble point at this temperature");
    return;
  }
  SATTP(t, p, x, kph, guess_flag, d, dl, dv, xl, xv, q, ierr, herr);
}

// A stand-in for the mixture critical-point estimate that finds none.
inline void no_critical_point(const double*, double& tc, double& pc, double& dc, int& ierr,
                              ErrorText& herr) {
  tc = pc = dc = 0.0;
  ierr = 1;
  herr.assign("[CRTHMX error 1] no critical point for this mixture");
}

// Properties of the pure fluid at (t, d), computed from the equation of state directly.
struct Properties {
  double p = 0.0, e = 0.0, h = 0.0, s = 0.0;
};
inline Properties properties(double t, double d, const Composition& z = kPure) {
  Properties r;
  double cv = 0.0, cp = 0.0, w = 0.0, hjt = 0.0;
  PROPERTIES_TDX(t, d, z.data(), r.p, r.e, r.h, r.s, cv, cp, w, hjt);
  return r;
}
inline double value_of(char letter, const Properties& v) {
  return letter == 'H' ? v.h : letter == 'S' ? v.s : v.e;
}

struct Critical {
  double t = 0.0, p = 0.0, d = 0.0;
};
inline Critical critical(const Composition& z = kPure) {
  Critical c;
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(z.data(), c.t, c.p, c.d, ierr, herr);
  return c;
}

inline double relative(double value, double reference) {
  return std::abs(value - reference) / std::abs(reference);
}

}  // namespace vapron::flash_test
