// Saturation and phase boundaries of the property engine: ancillary equations, melting and
// sublimation lines, K-value estimates, saturation at given temperature, pressure, density,
// enthalpy, energy or entropy, spinodals, saturation-line heat capacities and the phase
// envelope of a mixture.
//
// Every routine that can fail ends with the error pair (ierr, herr); none throws. Threads and
// memory: see properties/api.h, which gathers the public headers of every family.
#pragma once

#include "platform/fixed_text.h"

namespace vapron {

// ---- ancillary saturation equations ---------------------------------------------------------
// Start values of the saturation routines, not the equation of state. T in K, pressures in
// kPa, densities in mol/L.

// Readers of the fluid-file sections "PS ", "PL ", "DL " and "DV " of slot icomp. ierr = 104
// for term counts outside 0..15, a reducing temperature <= 0 or an unreadable section; the
// slot is then left without the equation (its code becomes KDV).
void READ_PS_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr);
void READ_PL_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr);
void READ_DL_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr);
void READ_DV_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr);
// Vapour pressure, liquid pressure, saturated-liquid and saturated-vapour density of slot
// icomp at t. ierr = 3 above the slot's critical temperature, 2 for t <= 0 or not finite, 1
// when the slot has no such equation (value: the critical pressure or density in these three
// cases), 105 for a code of another kind or form (value 0); 2 also for a value that is not
// finite (t near 0 K).
void PSATK(int icomp, double t, double& p, int& ierr, ErrorText& herr);
void PLSATK(int icomp, double t, double& p, int& ierr, ErrorText& herr);
void DLSATK(int icomp, double t, double& d, int& ierr, ErrorText& herr);
void DVSATK(int icomp, double t, double& d, int& ierr, ErrorText& herr);
// dP/dT (kPa/K) and d2P/dT2 (kPa/K^2) of the vapour-pressure equation; errors as PSATK, with
// the value 0.
void DPSATK(int icomp, double t, double& dpdt, int& ierr, ErrorText& herr);
void D2PSTK(int icomp, double t, double& d2pdt2, int& ierr, ErrorText& herr);
// The mole-fraction sum of the component values (the component's own value for a pure x);
// the first component that fails ends the sum with its error and its value.
void VAPOR_PRESSURE_ANCILLARY_MIXTURE(double t, const double* x, double& p, int& ierr,
                                      ErrorText& herr);
void LIQUID_PRESSURE_ANCILLARY_MIXTURE(double t, const double* x, double& p, int& ierr,
                                       ErrorText& herr);
void LIQUID_DENSITY_ANCILLARY_MIXTURE(double t, const double* x, double& d, int& ierr,
                                      ErrorText& herr);
void VAPOR_DENSITY_ANCILLARY_MIXTURE(double t, const double* x, double& d, int& ierr,
                                     ErrorText& herr);
// The temperature below the critical one at which the PS (TSATP) or PL (TSATPL) value of x
// equals p. For a pure x: ierr = 1 without the equation, 3 above the critical pressure (t is
// then the critical temperature).
void TSATP(double p, const double* x, double& t, int& ierr, ErrorText& herr);
void TSATPL(double p, const double* x, double& t, int& ierr, ErrorText& herr);
// The temperature at which the DL value (d at or above the critical density, and always for a
// mixture) or the DV value equals d. For a pure x: ierr = 1 without the equation, 3 above the
// triple-point liquid density (t is then the triple-point temperature).
void TSATD(double d, const double* x, double& t, int& ierr, ErrorText& herr);
// The common inverse by mode: 0 PS, 1 DL, 2 DV, 4 PL. ierr = 124 after 50 iterations or a
// temperature not above zero, 2 for another mode or a value that is not finite (t = -9999990
// in these); a failing evaluation ends it with its own error. TSATP, TSATPL and TSATD give 2
// for a p or d that is not finite.
void SOLVEA(int mode, double value, const double* x, double& t, int& ierr, ErrorText& herr);

// ---- melting and sublimation lines ----------------------------------------------------------

