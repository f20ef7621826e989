// The fluid-specific pieces of the hard-coded viscosity forms (VS0) that the crossover
// enhancement and the tests reach alone. T in K, D in mol/L, viscosity in uPa s.
#pragma once

namespace vapron {

// The "H2O" form: dilute rows, residual rows and the I85 or I08 critical enhancement.
double VS0_WATER_FORM(int icomp, double t, double d);
// The "H2 " form: nine dilute coefficients and a density term.
double VS0_HYDROGEN_FORM(int icomp, double t, double d);
// Correlation length of water (m) from the susceptibility of slot icomp; 0 where it has no
// enhancement (above 970.644 K, at zero density).
double WATER_CORRELATION_LENGTH(double t, double d, int icomp);
// The I08 enhancement factor at correlation length xi (m); 1 for xi <= 0.
double WATER_ENHANCEMENT_FACTOR(double xi);
// Hydrogen dilute sum at t1 less that at t2, plus 0.1 times the density term at (d1, t2) less
// that at (d2, t2).
double HYDROGEN_VISCOSITY_DIFFERENCE(int icomp, double d1, double t1, double d2, double t2);

}  // namespace vapron
