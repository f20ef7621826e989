// Fluids of our library in the saturation tests, and the saturation calls with plain results.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron::saturation_test {

using Composition = std::array<double, kMaxComponents>;
inline constexpr Composition kPure = {1.0};

// The file of a fluid as the check tables name it.
inline std::string library_file(std::string_view fluid) {
  return setup_test::fluid((fluid == "dodecane" ? std::string("c12") : std::string(fluid)) +
                           ".fld");
}

inline bool set_up(std::string_view fluid) {
  const setup_test::Result r = setup_test::setup({library_file(fluid)}, "NA");
  EXPECT_EQ(r.ierr, 0) << fluid << ": " << r.herr;
  return r.ierr == 0;
}

struct Saturation {
  double t = 0.0, p = 0.0, dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  int ierr = 0;
  std::string herr;  // up to its NUL, without trailing blanks
};

inline Saturation satt(double t, int kph, const Composition& x = kPure) {
  Saturation s;
  s.t = t;
  ErrorText herr;
  SATT(t, x.data(), kph, s.p, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
  s.herr = std::string(herr.message());
  return s;
}

inline Saturation satp(double p, int kph, const Composition& x = kPure) {
  Saturation s;
  s.p = p;
  ErrorText herr;
  SATP(p, x.data(), kph, s.t, s.dl, s.dv, s.xl.data(), s.xv.data(), s.ierr, herr);
  s.herr = std::string(herr.message());
  return s;
}

// Properties of the pure fluid at (t, d).
inline double pressure(double t, double d) {
  double p = 0.0;
  PRESSURE_TDX(t, d, kPure.data(), p);
  return p;
}
inline double entropy(double t, double d) {
  double s = 0.0;
  ENTROPY_TDX(t, d, kPure.data(), s);
  return s;
}
inline double dp_drho(double t, double d) {
  double g = 0.0;
  DP_DRHO_TDX(t, d, kPure.data(), g);
  return g;
}

// Gd of RESIDUAL_HELMHOLTZ_GIBBS_TDX: the Gibbs energy less a function of t alone.
inline double residual_gibbs(double t, double d) {
  double ar = 0.0, gd = 0.0;
  RESIDUAL_HELMHOLTZ_GIBBS_TDX(t, d, kPure.data(), ar, gd);
  return gd;
}

inline double relative(double value, double reference) {
  return std::abs(value - reference) / std::abs(reference);
}

}  // namespace vapron::saturation_test