// Readers of the fluid-file sections MLT and SBL of slot icomp. ierr = 104 for term counts
// that are negative or exceed 8 together, a reducing temperature <= 0 or an unreadable
// section; the slot is then left without the line (its code becomes KDV).
void READ_MELTING_LINE_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr);
void READ_SUBLIMATION_LINE_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr);
// Melting pressure (kPa) of slot icomp at t by its code: "ML1", "ML2", "MLP" or "MLW" (water:
// the high-pressure ices). P = 0 with ierr = 2 below the lower limit (the triple point, or
// 251.165 K for water), for a t that is not finite and where the form overflows; 1 without a
// melting line, 105 for any other code.
void MELTK(int icomp, double t, double& p, int& ierr, ErrorText& herr);
// Sublimation pressure (kPa) of slot icomp at t by its code: "SB1", "SB2" or "SB3". P = 0 with
// ierr = 2 for t <= 0, not finite or above the triple point, 3 where the exponential forms have
// no value or t/Tred is below the normal numbers, 1 without a sublimation line, 105 for any
// other code.
void SUBLK(int icomp, double t, double& p, int& ierr, ErrorText& herr);
// The line of a composition: each component at t scaled by its triple point over the mean
// triple point, combined by the mole fractions in the logarithm. P = 0 without an error when a
// component has no triple-point pressure or (melting) a component pressure vanishes; the
// sublimation line gives ierr = 2 when the mean triple-point temperature is not positive.
void MELTING_PRESSURE_MIXTURE(double t, const double* x, double& p, int& ierr,
                              ErrorText& herr);
void SUBLIMATION_PRESSURE_MIXTURE(double t, const double* x, double& p, int& ierr,
                                  ErrorText& herr);
// The temperature on the melting (MELTP) or sublimation (SUBLP) line at p; water melts on the
// ice Ih curve below 208566 kPa and on the high-pressure ices above. For a pure x: ierr = 1
// without the line, 2 below (melting) or above (sublimation) the triple-point pressure, with t
// the triple-point temperature. ierr = 3 for p <= 0 or not finite and 124 when the iteration
// fails, with t = -9999990. The composition routines give 2 for a t or x that is not finite.
void MELTP(double p, const double* x, double& t, int& ierr, ErrorText& herr);
void SUBLP(double p, const double* x, double& t, int& ierr, ErrorText& herr);
// The common inverse by mode: 1 melting, 2 sublimation; to a relative pressure of 5e-9.
// ierr = 124 after 100 iterations, 2 for another mode or a value that is not finite
// (t = -9999990 in all).
void SOLVEM(int mode, double value, const double* x, double& t, int& ierr, ErrorText& herr);
// The melting pressures (kPa) of water over the high-pressure ices III, V, VI and VII
// (251.165 K and up) and over ice Ih (251.165 < t <= 273.16 K); 0 outside their ranges.
void WATER_ICE_MELTING_PRESSURE(double t, double& p_high, double& p_ih);

// ---- mixture K-value estimates --------------------------------------------------------------
// Raoult's law with the vapour pressures of the 7/3 corresponding-states rule; y is the
// incipient phase: the vapour for kph 1 (x the liquid), the liquid for any other kph.

// Bubble (kph 1) or dew pressure at t. ierr = 1 for t <= 0, 2 when a present component's
// estimate underflows to zero (p = 0, y = x in both).
void RAOULT_SATURATION_PRESSURE(double t, const double* x, int kph, double& p, double* y,
                                int& ierr, ErrorText& herr);
// Bubble (kph 1) or dew temperature at p by a safeguarded secant and inverse-interpolation
// iteration of at most 100 passes; advisory -144 when it does not converge (t and y are still
// usable start values). ierr = 1 for p <= 0 or no start temperature (t = 0), 2 when a present
// component has no vapour-pressure estimate yet (t is the start value); y = x in both.
void RAOULT_SATURATION_TEMPERATURE(double p, const double* x, int kph, double& t, double* y,
                                   int& ierr, ErrorText& herr);

