// Public routines of the mixture models: the multi-fluid model's setup and the access to its
// binary parameters, its reducing functions, departure functions and critical-point estimate.
// Every routine that can fail ends with the error pair (ierr, herr); none throws. The pair
// tables belong to the calling thread (see properties/api.h).
#pragma once

#include <span>

#include "platform/fixed_text.h"

namespace vapron {

// ---- multi-fluid model: setup and binary parameter access ---------------------------------

// Reads the mixing-parameter file hfmix for the components in effect: every pair's rule and
// parameters, estimating the pairs the file lacks, and every departure function. ierr: 1
// built-in data asked for, or a file of another mixture model; 111 file not found; 118 a read
// error, a table overflow, or a search that found no end; 117 a pair that cannot be estimated
// or whose estimate is out of range; -117 estimated pairs, or a pair without departure
// function; 106, 107 the ammonia + water rule on other fluids or more than two.
void SETHMX(const PathText& hfmix, int& ierr, ErrorText& herr);

// For a water + ammonia binary with the fluid files' default reference values: the more
// precise values, water's gas constant 8.314471 J/(mol K), and the reference state again.
void AMMONIA_WATER_REFERENCE_STATE();

// Sets the rule hmodij and its six values fij of the pair (icomp, jcomp), loading the
// departure function of a new rule from hfmix; hmodij "RST" reads the mixing-parameter file
// of the setup again (its name comes back in hfmix). ierr: -113 for components outside 1..nc
// or identical ones; -114 a KW rule set in the order of the mixture, which may differ from the
// file's; 111 the file cannot be opened; RDMIX's error.
void SETKTV(int icomp, int jcomp, const ModelCode& hmodij, const double* fij, PathText& hfmix,
            int& ierr, ErrorText& herr);

// The rule, six values (fij, 6 doubles), file, parameter labels, source text and departure
// model description of the pair (icomp, jcomp). For components outside 1..nc hmodij is blank
// and nothing else is set; for a rule without departure model only hmodij is set.
void GETKTV(int icomp, int jcomp, ModelCode& hmodij, double* fij, PathText& hfmix,
            std::span<FixedText<8>, 6> hfij, FixedText<255>& hbinp, FixedText<255>& hmxrul);

// ---- multi-fluid model: reducing functions ------------------------------------------------
// Each pair of components carries a mixing rule and six working values in binary_pair_table.

// iorder 0 (and every value below 0 but -1): T_r (K) and rho_r (mol/L) of composition x (20
// mole fractions, any sum) in the linear-plus-excess form; -1 the quadratic form that the
// rule of pair (1,2) selects. A pair whose rule is not evaluated (none set, or a KW, LJ or TR1
// pair while heos begins "PR") adds nothing and gives ierr 190. Sums too small to invert give
// 100 K and 10 mol/L.
// iorder 1, 2: first and second derivative with respect to x_icomp; 11: the mixed derivative
// with respect to x_icomp and x_jcomp. The first result is the derivative of T_r, the second
// that of v_r = 1/rho_r (L/mol), every mole fraction held independent. Only KW pairs have
// them: a pair of icomp with another rule, heos beginning "PR", an order other than 1, 2, 11
// or a component outside 1..nc give ierr 191 and leave both results as they were.
void RDXHMX(int iorder, int icomp, int jcomp, const double* x, double& tr, double& rhor,
            int& ierr, ErrorText& herr);
// T_r and rho_r at order 0; errors are dropped (the model dispatch has no error output).
void HMX_REDUCING_PARAMETERS(const double* x, double& tr, double& rhor);

// ---- multi-fluid model: departure functions -----------------------------------------------
// tau^itau delta^idel times the derivative (itau, idel), 0..3 each, of the mixture's reduced
// residual Helmholtz energy: the components' own terms at the mixture's tau and delta, summed
// by mole fraction, plus one departure term per pair. 0 for delta <= 1e-10. Components with
// x <= 1e-12 take no part. A pair whose rule leads to no departure function (see
// departure_cache.h) makes the result NaN, never a finite number.
double HMX_DEPARTURE_TERM(int itau, int idel, double tau, double delta, const double* x);
// The departure contribution of pair (i, j) alone, composition factor x_i x_j F_ij included;
// 0 for i = j, for delta <= 1e-10 or tau <= 0, for the rule LIN and for rules without a
// departure function.
double HMX_DEPARTURE_FUNCTION_PAIR(int i, int j, int itau, int idel, double tau, double delta,
                                   const double* x);

// ---- multi-fluid model: critical point estimate -------------------------------------------
// Tc (K), Pc (kPa), Dc (mol/L) of composition x: a pure composition's stored constants; else
// the critical point located on the traced phase envelope of x (SATSPLN; every fraction within
// 1e-6 of the traced ones); else the critical lines (rules TC1 and VC1) of the pairs, weighted
// by x_i x_j; else, when a pair lacks them, the reducing values. Pc follows from the equation
// of state (the first component's pcrit when that is negative). ierr -131 (warning): a TC1
// line with a zero constant; -132 (warning): the envelope of x is traced but its critical
// point was not located; 1: no pair with both fractions above 0 (300 K, 10 mol/L).
void CRTHMX(const double* x, double& tc, double& pc, double& dc, int& ierr, ErrorText& herr);

// ---- extended corresponding states ------------------------------------------------------

// Reads the ECS data block of component icomp (1..20) from unit nread: limits, ideal-gas
// code, the reference fluid's file name (href) and equation-of-state code (hrefeos), the
// shape-factor constants, the critical point and the four term groups of theta and phi. ierr:
// 101 built-in data (nread <= 0); 102 a slot outside 1..20; 103 a reference model other than
// BWR or a Helmholtz ("FE") model; 104 a critical constant that is not positive; 1 a line
// that is missing or unreadable, or a term group of more than 4 terms. Nothing is stored on
// an error.
void SETECS(int nread, int icomp, const FixedText<12>& hcas, PathText& href, ModelCode& hrefeos,
            int& ierr, ErrorText& herr);
// tau^itau delta^idel times the derivative (itau, idel) of component icomp's reduced residual
// Helmholtz energy, from its reference fluid in slot -icomp at the conformal state; every
// order up to itau + idel = 3 is exact. 0 for delta <= 1e-10, tau <= 0 or no conformal state;
// NaN for a higher order, and for a third order that a BWR reference fluid cannot give.
double ECS_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta);
// The critical temperature, pressure and density of the section: tau = Tc/T, delta = D/Dc.
void ECS_REDUCING_PARAMETERS(int icomp, double& tred, double& pred, double& dred);

