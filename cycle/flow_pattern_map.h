// The Kattan-Thome-Favrat map on mass-based properties, shared by the map, its coefficient and
// the evaporating coefficient that averages it.
#pragma once

#include "cycle/api.h"

namespace vapron::kattan_map {

// Mass-based phase properties and the tube (SI; latent heat kJ/kg, heat flux kW/m2).
struct Fluid {
  double rho_l = 0.0, rho_v = 0.0;  // kg/m3
  double mu_l = 0.0, mu_v = 0.0;    // Pa s
  double sigma = 0.0;               // N/m
  double h_lv = 0.0;                // kJ/kg
  double q = 0.0;                   // kW/m2
  double g = 0.0;                   // kg/(m2 s)
  double d = 0.0;                   // m
};

struct Geometry {
  double eps = 0.0;
  double theta_strat = 0.0;
  double hld = 0.0, pid = 0.0, ald = 0.0, avd = 0.0;
};
Geometry geometry_at(double x, const Fluid& f);

struct Result {
  Geometry geo;  // at x
  FlowPatternCode code;
  double g_wavy = 0.0, g_mist = 0.0, g_strat = 0.0, g_bubbly = 0.0;
  double x_ia = 0.0, x_max = 0.0, x_min = 0.0, g_mist_min = 0.0;
};
// False, with the pair, when the mist minimum does not settle; the result is filled anyway.
bool classify(double x, const Fluid& f, double s, Result& r, int& ierr, ErrorText& herr);

double wavy_boundary(double x, const Fluid& f, double s);
double strat_boundary(double x, const Fluid& f, double s);

}  // namespace vapron::kattan_map