// ---- ideal-solution estimates -----------------------------------------------------------------
// Raoult's law with the Wilson vapour pressures Ps_i = Pc_i exp(5.373 (1 + omega_i)(1 - Tc_i/T));
// start values of the mixture bubble/dew solver. z, xl and xv hold 20 mole fractions; tc, pc
// and omega the components' critical temperature (K), pressure (kPa) and acentric factor.
// Inputs that are not finite: ierr 2.

// The ideal-solution function `mode` at t (nothing is written for t <= 0 or another mode),
// with K_i = Ps_i / p and d_i = K_i beta + 1 - beta: into result 1 the bubble pressure
// sum z_i Ps_i, 2 the dew pressure 1 / sum (z_i / Ps_i), 3 the bubble-temperature residual
// 1 - p / sum z_i Ps_i, 4 the vapour-fraction residual 1 - sum z_i / d_i (terms with d_i > 0);
// into composition 5 the vapour z_i K_i of a bubble point, 6 the liquid z_i / d_i of a split,
// both raised to at least 1e-6 where z_i > 0, limited to 0.999999 and normalised.
void WILSON_RAOULT_FUNCTIONS(int mode, double t, double p, double beta, const double* z,
                             const double* tc, const double* pc, const double* omega,
                             double& result, double* composition, int& ierr, ErrorText& herr);
// The ideal bubble (kph 1) or dew (2) pressure at t, or the bubble (3) or dew (4) temperature
// at p, with the incipient composition in xv (bubble) or xl (dew); the other one is z. Another
// kph copies z into both. ierr 1 (no text) for p <= 0 where a temperature is estimated, and
// when the temperature iteration does not settle in 100 passes (t the last iterate).
void WILSON_SATURATION_ESTIMATE(int kph, double& t, double& p, const double* z, double* xl,
                                double* xv, int& ierr, ErrorText& herr);
// The ideal liquid and vapour of z split at (t, p); outside the ideal two-phase region both are
// z. ierr 1 (no text) when the vapour-fraction iteration does not settle in 100 passes (xl then
// the ideal dew liquid at p, xv = z); 2 for a t or p that is not a finite number above zero.
void IDEAL_SOLUTION_FLASH_ESTIMATE(double t, double p, const double* z, double* xl, double* xv,
                                   int& ierr, ErrorText& herr);

// ---- mixture bubble and dew points ------------------------------------------------------------

// The saturation state of composition x by Newton steps on equal component fugacities: kph 1
// the bubble and 2 the dew point at given t (p found), 3 and 4 the same at given p (t found),
// 0 the two-phase split at given t and p; a negative kph works as its absolute value (only the
// first density of an envelope start differs). guess_flag non-zero: p or t, dl, dv, xl and xv
// are the start (the bulk composition is then taken from xl for kph 1, 3 and xv for 2, 4). A
// phase envelope stored for x itself gives the start in any case. Results: p or t, the
// incipient composition (xv for kph 1, 3; xl for 2, 4; both for 0), dl, dv, the vapour fraction
// q (0, 1, or the split's) and the overall density d. A pure fluid, the Peng-Robinson model
// and a point the steps do not find go to SATT, SATP or TPFLSH, whose result is returned.
// Errors: 125 (145) t (p) above the envelope's highest temperature (pressure) by more than 1 K
// (10 kPa), nothing written; 1 no distinct phases or no physical state; 2 not converged in 30
// passes; 3 the step vanished; 4 no bubble point at t below the envelope's bubble branch; 5
// |kph| above 4; 6 (7) a given t (p) that is not a finite number above zero; 8 a composition
// that is not finite, has a negative fraction or none above zero; the errors of the density
// solver and of the routines handed over to.
void SATTP(double& t, double& p, const double* x, int kph, int guess_flag, double& d, double& dl,
           double& dv, double* xl, double* xv, double& q, int& ierr, ErrorText& herr);

// ---- saturation at given temperature, pressure and density ----------------------------------
// kph 1: liquid side or bubble point, 2: vapour side or dew point, 3: melting line, 4:
// sublimation line. x, xl and xv hold 20 mole fractions; for a pure fluid xl and xv are its
// unit composition. T in K, P in kPa, densities in mol/L.

