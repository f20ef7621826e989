// Flash calculations of the property engine: the state from any pair of inputs, single-phase
// and two-phase, and the critical flow factor and mass flux.
//
// Every routine that can fail ends with the error pair (ierr, herr); none throws. Threads and
// memory: see properties/api.h, which gathers the public headers of every family.
#pragma once

#include "platform/fixed_text.h"

namespace vapron {

// ---- temperature-pressure flash ------------------------------------------------------------
// Inputs that are not finite: T error 1, P 4, x 8 (TPFL2 the same). A state that is none (P = 0,
// a pressure too small for a density, a value that is not finite) is error 215; a split of
// TPFL2 that is none, 219.
// T in K, P in kPa, densities in mol/L, e and h in J/mol, s, cv and cp in J/(mol K), w in m/s;
// compositions 20 mole fractions. q is the molar vapour fraction of a two-phase state (cv, cp
// and w then -9999980); a single-phase state carries 998 (vapour), -998 (liquid) or 999
// (supercritical), or, where the saturation states decided it, a quality from its volume or
// enthalpy outside 0..1.

// The state at (t, p, z): overall and phase densities and compositions, q and the properties.
// Errors (q = 999 unless said): the range check's code (> 0; D = 0, properties at zero
// density); 210 no critical point; 211 and 212 bubble or dew point failed; 213 and 214 the
// liquid or vapour density; 215 the density far from saturation (q the state's code; for a
// mixture below 1.1 Tc the state at 1.1 Tc is returned with it); 216, 218, 219 the two-phase
// split (D = Dc); the density solver's code when a phase density of the split fails (D = Dc,
// q the split's). Then the range check's warning, and 2 when D lies above the model's maximum
// density (results kept).
void TPFLSH(double t, double p, const double* z, double& d, double& dl, double& dv, double* x,
            double* y, double& q, double& e, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
// The two-phase split at (t, p, z) from the start values dl, dv, x, y and q, which receive the
// result: the bubble/dew-point solver where it gives one, else successive substitution on the
// fugacities. Errors 216 (liquid density), 218 (liquid fraction), 219 (not converged in 80
// passes, or no fugacities); q is then 1 - the liquid fraction last tried.
void TPFL2(double t, double p, const double* z, double& dl, double& dv, double* x, double* y,
           double& q, int& ierr, ErrorText& herr);

// ---- single-phase flash iteration -----------------------------------------------------------
// Inputs (the pair, the bounds, the start temperature) that are not finite: error 1. A result
// that is no state: 248 (TEMPERATURE_AT_DENSITY: 203).
// code: the two letters of the pair; the first names the fixed property and the branch (T, P,
// D or S), the second the matched one (H, S, E; P after D). TH ... DE, DP, SH, SE, and PD as DP
// with the values exchanged. T in K, P in kPa, D in mol/L, h and e in J/mol, s in J/(mol K).

// The single-phase state (t, p, d) of the pair (a, b). kph is the phase flag of the density
// solver for P-first pairs (1, 2, -1, -2). dmin and dmax bound the density of T-first pairs
// (first and second iterate) and of the density solve of S-first pairs. t is the start
// temperature of P- and S-first pairs (<= 0: the critical one). ierr = 247 when no density is
// found, 248 when the iteration does not converge in 200 steps (t, p, d: the last values
// tried), 1 for a code outside those above; D-first pairs as TEMPERATURE_AT_DENSITY.
void SINGLE_PHASE_FLASH(double a, double b, const double* z, int kph, const FixedText<2>& code,
                        double dmin, double dmax, double& t, double& p, double& d, int& ierr,
                        ErrorText& herr);
// The temperature at density d at which the property of the code's second letter (P, H, E, S)
// equals value, by Newton steps from the critical temperature (twice that for P above 100 Pc);
// an ideal gas for P below 1e-14 kPa. ierr = 200 when the critical point is not known, 203
// after 30 steps (t = 0), 1 for another letter.
void TEMPERATURE_AT_DENSITY(double d, double value, const double* z, const FixedText<2>& code,
                            double& t, double& p, int& ierr, ErrorText& herr);

// ---- two-phase flash cores ------------------------------------------------------------------
// Inputs that are not finite: error 1; a result that is no state (phase densities, T or P not
// above zero): 226.
// code: T or P first, then D, H, S, E or Q. T in K, P in kPa, densities in mol/L, h and e in
// J/mol, s in J/(mol K); compositions 20 mole fractions.

// The two-phase state at temperature or pressure a and the second property b: p or t, the
// phase densities and compositions and the molar quality q. kq 2 reads a given quality as a
// mass quality. ksat 1: tbub, tdew, pbub, pdew, dlbub, dvdew, ybub and xdew are supplied;
// otherwise they are computed, and with ksat 0 a mixture whose b matches the bubble or dew
// point returns that point. Errors (q = 999): 223 and 224 when a bubble or dew point fails,
// 227 and 228 for a caloric value below the saturated liquid or above the saturated vapour,
// 1 for another code; 225 when TPFL2 keeps failing (the outputs hold the first estimates),
// 226 when the iteration does not converge.
void TWO_PHASE_FLASH(double a, double b, const double* z, int kq, int ksat,
                     const FixedText<2>& code, double& tbub, double& tdew, double& pbub,
                     double& pdew, double& dlbub, double& dvdew, double* ybub, double* xdew,
                     double& t, double& p, double& dl, double& dv, double* x, double* y,
                     double& q, int& ierr, ErrorText& herr);

// ---- pressure-based flashes ----------------------------------------------------------------
// Inputs that are not finite: P error 4, the given value 249, z 8; a result that is no state
// (P = 0 among them): 248.
// P in kPa, T in K, densities in mol/L, e and h in J/mol, s, cv and cp in J/(mol K), w in m/s;
// compositions 20 mole fractions. q is the molar vapour fraction of a two-phase state (cv, cp
// and w then -9999980); a single-phase state carries 998 (vapour), -998 (liquid) or 999
// (supercritical), or a quality from the given value outside 0..1 when the saturation states
// decided it.

// The state at pressure p and the value of the code's second letter (PH, PS or PE). Errors
// (each with q = 999 unless said): 240 no critical point; 249 a value outside the bounds of
// the liquid at the lowest temperature (at 100 kPa or at p, whichever is lower) and the dilute
// vapour at 1.5 times the upper temperature limit, the range check's code (>= 2) for the
// pressure, and 243 when no liquid is found at 100 kPa up to the upper limit (all three with
// the critical-point state in the outputs); 241 (q = 998)
// and 242 bubble or dew point failed; 250 a solid or solid-vapour state; the errors of
// SINGLE_PHASE_FLASH and TWO_PHASE_FLASH; last the code of the range check of the state
// found, warnings included (results kept).
void PRESSURE_BASED_FLASH(double p, double value, const double* z, const FixedText<2>& code,
                          double& t, double& d, double& dl, double& dv, double* x, double* y,
                          double& q, double& e, double& h, double& s, double& cv, double& cp,
                          double& w, int& ierr, ErrorText& herr);
void PHFLSH(double p, double h, const double* z, double& t, double& d, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
void PSFLSH(double p, double s, const double* z, double& t, double& d, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& h, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
void PEFLSH(double p, double e, const double* z, double& t, double& d, double& dl, double& dv,
            double* x, double* y, double& q, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
// A state known to be single-phase: SINGLE_PHASE_FLASH with the pair's code; t is the start
// temperature on entry (<= 0: the critical one), kph the phase flag of the density solver.
void PHFL1(double p, double h, const double* z, int kph, double& t, double& d, int& ierr,
           ErrorText& herr);
void PSFL1(double p, double s, const double* z, int kph, double& t, double& d, int& ierr,
           ErrorText& herr);
void PEFL1(double p, double e, const double* z, int kph, double& t, double& d, int& ierr,
           ErrorText& herr);
// A state known to be two-phase: TWO_PHASE_FLASH with the pair's code and a molar basis; the
// bubble and dew states are supplied (ksat 1) or computed.
void PHFL2(double p, double h, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);
void PSFL2(double p, double s, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);
void PEFL2(double p, double e, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);

// ---- quality flashes ------------------------------------------------------------------------
// Inputs that are not finite: T 1 or P 4, q 275 (TQFLSH) or 295 (PQFLSH), z 8; a result that
// is no state: 226. Below the triple point of a pure fluid no liquid is saturated: SATT's or
// SATP's error.
// The saturated or two-phase state at temperature t or pressure p and vapour quality q (molar
// for kq 1, mass for kq 2; TQFLSH reads any other kq as mass, PQFLSH as molar; the basis
// matters only for a mixture). q within 1e-8 of 0 or 1 is the saturated liquid or vapour; cv,
// cp and w of a two-phase state are -9999920. Units as the pressure-based flashes.

// Errors: the range check's code (> 0); 270 no critical point; 271 t at or above Tc of a pure
// fluid, or above 1.5 Tc; 275 q outside 0..1; a failing SATT with its status and message; the
// error pair of TWO_PHASE_FLASH or of the phase-density refinement of a mixture.
void TQFLSH(double t, double q, const double* z, int kq, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& e, double& h, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr);
// Errors: 290 no critical point (t = 300); the range check's code at 0.8 Tc (t = 0.8 Tc); 291
// p at or above Pc of a pure fluid, or above 1.5 Pc (t = Tc); 295 q outside 0..1; a failing
// SATP with its status and message; the error pair of TWO_PHASE_FLASH.
void PQFLSH(double p, double q, const double* z, int kq, double& t, double& d, double& dl,
            double& dv, double* x, double* y, double& e, double& h, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr);
// TWO_PHASE_FLASH with the code TQ or PQ for a caller that supplies (ksat 1) or wants the
// bubble and dew states.
void TQFL2(double t, double q, const double* z, int kq, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, int& ierr, ErrorText& herr);
void PQFL2(double p, double q, const double* z, int kq, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, int& ierr, ErrorText& herr);

// ---- density-based flashes ------------------------------------------------------------------
// Inputs that are not finite: D error 2, the given value 215, z 8 (DENSITY_TWO_PHASE_FLASH: 1);
// a result that is no state: 215 (226).
// D in mol/L, T in K, P in kPa, e and h in J/mol, s, cv and cp in J/(mol K), w in m/s;
// compositions 20 mole fractions. The saturation state at the given density decides the
// phase. q is the molar vapour fraction of a two-phase state (cv, cp and w then -9999980,
// P the quality-weighted mean of the phase pressures); a single-phase state has Dl = Dv = 0
// and carries 998, -998 or 999 as the pressure-based flashes give them, and 999 at the
// critical density below the critical pressure and temperature.

// The state at density d and the value of the code's second letter (DH, DS or DE); the output
// of the given property is not written for a two-phase state. Errors (q = 999): 1 for another
// code, 210 no critical point; the range check's code (> 0) for the density; 215 when the
// single-phase or two-phase iteration fails or gives a quality outside 0..1, with the inner
// message; last the range check of the state found, error or warning (results kept).
void DENSITY_BASED_FLASH(double d, double value, const double* z, const FixedText<2>& code,
                         double& t, double& p, double& dl, double& dv, double* x, double* y,
                         double& q, double& e, double& h, double& s, double& cv, double& cp,
                         double& w, int& ierr, ErrorText& herr);
// The two-phase state of density d and the value of the code's second letter (DH, DS, DE, or
// DQ, a mass quality for kq 2): a secant on the temperature over TWO_PHASE_FLASH between
// the lowest model temperature and the saturation temperature of d, to 1e-10 of d (1e-8 after
// nine steps), at most 70 steps for a pure fluid and 30 for a mixture. Errors: those of
// TWO_PHASE_FLASH (227 and 228 with its own tag when no temperature inside the saturation
// bounds is found, t the last tried; otherwise tagged with the pair), 226 when the iteration
// does not converge (t the last estimate).
void DENSITY_TWO_PHASE_FLASH(double d, double value, const double* z, int kq,
                             const FixedText<2>& code, double& t, double& p, double& dl,
                             double& dv, double* x, double* y, double& q, int& ierr,
                             ErrorText& herr);
void DHFLSH(double d, double h, const double* z, double& t, double& p, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
void DSFLSH(double d, double s, const double* z, double& t, double& p, double& dl, double& dv,
            double* x, double* y, double& q, double& e, double& h, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
void DEFLSH(double d, double e, const double* z, double& t, double& p, double& dl, double& dv,
            double* x, double* y, double& q, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
// A state known to be single-phase: TEMPERATURE_AT_DENSITY with the pair's code.
void DHFL1(double d, double h, const double* z, double& t, int& ierr, ErrorText& herr);
void DSFL1(double d, double s, const double* z, double& t, int& ierr, ErrorText& herr);
void DEFL1(double d, double e, const double* z, double& t, int& ierr, ErrorText& herr);
// A state known to be two-phase: DENSITY_TWO_PHASE_FLASH on a molar basis; DQFL2 takes the
// quality on the basis kq and does not write it.
void DHFL2(double d, double h, const double* z, double& t, double& p, double& dl, double& dv,
           double* x, double* y, double& q, int& ierr, ErrorText& herr);
void DSFL2(double d, double s, const double* z, double& t, double& p, double& dl, double& dv,
           double* x, double* y, double& q, int& ierr, ErrorText& herr);
void DEFL2(double d, double e, const double* z, double& t, double& p, double& dl, double& dv,
           double* x, double* y, double& q, int& ierr, ErrorText& herr);
void DQFL2(double d, double q, const double* z, int kq, double& t, double& p, double& dl,
           double& dv, double* x, double* y, int& ierr, ErrorText& herr);

// ---- enthalpy-entropy flash -----------------------------------------------------------------
// Inputs that are not finite, and a result that is no state: error 200.
// h and e in J/mol, s, cv and cp in J/(mol K), T in K, P in kPa, densities in mol/L, w in m/s.

// The state of enthalpy h and entropy s: the saturation states of h bound the two-phase
// region; a two-phase state comes from PSFLSH at the pressure whose enthalpy is h (Dl, Dv, x,
// y, q as PSFLSH gives them), a single-phase one from the iteration at given entropy (Dl = Dv
// = D; q 998, -998 or 999, or the start's code at the critical density). Errors: 200 when the
// two-phase pressure iteration fails (the critical-point state, q = 999); those of
// SINGLE_PHASE_FLASH; the range check of the single-phase state.
void HSFLSH(double h, double s, const double* z, double& t, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& e, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
// The same from internal energy e and entropy s; h receives the enthalpy. Its two-phase
// pressure steps take the slope of e from the last two points. The messages are those of
// HSFLSH.
void ENERGY_ENTROPY_FLASH(double e, double s, const double* z, double& t, double& p, double& d,
                          double& dl, double& dv, double* x, double* y, double& q, double& h,
                          double& cv, double& cp, double& w, int& ierr, ErrorText& herr);
// A state known to be single-phase: SINGLE_PHASE_FLASH with code SH (SE while the energy
// switch is set) and the density bounds dmin, dmax; t is the start on entry.
void HSFL1(double h, double s, const double* z, double dmin, double dmax, double& t, double& d,
           int& ierr, ErrorText& herr);

// ---- temperature-based flashes -------------------------------------------------------------
// Inputs that are not finite: T error 1, the given value 239, z 8; a result that is no state:
// 248.
// T in K, P in kPa, densities in mol/L, e and h in J/mol, s, cv and cp in J/(mol K), w in m/s;
// compositions 20 mole fractions. q is the molar vapour fraction of a two-phase state (cv, cp
// and w then -9999980); a single-phase state carries 998 (vapour, also above Tc at or below
// Pc), -998 (liquid) or 999 (above Tc and Pc).

// The state at temperature t and the value of the code's second letter (TH, TS or TE). Where
// two states share the value (enthalpy and energy have a minimum along near- and
// supercritical isotherms) kr 2 gives the denser one, any other kr the other, with warning
// -238. Errors: 230 no critical point (q = 999); the range check's code for t, and 239 for a
// value below the minimum along the isotherm (both with D = Dl = Dv = 1e-4, P = R T 1e-4 and
// q, e, h, s, cv, cp, w = -9999970); 241 and 242 bubble or dew point failed (q = 999); the
// errors of SINGLE_PHASE_FLASH and TWO_PHASE_FLASH (q = 999). Warnings: the range check's,
// -239 for a value above that at 1e-4 mol/L and at the maximum density (a state is returned).
void TEMPERATURE_BASED_FLASH(double t, double value, const double* z, int kr,
                             const FixedText<2>& code, double& p, double& d, double& dl,
                             double& dv, double* x, double* y, double& q, double& e, double& h,
                             double& s, double& cv, double& cp, double& w, int& ierr,
                             ErrorText& herr);
void THFLSH(double t, double h, const double* z, int kr, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& e, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr);
void TSFLSH(double t, double s, const double* z, int kr, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& e, double& h, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr);
void TEFLSH(double t, double e, const double* z, int kr, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& q, double& h, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr);
// A state known to be single-phase: SINGLE_PHASE_FLASH with the pair's code between the
// densities dmin and dmax.
void THFL1(double t, double h, const double* z, double dmin, double dmax, double& d, int& ierr,
           ErrorText& herr);
void TSFL1(double t, double s, const double* z, double dmin, double dmax, double& d, int& ierr,
           ErrorText& herr);
void TEFL1(double t, double e, const double* z, double dmin, double dmax, double& d, int& ierr,
           ErrorText& herr);
// A state known to be two-phase: TWO_PHASE_FLASH with the pair's code and a molar basis; the
// bubble and dew states are supplied (ksat 1) or computed.
void THFL2(double t, double h, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);
void TSFL2(double t, double s, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);
void TEFL2(double t, double e, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);

// ---- temperature-density and pressure-density flashes ---------------------------------------
// Inputs that are not finite: T 1, P 4, D 2, z 8; a result that is no state (D or P not above
// zero, T not above zero, a value that is not finite): 215.
// Units as the temperature-based flashes. A single-phase state below the critical point
// carries the quality from its volume and the saturated densities (outside 0..1), a vapour of
// PDFLSH the one from its enthalpy and the saturated enthalpies; otherwise 998, -998 or 999.

// The state at temperature t and density d. Below 1e-14 mol/L the dilute gas without range
// check. Errors (q = 999): the range check's code; 221 and 222 bubble or dew point failed (Dl =
// Dv = 0); the error pair of TWO_PHASE_FLASH. A range-check warning of the state is returned.
void TDFLSH(double t, double d, const double* z, double& p, double& dl, double& dv, double* x,
            double* y, double& q, double& e, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
// The state at pressure p and density d; t = p / (R d) below 1e-14 kPa (0 for d below 1e-14).
// A pure fluid at or below its triple-point pressure has no saturation state: a density above
// the critical one is a liquid, any other a vapour. Errors: the range check's code (t = -1,
// or the state found); 210 no critical point (t = 0); 211 and 212 bubble or dew point failed
// (t = -1, a mixture's dew point t = 0); 213, 214 and 215 the liquid, vapour or supercritical
// iteration failed (t = 0, 0, the last value tried); the error pair of TWO_PHASE_FLASH
// (q = 999).
void PDFLSH(double p, double d, const double* z, double& t, double& dl, double& dv, double* x,
            double* y, double& q, double& e, double& h, double& s, double& cv, double& cp,
            double& w, int& ierr, ErrorText& herr);
// A state known to be two-phase: TWO_PHASE_FLASH with the code TD or PD on a molar basis.
void TDFL2(double t, double d, const double* z, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);
void PDFL2(double p, double d, const double* z, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, double& q, int& ierr, ErrorText& herr);
// A state known to be single-phase: the temperature at (p, d) by SINGLE_PHASE_FLASH with the
// code DP.
void PDFL1(double p, double d, const double* z, double& t, int& ierr, ErrorText& herr);

// ---- critical flow factor and mass flux -----------------------------------------------------
// Inputs that are not finite: CSTAR error 1, MASSFLUX 210; a result that is no state: 200 and
// 210.
// T in K, P in kPa, D in mol/L, speeds in m/s, mass flux in kg/(m2 s).

// Isentropic expansion from the stagnation state (t0, p0) with approach velocity v to the
// sonic throat: the critical flow factor cf and the throat's ts, ds, ps and sound speed ws.
// Errors: 1 for p0 <= 0 and 2 for a stagnation enthalpy of 0 (all outputs 0); those of the
// stagnation flash; 200 when the energy balance is not met in 20 steps; 201 when the
// expansion reaches the two-phase region; the errors of the temperature-entropy flash.
void CSTAR(double t0, double p0, double v, const double* z, double& cf, double& ts, double& ds,
           double& ps, double& ws, int& ierr, ErrorText& herr);
// The mass flux g through a throat of diameter ratio beta from the measured temperature tm and
// static pressure ps (recomputed on return) of the pipe, with the probe's recovery factor r:
// also cf, the stagnation t0 and p0, the pipe's Mach number ma and velocity v, and the throat
// t_star, p_star. Errors: 210 when the balances do not close (g, cf, ma, v = 0); 211 for r = 1.
void MASSFLUX(double tm, double& ps, const double* z, double beta, double r, double& g,
              double& cf, double& t0, double& p0, double& ma, double& v, double& t_star,
              double& p_star, int& ierr, ErrorText& herr);

}  // namespace vapron
