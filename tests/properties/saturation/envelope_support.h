// A made-up phase envelope of known functions of the bulk density, and the envelope calls with
// plain results, shared by the envelope tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/storage.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron::envelope_test {

using Composition = std::array<double, kMaxComponents>;

constexpr Composition kZ = {0.6976146994, 0.3023853006};  // R410A by mole
constexpr int kT = 3, kP = 4, kDi = 5, kH = 6, kS = 7;    // the columns of a binary

// A made-up envelope: T peaks at D = 4 (344.5 K), P at D = 6 (4900 kPa); the incipient fraction
// of component 1 equals z_1 at D = 5.5 and that of component 2 equals z_2 at D = 3.
struct Envelope {
  double z1 = kZ[0], z2 = kZ[1];
  double p_scale = 1.0;
  bool t_peak = true;
  bool crossing = true;

  double t(double d) const {
    return t_peak ? 260.0 + 84.5 * std::exp(-std::pow((d - 4.0) / 4.0, 2)) : 200.0 + d;
  }
  double dt(double d) const {
    return -84.5 * 2.0 * (d - 4.0) / 16.0 * std::exp(-std::pow((d - 4.0) / 4.0, 2));
  }
  double d2t(double d) const {
    const double g = std::exp(-std::pow((d - 4.0) / 4.0, 2));
    return 84.5 * g * (std::pow(2.0 * (d - 4.0) / 16.0, 2) - 2.0 / 16.0);
  }
  double p(double d) const {
    return p_scale * (1000.0 + 3900.0 * std::exp(-std::pow((d - 6.0) / 4.0, 2)));
  }
  double x1(double d) const { return crossing ? z1 + 0.2 * std::tanh((d - 5.5) / 2.0) : z1 - 0.2; }
  double x2(double d) const { return z2 + 0.2 * std::tanh((d - 3.0) / 2.0); }
  double di(double d) const { return 20.0 - d; }
  double h(double d) const { return 1000.0 * d; }
  double s(double d) const { return 10.0 + d * d; }
};

// The bulk densities of a trace that starts at 4e-7 mol/L: two ideal-gas points below it, ten-
// fold steps up to 0.01 mol/L, then steps of 0.1 mol/L up to dmax.
// R32/R125 through the mixing-parameter file of our fluid library.
inline void set_up_r32_r125() {
  const mixture_test::Result r =
      mixture_test::setup({"r32", "r125"}, std::string(VAPRON_FLUIDS) + "/HMX.bnc");
  ASSERT_EQ(r.ierr, 0) << r.herr;
}

inline std::vector<double> trace_densities(double dmax) {
  std::vector<double> d = {1e-10, 1e-8};
  for (double v = 4e-7; v <= dmax; v = v < 0.01 ? 10.0 * v : v + 0.1) d.push_back(v);
  return d;
}

struct Value {
  double v = 300.0;
  int ierr = 0;
  std::string herr;
};
inline Value splnval(int icol, int mode, double d) {
  Value r;
  ErrorText herr;
  SPLNVAL(icol, mode, d, r.v, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}
inline Value splnroot(int icol, int mode, double target, double start) {
  Value r;
  r.v = start;
  ErrorText herr;
  SPLNROOT(icol, mode, target, r.v, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

}  // namespace vapron::envelope_test