// The saturation state at t: pressure p and densities dl, dv (and for a mixture the phase
// compositions). A negative t asks for |t| with p, dl, dv, xl and xv as start values. The
// last successful call answers a repeated one with the same t, kph and composition (within
// 1e-9). Errors: 1-31 the range check ("[SATT error  16]": below the triple point; a pure
// fluid's bubble or dew point there too, whose vapour over the solid is the sublimation line
// of kph 4; on the lines of kph 3 and 4 above 1.5 times the upper temperature limit), 1 for a
// t and 8 for an x that is not finite, 120 no critical point, 121 above the critical
// temperature (p = Pc, dl = dv = Dc; at Tc itself that state with ierr 0), 122-124 not
// converged (124 also for a state without matter: dl of kph 1-3 or dv of kph 1, 2 and 4 not
// above zero), 125 above the traced maximum temperature, 128 no mixture solver, 129 kph outside
// 1..4; the errors of the line routines for kph 3 and 4.
void SATT(double t, const double* x, int kph, double& p, double& dl, double& dv, double* xl,
          double* xv, int& ierr, ErrorText& herr);
// The saturation state at p: temperature t and densities. The last successful call answers a
// repeated one (for p > 1e-7). Errors: 2 below the triple-point pressure of a pure fluid for
// kph 1 and 2 (no liquid coexists; kph 4 gives the vapour over the solid; also for p <= 0), 4
// for a p and 8 for an x that is not finite, the range-check code (> 1) at 0.8 Tc, 140 no
// critical point, 141 above the critical pressure, 142-144 not converged (144 also for a state
// without matter), 145 above the traced maximum pressure, 148 no mixture solver, 149 kph
// outside 1..4; the errors of the line routines for kph 3 and 4.
void SATP(double p, const double* x, int kph, double& t, double& dl, double& dv, double* xl,
          double* xv, int& ierr, ErrorText& herr);
// The saturation state whose liquid (kr 1, 3) or vapour (kr 2, 4) density is d: kr 1
// saturated liquid, 2 saturated vapour, 3 melting line, 4 sublimation line. kph 1 asks for the
// normal liquid root, -1 for the liquid root of water between its triple point and its density
// maximum, 3 for water's melting-line root; 0 and 2 leave the choice to d. Errors: the range
// check's code for d <= 0 or above the maximum density (2 for a d that is not finite), 2
// beyond a triple-point density without the line, 160 no critical point, 161 not found (the
// critical point is returned) or a state without matter.
void SATD(double d, const double* x, int kph, int& kr, double& t, double& p, double& dl,
          double& dv, double* xl, double* xv, int& ierr, ErrorText& herr);
// Saturation pressure and densities of component icomp at t by the equal-area rule; dl and dv
// are the start densities on entry. ierr = 1 ("[MAXWELL error] no convergence", p = dl = dv =
// -1) when the rule does not close.
void MAXWELL(int icomp, double t, double& p, double& dl, double& dv, int& ierr,
             ErrorText& herr);
// The density at (t, p, x) between da and db (either order) by bounded Newton steps; ierr = 1
// after 24 evaluations.
void DENSITY_BETWEEN_BOUNDS(double t, double p, double da, double db, const double* x,
                            double& d, int& ierr, ErrorText& herr);
// A liquid density on xl and a vapour density on xv of equal pressure at t; p is their mean.
// ierr = 1 when no such pair is found.
void EQUAL_PRESSURE_DENSITIES(double t, double& p, double& dl, double& dv, const double* xl,
                              const double* xv, int& ierr, ErrorText& herr);

// ---- spinodals and the critical point of the equation of state ------------------------------

