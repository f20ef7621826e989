// States of the fluid in effect for the round trips of the density and enthalpy-entropy
// flashes: single-phase states from (T, p) through the density solver, and two-phase states
// from the saturation state at T by the lever rule.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "properties/api.h"
#include "tests/properties/flash/pressure_quality_support.h"
#include "tests/properties/saturation/saturation_fixture.h"

namespace vapron::flash_test {

struct GridState {
  std::string label;
  double t = 0.0, p = 0.0, d = 0.0;
  double q = 0.0;  // the quality, or the code a single-phase state carries
  Properties v;    // e, h and s at (t, d)
};

// Subcooled and compressed liquid, superheated vapour and supercritical states on both sides
// of the critical pressure, each with the quality code its place gives.
inline std::vector<GridState> single_phase_grid() {
  const Critical c = critical();
  struct Point {
    const char* label;
    double t_ratio;
    double p_of_psat, p_of_pc;  // p = p_of_psat psat + p_of_pc pc
    int kph;
    double q;
  };
  const Point points[] = {
      {"subcooled liquid", 0.75, 1.0, 0.3, 1, -998.0},
      {"liquid near saturation", 0.92, 1.2, 0.0, 1, -998.0},
      {"vapour", 0.75, 0.5, 0.0, 2, 998.0},
      {"vapour near saturation", 0.92, 0.8, 0.0, 2, 998.0},
      {"liquid above the critical pressure", 0.9, 0.0, 1.5, 1, -998.0},
      {"gas above the critical temperature", 1.1, 0.0, 0.5, 2, 998.0},
      {"supercritical", 1.1, 0.0, 2.0, 1, 999.0},
      {"hot supercritical", 1.2, 0.0, 4.0, 1, 999.0},
  };
  std::vector<GridState> states;
  for (const Point& pt : points) {
    GridState g;
    g.label = pt.label;
    g.t = pt.t_ratio * c.t;
    double psat = 0.0;
    if (pt.p_of_psat != 0.0) {
      const saturation_test::Saturation sat = saturation_test::satt(g.t, 1);
      EXPECT_EQ(sat.ierr, 0) << g.label << ": " << sat.herr;
      psat = sat.p;
    }
    g.p = pt.p_of_psat * psat + pt.p_of_pc * c.p;
    int ierr = 0;
    ErrorText herr;
    TPRHO(g.t, g.p, kPure.data(), pt.kph, 0, g.d, ierr, herr);
    EXPECT_EQ(ierr, 0) << g.label << ": " << herr.message();
    g.q = pt.q;
    g.v = properties(g.t, g.d);
    states.push_back(g);
  }
  return states;
}

// Two-phase states at two temperatures and three qualities: the overall density from the
// phase volumes, e, h and s mixed from the saturated phases.
inline std::vector<GridState> two_phase_grid() {
  const Critical c = critical();
  std::vector<GridState> states;
  for (double t_ratio : {0.75, 0.92}) {
    const double t = t_ratio * c.t;
    const saturation_test::Saturation sat = saturation_test::satt(t, 1);
    EXPECT_EQ(sat.ierr, 0) << t << ": " << sat.herr;
    const Properties l = properties(t, sat.dl);
    const Properties v = properties(t, sat.dv);
    for (double q : {0.05, 0.5, 0.95}) {
      GridState g;
      g.label = "T/Tc " + std::to_string(t_ratio) + ", q " + std::to_string(q);
      g.t = t;
      g.p = sat.p;
      g.q = q;
      g.d = 1.0 / ((1.0 - q) / sat.dl + q / sat.dv);
      g.v.p = sat.p;
      g.v.e = (1.0 - q) * l.e + q * v.e;
      g.v.h = (1.0 - q) * l.h + q * v.h;
      g.v.s = (1.0 - q) * l.s + q * v.s;
      states.push_back(g);
    }
  }
  return states;
}

}  // namespace vapron::flash_test