// ---- QUI equation of state --------------------------------------------------------------

// Reads the QUI data block of slot icomp from unit nread. ierr: 1 built-in data, a blank CAS
// number, a line that is missing or unreadable, or term counts outside 0..56 in all.
void SETQUI(int nread, int icomp, const FixedText<12>& hcas, int& ierr, ErrorText& herr);
// tau^itau delta^idel times the derivative (itau, idel) of
//   alphar = -Q2 ln[(1 + Q4 delta)/(1 - Q5 delta)] + Q1 [delta - ln(1 - Q3 delta)/Q3],
// Q_g the sum of the terms N tau^t of group g; exact for every itau + idel <= 3 (the limit
// Q3 -> 0 included), NaN beyond. 0 for delta <= 1e-10 or tau <= 0.
double QUI_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta);
void QUI_REDUCING_PARAMETERS(int icomp, double& tred, double& dred);

// ---- AGA8 detail model ----------------------------------------------------------------------

// Switches the fluid in effect to the AGA8 detail model (heos "AGA"): finds the AGA8 component
// of every component by its CAS number, sets the standard's gas constant 8.31451 J/(mol K),
// molar masses, ideal-gas heat capacities (as the heat-capacity model, which takes effect for
// every component) and the reference state 298.15 K, 0.0408738 mol/L with h = s = 0. The
// values it overwrites are saved on the first switch of a fluid, and the saved last-call
// values of the property routines are invalidated. ierr 1: a component has no AGA8
// counterpart (its CAS text in herr); nothing is changed then.
void SETAGA(int& ierr, ErrorText& herr);
// Invalidates the saved last-call values and, after SETAGA, puts back what it overwrote,
// the mixture model code included.
void AGA8_RESTORE_MODEL_STATE();
// The composition step of the model alone (the mixture size, virial and term coefficients).
// ierr 1: the fractions do not sum to a positive number; 2: the model is not prepared for the
// fluid in effect (SETAGA, or a PASSCMN write of heos "AGA").
void AGA8_COMPOSITION_PARAMETERS(const double* x, int& ierr, ErrorText& herr);
// delta^idel tau^itau times the derivative of alpha_r of composition x, for the tau and delta
// of the multi-fluid model's reducing values; exact for itau and idel 0 to 3. NaN for other
// orders, for fractions that do not sum to a positive number and when the model is not
// prepared for the fluid in effect.
double AGA8_RESIDUAL_HELMHOLTZ(int itau, int idel, double tau, double delta, const double* x);