// The liquid (above Dc) and vapour (below Dc) density at which dP/dD = 0 at t; d on entry is
// the start value, 0 or less for the tabulated one. ierr = 121 above Tc of a pure fluid (d
// unchanged), 124 when not found (d = Dc), for a density not above zero and for a t, d or x
// that is not finite.
void LIQSPNDL(double t, const double* x, double& d, int& ierr, ErrorText& herr);
void VAPSPNDL(double t, const double* x, double& d, int& ierr, ErrorText& herr);
// Tabulate the liquid or vapour spinodal of component icomp from its triple point to Tc.
// ierr = 1 for icomp outside 1..nc, 2 when fewer than 5 points converge (the table in effect
// is kept).
void SETLSPNDL(int icomp, int& ierr, ErrorText& herr);
void SETVSPNDL(int icomp, int& ierr, ErrorText& herr);
// The critical point of the equation of state for x (dP/dD = d2P/dD2 = 0), from the stored
// critical constants. ierr = 1 when the iteration does not converge (the last iterate is
// returned, p the stored critical pressure).
void EOS_CRITICAL_POINT(const double* x, double& d, double& p, double& t, int& ierr,
                        ErrorText& herr);
// The density near d at which d2P/dD2 = 0 on the isotherm t; d receives the last step.
double INFLECTION_DENSITY(const double* x, double t, double& d);

// ---- saturation-line heat capacities --------------------------------------------------------
// Component icomp as the whole fluid; the errors are those of SATT, or 1 when it gives no
// liquid density. Zeros on failure.

// p and the density d of the liquid (kph other than 2) or vapour (kph 2) at saturation, and
// csat = T ds/dT along that saturation line, J/(mol K).
void SATURATION_HEAT_CAPACITY(int icomp, double t, int kph, double& p, double& d, double& csat,
                              int& ierr, ErrorText& herr);
// The same and the slope dp/dt of the vapour-pressure curve (kPa/K).
void SATURATION_HEAT_CAPACITY_SLOPE(int icomp, double t, int kph, double& p, double& d,
                                    double& csat, double& dpdt, int& ierr, ErrorText& herr);
// cv2, the isochoric heat capacity of the two-phase state of overall density d (the
// saturated-liquid density when d <= 0 on entry), and csat_l along the saturated-liquid line.
void TWO_PHASE_HEAT_CAPACITY(int icomp, double t, double& d, double& cv2, double& csat_l,
                             int& ierr, ErrorText& herr);

// ---- mixture two-phase equilibrium ---------------------------------------------------------
// z, x, y: 20 mole fractions (the overall, liquid and vapour compositions). T in K, P in kPa,
// densities in mol/L.

// The two-phase state of z at the molar vapour fraction vf (1 the dew point, 0 the bubble
// point) and one more given property, by ityp: 0 the pressure p, 1 the temperature t, 5 the
// entropy value (J/(mol K), iform 1 only), 6 the bulk-phase density value (vf 0 or 1 unless
// iform is 2). iform 2 iterates on ln T and the two ln densities, any other value on ln T and
// ln P. t, p, dl, dv, x and y are the start values (dl, dv above zero) and, on success, the
// state; ispline non-zero takes the start from the stored phase envelope when it belongs to z
// (within 1e-6). Every output keeps its entry value when the call fails. Errors: 71 no
// convergence in 20 iterations, 72 a ln K out of -200..100, 73 T out of 2..2000 K or P out of
// (0, 500000] kPa, 74 the trivial solution (every |ln K| <= 1e-6), 75 converged without an
// acceptable last step or state, 76 both phases vapour-like, 77 a density above 100 mol/L, 78
// an ityp that is not set up (or 5 with iform 2) or an entropy that is not finite, 80 vf
// outside 0..1, 81 a feed that is not mole fractions summing to 1 within 1e-8 (or ityp 6 with
// 0 < vf < 1 in iform 1), 82 a start density (or given density) not above zero, 99 iform 2
// with the Peng-Robinson model; and those of the density solver, the linear solve, the
// critical-point estimate and the envelope.
void SATGV(double& t, double& p, const double* z, double vf, double value, int iform, int ityp,
           int ispline, double& dl, double& dv, double* x, double* y, int& ierr,
           ErrorText& herr);
