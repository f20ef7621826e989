// Transport and other physical properties of the property engine: viscosity and thermal
// conductivity by model or by extended corresponding states, collision integrals, surface
// tension and the dielectric constant, with the readers of their fluid-file sections.
//
// Every routine that can fail ends with the error pair (ierr, herr); none throws. Threads and
// memory: see properties/api.h, which gathers the public headers of every family.
#pragma once

#include "platform/fixed_text.h"

namespace vapron {

// ---- transport properties: entry and term dispatch ------------------------------------------
// Inputs that are not finite: TRNPRP errors 41 (T), 42 (D), 48 (x) with both values not
// computed; TRNECS 1. The term routines and their sums give 47 for a T not above zero, a D
// below zero or not finite, and a result that is no value (a sum not above zero, a dilute term
// below it); a sum with such a term is the not-computed value.
// T in K, D in mol/L, viscosity in uPa s, thermal conductivity in W/(m K). A property without a
// model is -9999910.0, one that was not computed (or came out negative) -9999990.0.

// Viscosity and thermal conductivity of x at (t, d): the pure fluid's own correlations (with
// their range checks) or extended corresponding states, a mixture by extended corresponding
// states. Errors 40 (no model), 50 (refused mixture), 51 (exactly at the critical point) and
// those of the models; warnings -31..-54 for states outside a correlation's range.
void TRNPRP(double t, double d, const double* x, double& eta, double& tcx, int& ierr,
            ErrorText& herr);
// The terms of slot icomp by its model code: dilute-gas viscosity (uPa s), initial-density
// coefficient (L/mol), residual viscosity (uPa s); error 49 for a code without that term.
void ETAK0(int icomp, double t, double& eta0, int& ierr, ErrorText& herr);
void ETAK1(int icomp, double t, double& eta1, int& ierr, ErrorText& herr);
void ETAKR(int icomp, double t, double d, double& etar, int& ierr, ErrorText& herr);
// Dilute-gas and background conductivity and critical enhancement (W/(m K)); error 39 for a
// code without that term. A known code whose model is not built gives -9999910.0.
void TCXK0(int icomp, double t, double& tcx0, int& ierr, ErrorText& herr);
void TCXKB(int icomp, double t, double d, double& tcxb, int& ierr, ErrorText& herr);
void TCXKC(int icomp, double t, double d, double& tcxc, int& ierr, ErrorText& herr);
// eta0 (1 + eta1 D) + etar; eta0 eta1 D + etar; tcx0 + tcxb + tcxc. The error pair is that
// of the last term that failed.
void PURE_FLUID_VISCOSITY(int icomp, double t, double d, double& eta, int& ierr,
                          ErrorText& herr);
void VISCOSITY_DENSITY_PART(int icomp, double t, double d, double& eta, int& ierr,
                            ErrorText& herr);
void CONDUCTIVITY_SUM(int icomp, double t, double d, double& tcx, int& ierr, ErrorText& herr);

// ---- collision integrals --------------------------------------------------------------------

// Reduced collision integral Omega(2,2) of slot icomp at t (K) with epsk = epsilon/k (K) by the
// code: "CI0" the Lennard-Jones correlation, "CI1"/"CI2" the slot's fitted forms; 1 for any
// other code and where a form would divide by zero.
double COLLISION_INTEGRAL(int icomp, double t, double epsk, const ModelCode& code);
double COLLISION_INTEGRAL_CI1(int icomp, double t, double epsk);
double COLLISION_INTEGRAL_CI2(int icomp, double t, double epsk);
// Readers of the CI1 and CI2 sections. Errors 101 (nread <= 0), 102 (unreadable or missing
// line), 103 (term count outside 0..15).
void SETCI1(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);
void SETCI2(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- transport by extended corresponding states ---------------------------------------------
// T in K, D in mol/L, viscosity in uPa s, conductivity in W/(m K). The fluid is mapped onto a
// conformal state (T0 = T/f, D0 = D h) of the reference fluid of its slot (-i for component i
// of a multi-component setup, else 0) and the reference values are scaled back.

// Viscosity and thermal conductivity of x; both -9999990.0 when not computed. Errors: -1 a pure
// state outside the TRN limits, -58 no conformal state, -59 a mixture term that is zero, -48
// the reference viscosity out of its region, and the codes of the reference models.
void TRNECS(double t, double d, const double* x, double& eta, double& tcx, int& ierr,
            ErrorText& herr);
// The state (t0, d0) of slot k with residual Helmholtz energy ar and compressibility factor z,
// by Newton steps from the (t0, d0) passed in. Sets only ierr = -58 (no convergence, or t0
// above twice the ECS upper temperature); leaves the pair alone otherwise.
void ECS_EQUIVALENT_STATE(int k, double ar, double z, double& t0, double& d0, int& ierr,
                          ErrorText& herr);
// Density corrections of component i at reduced temperature x1 and reduced density x2.
double ECS_PSI(int i, double x1, double x2);
double ECS_CHI(int i, double x1, double x2);
// Residual viscosity and background conductivity of component i at its own (t, d), scaled from
// the reference fluid of slot ref.
void ECS_VISCOSITY(int i, double t, double d, int ref, double& eta_r, double& tcx_r, int& ierr,
                   ErrorText& herr);
// Lennard-Jones dilute-gas viscosity of slot i; 0 without Lennard-Jones parameters.
double ECS_DILUTE_VISCOSITY(int i, double t);
// Reduced collision integral: Omega(1,1) for l = s = 1, else Omega(2,2).
double LJ_COLLISION_INTEGRAL(int l, int s, double tstar);
// The TRN section reader: limits and coefficients of slot icomp, the reference fluid's file
// name and its equation-of-state, viscosity and conductivity codes. nread <= 0: error 101.
// Error 999, with the fluid's viscosity and conductivity codes set to "NUL", for a section
// that ends early, cannot be read or holds more than 10 terms of a kind.
void SETTRN(int nread, int icomp, const FixedText<12>& hcas, PathText& href, ModelCode& hrefeos,
            ModelCode& hrefeta, ModelCode& hreftcx, int& ierr, ErrorText& herr);

// ---- extended corresponding states: auxiliary routines --------------------------------------
// fi, hi: the shape factors of components 1..20; f, h those of the whole fluid.

// Mixture conductivity without critical enhancement; flambda = S sqrt(M_ref) / h^2.
void ECS_MIXTURE_CONDUCTIVITY(double t, double d, const double* x, const double* fi, double f,
                              const double* hi, double h, int ref, double& tcx, double& flambda,
                              int& ierr, ErrorText& herr);
// Kinetic-theory dilute-gas viscosity of the mixture x; 0 when it cannot be formed.
double ECS_DILUTE_MIXTURE_VISCOSITY(double t, const double* x);
// ECS_VISCOSITY of component i at (t fi/f, d h/hi) against slot -i.
void ECS_COMPONENT_VISCOSITY(int i, double t, double d, const double* fi, double f,
                             const double* hi, double h, double& eta_r, int& ierr,
                             ErrorText& herr);
// Flags -1 (and the value) for d > dmax and for t < tmin; with nitrogen in slot 0 only t <= 0
// is flagged. tmax is not read; flags and values are left alone otherwise.
void ECS_BOUNDS_CHECK(double t, double d, double tmin, double tmax, double dmax, int& t_flag,
                      int& d_flag, double& t_out, double& d_out);
// The Eucken factor f_int of component i; 0.00132 without terms.
double ECS_FINT(int i, double t);
// Dilute-gas conductivity lambda0 and its translational part ltr of component i, and the
// reduced quantity y (left alone without epsilon/k).
void ECS_DILUTE_CONDUCTIVITY(int i, double t, double& lambda0, double& ltr, double& y,
                             int& ierr, ErrorText& herr);
// Conformal state of slot i by minimising both conformal mismatches (density search with an
// inner temperature search); -58 after 50 density passes.
void CONFD(int i, double ar, double z, double& t0, double& d0, int& ierr, ErrorText& herr);
// The temperature at density d0 where slot i's residual Helmholtz energy is ar.
void CONFD_TEMPERATURE(int i, double ar, double d0, double& t0, int& ierr, ErrorText& herr);

// ---- hard-sphere mixture viscosity deviation ------------------------------------------------
// 100 (eta_mix - eta_1): hard-sphere mixture less one equivalent hard-sphere fluid, sphere
// volumes v_i (ratios to the critical volume of slot ref). ierr = 1 (result 0) for a zero
// divisor or a result that is not finite.
double HS_VISCOSITY_DEVIATION(double t, double d, const double* x, const double* v, int ref,
                              int& ierr, ErrorText& herr);

// ---- surface tension ------------------------------------------------------------------------
// Inputs that are not finite: STN T 124, densities and compositions 123; SURTEN T 1, densities
// 2, compositions 8; SURFT T 1, x 8.
// T in K, densities in mol/L, sigma in N/m. Tc is the critical temperature of x as
// CRITICAL_PARAMETERS gives it. Errors: 121 T above Tc (sigma 0); 99 a component (sigma -999)
// or mixture rule (-9999000) without a model; 122 a component fit below 0, 123 phase densities
// the mixture rule cannot weight, 124 a result that is not finite, 160 the critical-point
// search of STX and STM did not converge (-9999990 for these); those of the critical point and
// of the fugacities.

// Bubble point at t of liquid x (dl receives its density), then STN. Range errors and t below
// tmin give error 1 or the check's code with sigma 0; an error of SATT its own, sigma 0.
void SURFT(double t, double& dl, const double* x, double& sigma, int& ierr, ErrorText& herr);
// Range checks of x and (for dv > 0) y, sigma -9999990 on a failure; with dl or dv not
// positive the bubble point of x at t replaces dl, dv and y. Then STN.
void SURTEN(double t, double& dl, double& dv, const double* x, double* y, double& sigma,
            int& ierr, ErrorText& herr);
// The ST1 fit of a pure fluid; a mixture by the rule of the surface-tension mixture code.
void STN(double t, double dl, double dv, const double* x, const double* y, double& sigma,
         int& ierr, ErrorText& herr);
// The critical point (tc, pc, dc) of the composition z (start in, result out) whose critical
// fugacity fractions are phi; 160 after 20 passes.
void CRITF(const double* phi, double* z, double& tc, double& pc, double& dc, int& ierr,
           ErrorText& herr);
// The ST1 fit of slot icomp at tau = 1 - T/Tc.
void ST1_SURFACE_TENSION(int icomp, double tau, double& sigma, int& ierr, ErrorText& herr);
// Reads the STN section (model ST1) into slot icomp: 101 for nread <= 0, 102 an unreadable
// line, 103 more than 3 terms.
void SETST1(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- dielectric constant --------------------------------------------------------------------
// A T or D that is not finite: error 98 (DIELECTRIC_CONSTANT_COMPONENT).
// T in K, D in mol/L. D below 1e-12 gives 1. A component gives -9999990 for an unknown code
// (error 99) and for a value that cannot be computed (error 98: a vanishing denominator or a
// negative base under a fractional power); 0 for DE1 at a negative reduced pressure and for DE2
// at or below a second-group temperature.

// The dielectric constant of x; a pure fluid by its form, a mixture (codes DEX, DEM; any
// other gives -9999000) by the components at a common reduced density; 0 when a component
// gives no positive value.
void DE(double t, double d, const double* x, double& de);
void DIELECTRIC_CONSTANT_COMPONENT(int icomp, double t, double d, double& de, int& ierr,
                                   ErrorText& herr);
// Reads the "DE " section into slot icomp: 101 for nread <= 0, 102 an unreadable line, 103
// a group count below 0 or more than 15 terms in all.
void SETDE(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- viscosity: hard-coded forms (VS0) -------------------------------------------------------
// T in K, D in mol/L, viscosity in uPa s. The VS0 section names one of the built-in forms by
// its fluid code (ETY, NEO, R23, H2O, "HE ", "H2 ", H2A, "D2 ", "T2 ", HE3, MEO, SF6).

// The whole viscosity of slot icomp by its fluid code. Errors (result 0): 49 an unknown code,
// 48 a form without a finite value at (t, d).
double ETA0HC(int icomp, double t, double d, int& ierr, ErrorText& herr);
// The VS0 section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a
// negative count or more than 40 rows.
void READ_VS0_BLOCK(int nread, int icomp, const FixedText<12>& hcasno, int& ierr,
                    ErrorText& herr);

// ---- viscosity: VS1 model --------------------------------------------------------------------
// Terms of slot icomp: the dilute-gas viscosity (uPa s with the library's coefficients), the
// initial-density coefficient eta1 (1/D, used as eta0 (1 + eta1 D)) and the residual viscosity.
// Error 47 (result 0) for a zero divisor or a value that is not finite.
double VS1_DILUTE(int icomp, double t, int& ierr, ErrorText& herr);
double VS1_INITIAL_DENSITY(int icomp, double t, int& ierr, ErrorText& herr);
double VS1_RESIDUAL(int icomp, double t, double d, int& ierr, ErrorText& herr);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a negative
// count or more than 40 rows.
void SETVS1(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- viscosity: VS4 model (friction theory) -------------------------------------------------
// Dilute gas with its rational correction (uPa s) and the friction-theory residual of slot
// icomp from the pressures of its equation of state, the ideal-gas part with the slot's own gas
// constant (uPa s for coefficients in mPa s/bar; the hydrogen form takes the coefficients' own
// unit). The residual sets the preset pure component to icomp for the call and restores it.
// Error 47 (result 0) for a zero divisor or a value that is not finite; the residual is error 47
// as well for a slot outside 1..20.
double VS4_DILUTE(int icomp, double t, int& ierr, ErrorText& herr);
double VS4_RESIDUAL(int icomp, double t, double d, int& ierr, ErrorText& herr);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line (a counts line
// without a leading integer included), 103 a negative count or more than 40 rows.
void SETVS4(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- viscosity: VS2, VS3 and VS6 models ------------------------------------------------------
// Dilute-gas and residual terms (uPa s with the library's coefficients) of slot icomp.
double VS2_DILUTE(int icomp, double t);
double VS2_RESIDUAL(int icomp, double t, double d);
double VS3_DILUTE(int icomp, double t);
double VS3_RESIDUAL(int icomp, double t, double d);
// Section readers. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a negative
// count or more than 40 rows; VS3 answers an unreadable first count line with 999 and makes
// the fluid's viscosity and conductivity codes "NUL"; VS6 always answers 49 (no model).
void SETVS2(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);
void SETVS3(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);
void SETVS6(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- viscosity: VS5 model (Chung form) -------------------------------------------------------
// Dilute gas (with its power-series correction) and the dense-fluid viscosity less its own
// dilute-gas part, uPa s.
double VS5_DILUTE(int icomp, double t);
double VS5_RESIDUAL(int icomp, double t, double d);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a negative
// count, more than 40 rows or more than 10 parameter sets.
void SETVS5(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- thermal conductivity: TC2 model and its TK2 enhancement --------------------------------
// T in K, D in mol/L, conductivity in W/(m K). Dilute gas from the collision integral of the
// section's code and the ideal-gas cp; a background rational in D and 1/T; the TK2 enhancement
// with its own viscosity form. TK2 is error 39 (result 0) for a slot whose model is not TC2.
double TC2_DILUTE(int icomp, double t);
double TC2_BACKGROUND(int icomp, double t, double d);
double TK2_ENHANCEMENT(int icomp, double t, double d, int& ierr, ErrorText& herr);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line.
void SETTC2(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- thermal conductivity: TC3 model --------------------------------------------------------
// Dilute gas from a collision sum in (b2/T)^(1/3); background of initial-density, excess and
// critical terms (0 at D <= 0; no critical term where dP/dD is not positive).
double TC3_DILUTE(int icomp, double t);
double TC3_BACKGROUND(int icomp, double t, double d);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line.
void SETTC3(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- thermal conductivity: TC5 model (Chung form) and the TC6 code ---------------------------
// Dilute gas from the dilute-gas viscosity and cv0; the background is the dense-fluid value of
// parameter row 1 less the dilute gas of the same slot and temperature (0 at D <= 0). Both use
// R = 8.314472 and leave the current gas constant as they found it.
double TC5_DILUTE(int icomp, double t);
double TC5_BACKGROUND(int icomp, double t, double d);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a parameter
// set count below 0 or above 10.
void SETTC5(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);
// TC6 has no model: error 101 for nread <= 0, else error 39 (and no enhancement).
void SETTC6(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- thermal conductivity: TC0 hard-coded models ---------------------------------------------
// The whole conductivity (W/(m K)) of slot icomp by its fluid code (ETY, R23, D2O, H2O, HE, H2,
// D2, T2, HE3). Errors (result 0): 39 an unknown code, 47 a form without a finite value at
// (t, d).
double TCX0HC(int icomp, double t, double d, int& ierr, ErrorText& herr);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a negative
// count or more than 40 terms.
void READ_TC0_BLOCK(int nread, int icomp, const FixedText<12>& hcasno, int& ierr,
                    ErrorText& herr);

// ---- thermal conductivity: TC1 model ---------------------------------------------------------
// Dilute-gas and background terms (W/(m K) with the section's reducing conductivities) of slot
// icomp at t (K) and d (mol/L). A denominator of magnitude 1e-20 or less is left out.
double TC1_DILUTE(int icomp, double t);
double TC1_BACKGROUND(int icomp, double t, double d);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a negative
// count or more than 40 terms in all.
void SETTC1(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);

// ---- thermal conductivity: critical-enhancement sections, TK1 and TK4 ------------------------
// The TK1 and TK4 enhancements (W/(m K)) of slot icomp at t (K) and d (mol/L); 0 below
// 1e-6 mol/L (TK4), in an unstable state (TK4) and where the coefficients give no finite value.
double TK1_ENHANCEMENT(int icomp, double t, double d);
double TK4_ENHANCEMENT(int icomp, double t, double d);
// Section readers of TK1, TK3, TK4 and TK6. Errors: 39 (TK1, TK3, TK6) or 101 (TK4) for
// nread <= 0, 102 an unreadable or missing line, 103 a negative count or more than 40 terms.
void READ_TK1_BLOCK(int nread, int icomp, const FixedText<12>& hcasno, int& ierr,
                    ErrorText& herr);
void READ_TK3_BLOCK(int nread, int icomp, const FixedText<12>& hcasno, int& ierr,
                    ErrorText& herr);
void SETTK4(int nread, int icomp, const FixedText<12>& hcasno, int& ierr, ErrorText& herr);
void READ_TK6_BLOCK(int nread, int icomp, const FixedText<12>& hcasno, int& ierr,
                    ErrorText& herr);

// ---- thermal conductivity: crossover critical enhancement (TK3, TCXM1C) ---------------------
// W/(m K) at t (K) and d (mol/L); 0 below 1e-6 mol/L, where the susceptibility excess over the
// reference temperature is not positive and where the form has no finite value.
// TK3 of slot icomp with its section's coefficients (above their reference temperature 0);
// water takes its own branch. A failed viscosity is replaced by the ECS value of the component.
double TK3_ENHANCEMENT(int icomp, double t, double d);
// The enhancement of composition x, each component with its TK3 or TK6 coefficients or the
// generic ones. The pair is not cleared: -60 at the exact critical point of a pure fluid (the
// result is then 0), and the errors of the critical point and of the viscosity pass through.
double TCXM1C(const double* x, double t, double d, int& ierr, ErrorText& herr);
// The water branch of TK3 with cutoff wave number qd (1/m), without the reference-temperature
// test.
double WATER_CROSSOVER_ENHANCEMENT(double t, double d, double qd);

// ---- thermal conductivity: fixed enhancements for ammonia and methane (NH3, CH4) ------------
// W/(m K) of slot icomp at t (K) and d (mol/L). -9999990.0 where the form has no value:
// ammonia at its critical temperature 405.4 K between 9.6 and 18 mol/L, methane without a
// positive viscosity. Methane takes a vanishing dP/dD as an unstable state.
double AMMONIA_ENHANCEMENT(int icomp, double t, double d);
double METHANE_ENHANCEMENT(int icomp, double t, double d);

}  // namespace vapron