// ---- Peng-Robinson equation of state ------------------------------------------------------
// Its constants are in pr_component_data and pr_binary_parameters (pr_data.h).

// The slot's Peng-Robinson data block from unit |nread|: nread >= 1 makes it the slot's own
// model (limits, critical constants, gas constant, ideal-gas code), nread <= -1 stores only the
// Peng-Robinson record; nread 999 (no section) and 0 (built-in data) copy the slot's own
// critical constants and acentric factor. ierr 1: the block ends early, holds an unreadable
// value or more than 20 coefficients, or the slot is out of range.
void PR_SETUP_COMPONENT(int nread, int icomp, const FixedText<12>& hcas, int& ierr,
                        ErrorText& herr);
// The volume translation (coefficient 1) from Tc, Pc and the acentric factor, for a slot whose
// data block gave no coefficient and whose Pc is above 0.
void PR_ESTIMATE_COMPONENT_CONSTANT(int icomp);

// The slot's tz, pcrit and rhoz: the values its Peng-Robinson terms are reduced with, which the
// property routines also take for a pure fluid.
void PR_REDUCING_PARAMETERS(int icomp, double& tred, double& pred, double& dred);
// A pure composition's tz, rhoz; else sum x_i tz_i and 1 / sum (x_i / rhoz_i); sums at or
// below 5e-13 in magnitude give 100 K and 10 mol/L.
void PR_MIXTURE_REDUCING_PARAMETERS(const double* x, double& tred, double& dred);
// Mole-fraction averages of tcrit, pcrit, dcrit (a pure composition's own).
void PR_PSEUDO_CRITICAL_PARAMETERS(const double* x, double& tred, double& pred, double& dred);

// tau^itau delta^idel d^(itau+idel) alphar / dtau^itau ddelta^idel of slot icomp, or of
// composition x, exact for every order 0..8 of each (NaN for other orders or a slot outside
// 1..nc). 0 for delta <= 1e-10 or tau <= 0. heos "PR3" turns the volume translation off.
double PR_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta);
double PR_RESIDUAL_HELMHOLTZ_MIXTURE(int itau, int idel, double tau, double delta,
                                     const double* x);

// Liquid-like (smallest non-negative compressibility root, else the largest) and vapour-like
// (largest) densities at t (K), p (kPa), x; one real root gives both. A root that the
// translation makes non-positive takes the other's value; with none, or t or p not above 0,
// both are 1e10 (no density).
void PR_DENSITY_ESTIMATE(double t, double p, const double* x, double& dliq, double& dvap);

// mode -1: mode becomes 1 when heos and the codes of slots 1..nc all begin "PR", else 0;
// nothing else changes. 1 or 2: every slot 1..20 and the whole fluid to "PR ", 3: to "PR3",
// the former codes kept; any other mode: the kept codes back (nothing when none are kept). A
// switch that changes a code forgets the saved results of the thread (saturation included);
// both set the reference state "DEF" again.
void PR_MODEL_SWITCH(int& mode);

// At t (K), d (mol/L) and mole numbers x: first = n d(alphar)/dn_i, second = d(n alphar)/dn_i
// at T, V; mode != 0 also d(ln phi_i)/dp, d(ln phi_i)/dT, d(ln f_i)/dT at V, d(ln f_i)/dV and
// n d(ln phi_i)/dn_j into composition_derivative_work, with ln(x_i phi_i), n dp/dn_i and
// n d2(n alphar)/dn_i dn_j that the mixture solvers read (no other field). The translation
// varies with the mole numbers as it does in the Helmholtz energy. ierr 193 for t or d not
// above 0 or finite, or fractions not finite, negative or all 0.
void PR_COMPOSITION_DERIVATIVES(int mode, double t, double d, const double* x, double* first,
                                double* second, int& ierr, ErrorText& herr);
// With ac_i (kPa L^2/mol^2) and kappa_i: dA_i/dT = 2 sum_j n_j da_ij/dT of component i (1..nc,
// else 0), A_T = sum n_i n_j da_ij/dT and A_TT; the last two leave nc + 1 in i.
double PR_COMPONENT_ATTRACTION_DT(const double* n, int i, double t, const double* ac,
                                  const double* kappa);
double PR_ATTRACTION_DT(const double* n, int& i, double t, const double* ac, const double* kappa);
double PR_ATTRACTION_DT2(const double* n, int& i, double t, const double* ac,
                         const double* kappa);

}  // namespace vapron