// The phase compositions of z at vapour fraction vf and ln K: K_i = exp(lnk_i) (1e10 above
// 20), x_i = z_i / (vf K_i + 1 - vf), y_i = K_i x_i (both z_i where the divisor vanishes or
// exceeds 1e10), each normalised when its sum exceeds 1e-10.
void PHASE_SPLIT(const double* z, double vf, const double* lnk, double* k, double* x, double* y);
// One phase of composition x at t: mode 1 and 2 solve the density d at the pressure p (d the
// start; hint 1 the liquid side, 2 the vapour side, 0 the root of lower Gibbs energy), mode 3
// takes d and returns its pressure p. lnf: mode 1 ln phi_i, modes 2 and 3 ln(f_i / x_i) with
// f in MPa (1 where the residual term reaches 100). Also dP/dT, dP/dD, dD/dT and cp of the
// phase, the fugacity derivatives in composition_derivative_work (composition_derivatives.h),
// and the hint by the phase identification parameter (1 liquid-like, 2 vapour-like). Errors:
// 1 no fugacities (Z out of 0..100 in magnitude or not above zero), 2 mode outside 1..3, 3 a
// t, p, d or x that is not finite (t, p or d not above zero); the density solver's, and 191
// from a mixing rule without composition derivatives.
void PHASE_STATE_FUGACITY(int mode, int& hint, double t, double& d, double& p, const double* x,
                          double* lnf, double& dpdt, double& dpdd, double& dddt, double& cp,
                          int& ierr, ErrorText& herr);

// The true critical point of the mixture x: T, P and D in, the guess (D starts the first
// density solution); out, the point where the smallest eigenvalue of the stability matrix at
// constant T and P and the cubic term along its eigenvector vanish. Newton steps in T and P of
// at most 2 K and 1000 kPa, restarted up to three times from the critical-point estimate with
// a larger difference step; a pure x returns its stored critical constants. T, P and D change
// only on success. Errors: 1 "No convergence. Provide better p, t guess values" or "dp, dt ->
// infinity. Provide better p, t guess values", 3 an x that is not mole fractions summing to 1
// within 1e-8, 4 no physical state; the phase evaluation's when every attempt ends in it.
void MIXTURE_CRITICAL_POINT(const double* x, double& t, double& p, double& d, int& ierr,
                            ErrorText& herr);
// A saturation state read off the stored phase envelope: kph 1 the bubble side (high bulk
// densities), 2 the dew side; icode names the given one of t (1), p (2), the bulk density d
// (3), the bulk enthalpy h (4) or entropy s (5), and the others are returned with the
// incipient-phase density di and composition xi. The envelope must be that of the composition
// in question. Errors: 2 a kph or icode out of range, 3 no envelope stored, 4 a given value
// that is not finite (t, p, d not above zero); the envelope's root search and evaluations.
void ENVELOPE_SATURATION_STATE(int kph, int icode, int spare, double& t, double& p, double& d,
                               double& h, double& s, double& di, double* xi, int& ierr,
                               ErrorText& herr);

// ---- saturation at given enthalpy, energy and entropy ----------------------------------------
// Roots by phase code k: 1 liquid side, 2 vapour side, 3 melting line, 4 sublimation line (3
// and 4 for a pure fluid only), each with t (K), p (kPa) and the density d (mol/L) of the
// phase whose property is the given one. kph 0 returns every root, 1 to 4 those of that code
// alone. A root slot without a root holds zeros. The low-end values and the dew-line extrema
// are computed once per fluid (until the next setup or saved-state reset).

// Up to two roots at enthalpy h (J/mol): the liquid side, the melting or sublimation line or
// the vapour side above the temperature of the dew-line maximum first, the vapour side below
// it second. Errors: 160 no critical point, 2 below the low-end liquid (and for an h or x that
// is not finite), 4 above the maximum, 8 above the triple-point vapour (sublimation line), 161
// one root failed (its slot holds zeros) or a root is no state, 162 both failed.
void SATH(double h, const double* x, int kph, int& nroot, int& k1, double& t1, double& p1,
          double& d1, int& k2, double& t2, double& p2, double& d2, int& ierr, ErrorText& herr);
// The same at internal energy e (J/mol), with "SATE", "e =" and "energy" in the messages.
void SATE(double e, const double* x, int kph, int& nroot, int& k1, double& t1, double& p1,
          double& d1, int& k2, double& t2, double& p2, double& d2, int& ierr, ErrorText& herr);
