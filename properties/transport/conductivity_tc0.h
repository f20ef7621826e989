// The fluid-specific forms behind TCX0HC (the hard-coded conductivity models TC0), each alone.
// T in K, D in mol/L, conductivity in W/(m K).
#pragma once

namespace vapron {

// The ethylene, R23, water and heavy-water forms alone.
double TC0_ETHYLENE(int icomp, double t, double d);
double TC0_R23(int icomp, double t, double d);
double TC0_WATER(int icomp, double t, double d);
double TC0_HEAVY_WATER(int icomp, double t, double d);

// ---- helium and hydrogen forms ------------------------------------------------------------------
// W/(m K) of slot icomp at t (K) and d (mol/L). Helium: the section's sums and a near-critical
// term from 3.5 to 12 K (not a number when that term finds no viscosity). Hydrogen: the
// low-temperature form to 90 K, the tabulated form from 70 K, blended between.
double HELIUM_CONDUCTIVITY(int icomp, double t, double d);
double HYDROGEN_CONDUCTIVITY(int icomp, double t, double d);
// Pieces of the hydrogen form: 100 times the dilute sum; the low-temperature excess and ridge;
// the factor exp(0.041758537 (d - d_eval)) on lambda; the tabulated form at d; its ridge
// (77 to 108.36 K) and the excess above 80 K.
double HYDROGEN_DILUTE(int icomp, double t);
double HYDROGEN_LOW_T_EXCESS(int icomp, double d, double t);
double HYDROGEN_LOW_T_RIDGE(double d, double t);
double HYDROGEN_DENSITY_SHIFT(double d, double d_eval, double lambda);
double HYDROGEN_HIGH_T_FORM(int icomp, double d, double t);
double HYDROGEN_HIGH_T_RIDGE(double d, double t);
double HYDROGEN_HIGH_T_EXCESS(double d, double t);

}  // namespace vapron