// The maximum of the dew-line enthalpy (mode other than 1) or internal energy (mode 1) and its
// temperature, saved for the fluid. The error pair is that of the critical point.
void SATURATED_VAPOUR_ENTHALPY_MAXIMUM(const double* x, int mode, double& value, double& t,
                                       int& ierr, ErrorText& herr);
// Up to three roots at entropy s (J/(mol K)): slot 1 the liquid side, the melting or
// sublimation line or the vapour side above the dew-line maximum; slot 2 the vapour side
// between the minimum and the maximum, or the second melting-line root; slot 3 the vapour side
// below the minimum, or the only vapour root above the maximum. Errors: 160, 2, 4 and 8 as
// SATH, 163 a slot failed or holds no state, 1 no root of the phase asked for; a single
// melting-line root returns the range check of its state.
void SATS(double s, const double* x, int kph, int& nroot, int& k1, double& t1, double& p1,
          double& d1, int& k2, double& t2, double& p2, double& d2, int& k3, double& t3,
          double& p3, double& d3, int& ierr, ErrorText& herr);
// The local maximum and low-end minimum of the dew-line entropy and the extremum of the
// melting-line liquid entropy with their temperatures (-1 when not found), from the saved
// low-end entropies. The error pair is that of the critical point.
void SATURATION_ENTROPY_EXTREMA(const double* x, double& smax, double& tsmax, double& smin,
                                double& tsmin, double& smelt, double& tsmelt, int& ierr,
                                ErrorText& herr);

// ---- phase envelope of a mixture ------------------------------------------------------------
// One envelope is stored at a time, with the composition it was traced for. Its points are
// parameterised by the density Db of the bulk phase (the phase of the given composition: the
// vapour on the dew branch, the denser phase past the critical point). With nc components the
// columns are 1..nc the incipient-phase mole fractions, nc+1 T (K), nc+2 P (kPa), nc+3 the
// incipient density (mol/L), nc+4 and nc+5 the bulk enthalpy (J/mol) and entropy (J/(mol K)).

// Traces the envelope of z from the dew point at 0.001 kPa (or the first higher pressure, by
// factors of ten, whose dew point lies in the model's range) along the dew and bubble branches,
// fits a natural cubic spline to every column against ln Db and finds the highest-temperature,
// highest-pressure and critical points (MAXT, MAXP and CRTHMX return them for z). ierr 0 also
// for a pure fluid (nothing stored) and whatever became of the three points; 1 no start dew
// point below the model's maximum pressure, 2 fewer than 20 points traced, 3 mole fractions not
// finite, negative or not summing to 1 (within 1e-8), 4 no memory for the table, or the error
// of RDXHMX when the mixing rules give no composition derivatives. No envelope is stored after
// an error.
void SATSPLN(const double* z, int& ierr, ErrorText& herr);
// Column icol (1..nc+5) of the stored envelope at bulk density d: mode 0 the value, 1 and 2 its
// first and second derivative with respect to d (differences over 0.001 mol/L); mode -1 and -2
// the lowest and highest bulk density of the table (icol and d not read). ierr 1 no envelope
// stored (or fewer than two points), 2 column or mode out of range, 3 d not positive (value 300
// for these), 192 d outside the table (mode 0: 1 for the columns of T, P, densities and
// fractions, 0 for h, s).
void SPLNVAL(int icol, int mode, double d, double& value, int& ierr, ErrorText& herr);
// The bulk density d (start value on entry) at which SPLNVAL(icol, mode, d) equals target, for
// mode 0 (a value) or 1 (a slope; 0 for an extremum), to 1e-7 in the value. ierr 1 when it does
// not converge (d becomes the table's highest density when the search ran past it, else its
// lowest), 2 column, mode or target out of range, and the error of SPLNVAL when fewer than two
// points are stored (d unchanged).
void SPLNROOT(int icol, int mode, double target, double& d, int& ierr, ErrorText& herr);

}  // namespace vapron
