// The equation of state and the property functions of the property engine: the ideal-gas,
// Helmholtz-explicit and BWR models, composition services, the model dispatch, virial
// coefficients, the density solver, heating values and every property of temperature, density
// and composition.
//
// Every routine that can fail ends with the error pair (ierr, herr); none throws. Threads and
// memory: see properties/api.h, which gathers the public headers of every family.
#pragma once

#include "platform/fixed_text.h"

namespace vapron {

// ---- ideal-gas properties -------------------------------------------------------------------
// Each slot's model is chosen by the first two characters of its cp0_code: "CP" the
// heat-capacity model, "PH" the Helmholtz-form model; any other code contributes 0. A pure
// composition gives the component's value alone. phi0(itau, idel) is tau^itau delta^idel
// d^(itau+idel) alpha0 / d tau^itau d delta^idel; D is used only by the pair (0,0).

// cp0 in J/(mol K); a Helmholtz-form slot gives r (1 - phi0(2,0)) with the current gas constant.
double IDEAL_GAS_CP_MIXTURE(double t, const double* x);
double IDEAL_GAS_CP_COMPONENT(int icomp, double t);
// Sum of x_i times the integral of cp0 dT (J/mol) or of cp0/T dT (J/(mol K)) from each slot's
// reference temperature to t; only heat-capacity slots contribute.
double IDEAL_GAS_CP_INTEGRAL_MIXTURE(double t, const double* x);
double IDEAL_GAS_CP_OVER_T_INTEGRAL_MIXTURE(double t, const double* x);
// The mixture value adds x_i ln x_i at (0,0); fractions outside (1e-10, 1.0000000001] are
// left out.
double IDEAL_HELMHOLTZ_MIXTURE(int itau, int idel, double t, double d, const double* x);
double IDEAL_HELMHOLTZ_COMPONENT(int icomp, int itau, int idel, double t, double d);

// ---- heat-capacity (CPP) ideal-gas model ---------------------------------------------------

// Reads the section body from unit nread into slot icomp and empties every slot's cache.
// nread <= 0 asks for built-in data, which hold no fluid: ierr = 1. A malformed or truncated
// section, or term counts that are negative or exceed 20 together, give ierr = 101 and leave
// the slot without terms.
void SETCPP(int nread, int icomp, const FixedText<12>& hcas, int& ierr, ErrorText& herr);
// cp0 (J/(mol K)) and its integrals from the reference temperature: of cp0 dT (J/mol) and of
// cp0/T dT (J/(mol K)). 0 for t <= 0.
double CPP_CP0(int icomp, double t);
double CPP_CP0_INTEGRAL(int icomp, double t);
double CPP_CP0_OVER_T_INTEGRAL(int icomp, double t);
// phi0(itau, idel) of the slot, zero at the reference temperature and density; pairs outside
// the contract give 0 and warning 99 through the message tidy.
double PH0CPP(int icomp, int itau, int idel, double t, double d);

// ---- Helmholtz-form (PH0) ideal-gas model --------------------------------------------------

// Reads the section body from unit nread into slot icomp and empties every slot's cache.
// nread <= 0 asks for built-in data, which hold no fluid: ierr = 1. A malformed or truncated
// section, or term counts that are negative or exceed 10 together, give ierr = 101 and leave
// the slot without terms.
void SETPH0(int nread, int icomp, const FixedText<12>& hcas, int& ierr, ErrorText& herr);
// phi0(itau, idel) of the slot at tau = tz/T, delta = D/rhoz; a "PHG" slot scales every result
// by 8.31451/8.314472. Pairs outside the contract give 0 and warning 99 through the message
// tidy.
double PH0PH0(int icomp, int itau, int idel, double t, double d);

// ---- Helmholtz-explicit equation of state -------------------------------------------------

// Reads the data block of an FEQ, FEK or FEX section from unit nread (positioned on its first
// line) into slot icomp and builds its exponent tables; empties the evaluation cache of every
// slot. ierr = 1 for nread <= 0, a count beyond 56 terms (20 special), an unreadable value or an
// end of file inside the block.
void SETFEQ(int nread, int icomp, const FixedText<12>& hcas, int& ierr, ErrorText& herr);
// Rebuilds the distinct-exponent tables of slot icomp from its term arrays.
void BUILD_FEQ_EXPONENT_TABLES(int icomp);
// A(itau, idel) = delta^idel tau^itau d^(itau+idel) alphar / (d tau^itau d delta^idel) for
// the pairs (0,0)..(0,3), (1,0)..(1,2), (2,0)..(2,2), (3,0); 0 for delta <= 1e-10, tau <= 0 or
// another pair. Keeps the last state of each slot.
double FEQ_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta);
void FEQ_REDUCING_PARAMETERS(int icomp, double& tred, double& dred);
void FEQ_CRITICAL_PARAMETERS(int icomp, double& tc, double& pc, double& dc);

// ---- 32-term BWR equation of state ----------------------------------------------------------

// Reads the data block of a BWR section from unit nread into slot icomp. ierr = 1 for
// nread <= 0 (no built-in data), an unreadable value or an end of file; 104 when the reducing
// values differ from the critical ones or the counts are not 32 and 1.
void SETBWR(int nread, int icomp, const FixedText<12>& hcas, int& ierr, ErrorText& herr);
// A(itau, idel) of slot icomp for (0,0), (0,1), (0,2), (0,3), (1,0), (1,1), (2,0); 0 otherwise.
double BWR_RESIDUAL_HELMHOLTZ(int icomp, int itau, int idel, double tau, double delta);
// Tc (K), critical pressure (kPa) and critical density (mol/L) of slot icomp.
void BWR_REDUCING_PARAMETERS(int icomp, double& tred, double& pred, double& dred);
// Closed forms at t (K) and rho (mol/L): pressure (kPa) and its derivatives, residual
// Helmholtz energy (J/mol) and its temperature derivatives.
double BWR_PRESSURE_COMPONENT(int icomp, double t, double rho);
double BWR_DP_DRHO_COMPONENT(int icomp, double t, double rho);
double BWR_D2P_DRHO2_COMPONENT(int icomp, double t, double rho);
double BWR_DP_DT_COMPONENT(int icomp, double t, double rho);
double BWR_HELMHOLTZ_COMPONENT(int icomp, double t, double rho);
double BWR_DA_DT_COMPONENT(int icomp, double t, double rho);
double BWR_D2A_DT2_COMPONENT(int icomp, double t, double rho);

// ---- composition services -------------------------------------------------------------------

// The slot that x stands for as a pure fluid: 1 when nc = 1, the preset pure component, or
// the first component with |x_i - 1| < 1e-12; 0 for a mixture.
int PURE_COMPONENT_INDEX(const double* x);
// Stores (and returns) the gas constant of x: that of the pure component, else the
// mole-fraction sum; 8.314472 when that is below 1e-10.
void SET_MIXTURE_GAS_CONSTANT(const double* x);
void MIXTURE_GAS_CONSTANT(const double* x, double& r);
// Critical point of x (K, kPa, mol/L); Tc <= 0 becomes 100 K, Pc and Dc <= 0 become 0.
void CRITICAL_PARAMETERS(const double* x, double& tc, double& pc, double& dc, int& ierr,
                         ErrorText& herr);
// The highest-temperature (MAXT) and highest-pressure (MAXP) point of the traced envelope of x,
// the critical point for a pure fluid; ierr = 1 when no envelope was traced for x.
void MAXT(const double* x, double& t, double& p, double& d, int& ierr, ErrorText& herr);
void MAXP(const double* x, double& t, double& p, double& d, int& ierr, ErrorText& herr);

// ---- model dispatch -------------------------------------------------------------------------
// A(itau, idel) of the residual Helmholtz energy and the reducing values by the model code of
// a slot (eos_code) or of the whole fluid (heos). Residuals are 0 for delta <= 1e-10; a slot
// whose code names no model gives -9.99e99 and reducing values 9.99e99; a mixture whose heos
// names no mixture model gives 0 and leaves the reducing values unwritten.
double RESIDUAL_HELMHOLTZ_COMPONENT(int icomp, int itau, int idel, double tau, double delta);
double RESIDUAL_HELMHOLTZ_MIXTURE(int itau, int idel, double tau, double delta, const double* x);
void REDUCING_PARAMETERS_COMPONENT(int icomp, double& tred, double& dred);
void REDUCING_PARAMETERS_MIXTURE(const double* x, double& tred, double& dred);

// ---- virial coefficients --------------------------------------------------------------------
// Zero-density coefficients of x at t (K) from the model in effect: B in L/mol, C in
// (L/mol)^2, each temperature derivative with a further 1/K. B from the reduced residual
// derivatives at one small probe density; C of a Helmholtz-explicit pure fluid from the
// expansion of its terms, otherwise C and its derivatives extrapolated to zero density from a
// sequence of probes. 0 for t <= 0 (the gas constant is then not stored). With heos "BWR"
// the closed forms of slot 1 give B, dB/dT and C; the other coefficients are 0.

void SECOND_VIRIAL_TX(double t, const double* x, double& b);
void SECOND_VIRIAL_DT_TX(double t, const double* x, double& dbdt);
void SECOND_VIRIAL_DT2_TX(double t, const double* x, double& d2bdt2);
void THIRD_VIRIAL_TX(double t, const double* x, double& c);
void THIRD_VIRIAL_DT_TX(double t, const double* x, double& dcdt);
void THIRD_VIRIAL_DT2_TX(double t, const double* x, double& d2cdt2);
// The zero-density third density derivative of alphar, (L/mol)^3: twice the fourth virial
// coefficient.
void FOURTH_VIRIAL_TX(double t, const double* x, double& d3);
// B12 of a two-component setup; 0 for another count or a mole fraction <= 0.
void CROSS_SECOND_VIRIAL_TX(double t, const double* x, double& b12);
// Coefficients of w^2 / w0^2 = 1 + betaa D + gammaa D^2 + ..., L/mol and (L/mol)^2.
void ACOUSTIC_SECOND_VIRIAL_TX(double t, const double* x, double& betaa);
void ACOUSTIC_THIRD_VIRIAL_TX(double t, const double* x, double& gammaa);
// B, C and twice the fourth virial coefficient of a Helmholtz-explicit pure fluid, expanded
// term by term about zero density; zeros for a mixture, t <= 0 or another model.
void FEQ_VIRIAL_COEFFICIENTS(double t, const double* x, double& b, double& c, double& d3);

// ---- density solver -------------------------------------------------------------------------

// Density d (mol/L) at t (K), p (kPa) and x on the branch kph asks for: 1 liquid, 2 vapour;
// -1 and -2 force the liquid or vapour branch; another value lets the d passed in choose the
// branch below the critical point (at least Dc: liquid). kguess 1 starts from the d passed in
// (when positive), 0 from the solver's own start, any other value from 1 mol/L. Below 1e-8 kPa
// a vapour is the ideal gas p / (r t). ierr = 200 when the critical point of x is not known,
// 201 for illegal input (t <= 0, p < 0, p = 0 for a liquid, t, p or x not finite, a pressure
// too small for a density at t, or no phase choice below the critical point), 202 and 203 when
// the liquid or vapour iteration fails (d is then the last stable density met, or the last
// iterate) or gives no density above zero at a pressure above zero.
void TPRHO(double t, double p, const double* x, int kph, int kguess, double& d, int& ierr,
           ErrorText& herr);

// ---- heating values ---------------------------------------------------------------------------

// Gross and net molar heating values (J/mol) of x at t from the components' gross heating
// values at 298.15 K; d is not read. ierr = 2 when a component has none, or the formula
// parser's error; a composition that stands for one component gives that component's values.
void HEAT(double t, double d, const double* x, double& hg, double& hn, int& ierr,
          ErrorText& herr);
// Molar enthalpy of formation (J/mol) at 298.15 K; t and d are not read. Errors as HEAT.
void HEATFORM(double t, double d, const double* x, double& hf, int& ierr, ErrorText& herr);
// Species j: 0 liquid water, 1 water vapour, 2 oxygen, 3 carbon dioxide, 4 nitrogen, 5 sulfur
// dioxide. h = h(t1) - h(t2) (J/mol) for t2 >= 0, else h(t1) on the species' own reference
// (the vapour relative to the liquid at the triple point, the gases above 0 K). 0 for another
// j, or for liquid water above 647.096 K. Stores the species' gas constant as the current one.
void COMBUSTION_PRODUCT_ENTHALPY(int j, double t1, double t2, double& h);

// ---- pressure and its derivatives -----------------------------------------------------------
// Functions of t (K), d (mol/L) and x (20 mole fractions) without an error pair: 0 for t <= 0.
// Each stores the gas constant of x; with heos "BWR" the closed forms of slot 1 answer for
// every composition. kPa, J/mol (kPa L/mol), J L/mol^2 and kPa/K.

void PRESSURE_TDX(double t, double d, const double* x, double& p);
void DP_DRHO_TDX(double t, double d, const double* x, double& dpdd);
// 2 B r t at d <= 1e-8 mol/L.
void D2P_DRHO2_TDX(double t, double d, const double* x, double& d2pdd2);
void DP_DT_TDX(double t, double d, const double* x, double& dpdt);
// Slot icomp alone (its BWR closed forms when its model is "BWR"), with the gas constant in
// effect; nothing is stored.
void DP_DRHO_COMPONENT(int icomp, double t, double d, double& dpdd);
void DP_DT_COMPONENT(int icomp, double t, double d, double& dpdt);

// ---- energies, entropy and heat capacities --------------------------------------------------
// J/mol and J/(mol K), less the reference offsets of SETREF (those of slot 1 with heos "BWR");
// zeros for t <= 0.

void ENTROPY_TDX(double t, double d, const double* x, double& s);
void INTERNAL_ENERGY_TDX(double t, double d, const double* x, double& e);
void ENTHALPY_TDX(double t, double d, const double* x, double& h);
void HEAT_CAPACITIES_TDX(double t, double d, const double* x, double& cv, double& cp);
// Slot icomp alone, with the gas constant in effect; nothing is stored.
void HEAT_CAPACITIES_COMPONENT(int icomp, double t, double d, double& cv, double& cp);
void HELMHOLTZ_GIBBS_TDX(double t, double d, const double* x, double& a, double& g);
// Residual Helmholtz energy and Gd = ar + r t phi01 + r t ln d, by which two density roots of
// one t, p and x compare as their Gibbs energies do; no offsets. Gd is -9999960 for d <= 0.
void RESIDUAL_HELMHOLTZ_GIBBS_TDX(double t, double d, const double* x, double& ar,
                                  double& gd);
// The ideal gas at t and d: pressure, energies, entropy, heat capacities, speed of sound (0
// unless cv > 0), Helmholtz and Gibbs energy.
void IDEAL_GAS_PROPERTIES_TDX(double t, double d, const double* x, double& p, double& e,
                              double& h, double& s, double& cv, double& cp, double& w,
                              double& a, double& g);

// ---- isotherm extremum search ---------------------------------------------------------------

// Golden-section search between d1 and d2 (nsteps steps) for the density of the maximum
// (lmax) or minimum of the enthalpy ('H'), internal energy ('E') or entropy ('S') along the
// isotherm t; dopt is the middle of the last interval, fopt the best value found. The two
// unnamed arguments are not used; ierr is always 0.
void ISOTHERM_EXTREMUM_SEARCH(double d1, double d2, int nsteps, bool lmax, const double* x,
                              double t, double, double, char kind, double& dopt, double& fopt,
                              int& ierr);

// ---- property sets of temperature, density and composition ----------------------------------

// p, e, h, s, cv, cp, w (m/s; 0 unless cv > 0) and the Joule-Thomson coefficient (K/kPa). The
// gas constant of x is stored also for t <= 0.
void PROPERTIES_TDX(double t, double d, const double* x, double& p, double& e, double& h,
                    double& s, double& cv, double& cp, double& w, double& hjt);
// The set above with Z, hjt, A, G, kappa (1/kPa; -9999990 at zero density without a positive
// pressure), beta (1/K), dP/dD, d2P/dD2, dP/dT, dD/dT, dD/dP, d2P/dT2, d2P/dT dD and dcv/dT
// (the last three 0 with heos "BWR"); last is always -9999990.
void ALL_PROPERTIES_TDX(double t, double d, const double* x, double& p, double& e, double& h,
                        double& s, double& cv, double& cp, double& w, double& z, double& hjt,
                        double& a, double& g, double& kappa, double& beta, double& dpdd,
                        double& d2pdd2, double& dpdt, double& dddt, double& dddp,
                        double& d2pdt2, double& d2pdtdd, double& dcvdt, double& last);

// ---- derived coefficients, supercompressibility and thermodynamic curvature -----------------

// kappa and beta as ALL_PROPERTIES_TDX gives them; the isentropic and isothermal expansion
// coefficients (d/p)(dP/dD)_s and (d/p)(dP/dD)_T (ideal-gas forms for p <= 0), the adiabatic
// compressibility (1/kPa; -9999990 unless d > 0 and w > 0), the adiabatic and isothermal bulk
// moduli (kPa), (dh/dP)_T (J/(mol kPa)), the internal pressure (kPa) and v (dh/dv)_P (J/mol).
void EXPANSION_COEFFICIENTS_TDX(double t, double d, const double* x, double& kappa,
                                double& beta, double& ks, double& kt, double& betas,
                                double& bulk_s, double& bulk_t, double& delta_t, double& pint,
                                double& q);
// sqrt(Zs / Z) of the metered state (t, d, p) against the standard state 60 F and 14.73 psia
// (sqrt(Zs) for p <= 0). ierr = 1 when no vapour density is found at the standard state, 2
// when the metered state gives no real factor (t <= 0 or d < 0 with p > 0, or t, d, p or x not
// finite); fpv = 0 then.
void SUPERCOMPRESSIBILITY_FACTOR(double t, double d, double p, const double* x, double& fpv,
                                 int& ierr, ErrorText& herr);
// The Ruppeiner curvature (L) from the derivatives of alpha0 + alphar by the mixture dispatch;
// 0 below 1e-8 mol/L and for t <= 0; the gas constant is neither read nor stored. ierr = 1
// where it has no value (d2alpha/dtau2 = 0 or dP/dD = 0) and for a t, d or x that is not
// finite; curv = 0 then.
void THERMODYNAMIC_CURVATURE_TDX(double t, double d, const double* x, double& curv, int& ierr,
                                 ErrorText& herr);

// ---- residual properties and state derivatives ----------------------------------------------
// An output that has no finite value (zero density, or a vanishing denominator at a spinodal
// or where dP/dT = 0) is -9999960.

// The real-fluid values less the ideal gas at the same t and d: P - d r t, e, h, s, cv, cp,
// A, G; the BWR closed forms do not answer here.
void RESIDUAL_PROPERTIES_TDX(double t, double d, const double* x, double& pr, double& er,
                             double& hr, double& sr, double& cvr, double& cpr, double& ar,
                             double& gr);
void DRHO_DP_TDX(double t, double d, const double* x, double& dddp);
void DRHO_DT_TDX(double t, double d, const double* x, double& dddt);
// First and second derivatives among p, d and t through the mixture dispatch; for t <= 0 the
// outputs keep the caller's values.
void PVT_DERIVATIVES_TDX(double t, double d, const double* x, double& dpdd, double& dpdt,
                         double& d2pdd2, double& d2pdt2, double& d2pdtdd, double& dddp,
                         double& dddt, double& d2ddp2, double& d2ddt2, double& d2ddpdt,
                         double& dtdp, double& dtdd, double& d2tdp2, double& d2tdd2,
                         double& d2tdpdd);
// (dh/dT)_D, (dh/dT)_P, (dh/dD)_T, (dh/dD)_P, (dh/dP)_T, (dh/dP)_D.
void ENTHALPY_DERIVATIVES_TDX(double t, double d, const double* x, double& dhdt_d,
                              double& dhdt_p, double& dhdd_t, double& dhdd_p, double& dhdp_t,
                              double& dhdp_d);

// ---- composition derivatives, fugacities and excess properties ------------------------------
// Mixtures take the analytic composition derivatives of the multi-fluid model (heos "HMX"), or
// those of the Peng-Robinson model where the build has them; any other mixture model has none
// and gets ierr 191 (a pure composition needs none). Components with x_i = 0 get 0 and take no
// part in any sum. Arrays of 20, entries 1..nc written.

// n d(alphar)/dn_i and d(n alphar)/dn_i = ln phi_i + ln Z at constant T and V; fills fields 8
// to 10 of composition_derivative_work (composition_derivatives.h). flag is not read. ierr 191
// from the reducing functions of a pair without derivatives, or a model without them; 193 for
// T or D not above 0 or not finite, or a fraction of 1..nc negative or not finite (or none
// above 0). A fluid of one component, or with a preset pure one, is that component whatever x
// holds.
void PARTIAL_RESIDUAL_HELMHOLTZ_TDX(int flag, double t, double d, const double* x,
                                    double* dalphar_dn, double* dnalphar_dn, int& ierr,
                                    ErrorText& herr);
// The same outputs and errors; mode 1 only the first-order terms, any other mode every field of
// composition_derivative_work. ierr 1 (blank message) when Z = 1 + delta alphar_delta <= 0.
void LN_FUGACITY_DERIVATIVES_TDX(int mode, double t, double d, const double* x,
                                 double* dalphar_dn, double* dnalphar_dn, int& ierr,
                                 ErrorText& herr);
// Fugacities (kPa): analytic for a mixture, else central differences of n alphar in the
// amounts at constant T and V (a pure composition: its own closed form). All 0 for t <= 0 or
// d < 1e-40. ierr 2 when a fugacity is too large to evaluate; its entry then holds -9999970
// (or 1e100 for a pure fluid). The four routines with an error pair refuse with ierr 1 (all 0)
// a t, d or fraction that is not finite and a fraction below zero.
void FUGACITY_TDX(double t, double d, const double* x, double* f, int& ierr, ErrorText& herr);
// The differences alone, without error pair (the markers above stay in f; the inputs that the
// others refuse give zeros).
void NUMERICAL_FUGACITY_TDX(double t, double d, const double* x, double* f);
// phi_i = f_i / (x_i p); 0 where p <= 0, x_i = 0 or the fugacity has no value (ierr 2).
void FUGACITY_COEFFICIENT_TDX(double t, double d, const double* x, double* phi, int& ierr,
                              ErrorText& herr);
// mu_i (J/mol) on the reference states of SETREF; a pure composition gives its Gibbs energy.
// A mixture without analytic derivatives gets their error and zeros; x_i = 0 gives -infinity.
// ierr 2 when a potential cannot be evaluated (far outside any range); its entry holds 0.
void CHEMICAL_POTENTIAL_TDX(double t, double d, const double* x, double* mu, int& ierr,
                            ErrorText& herr);
// Activities a_i = f_i / f_i(pure at t, p) and coefficients gamma_i = a_i / x_i of a mixture;
// zeros for nc = 1 or a pure composition. A pure-component flash that fails leaves its a_i and
// gamma_i at 0 and returns its error pair, unless the fugacity's came first.
void ACTIVITY_TDX(double t, double d, const double* x, double* a, double* gamma, int& ierr,
                  ErrorText& herr);
// Excess volume (L/mol), energy, enthalpy, entropy, Helmholtz and Gibbs energy at t (K), p
// (kPa): the mixture less its pure components at t and p. kph 0: the mixture's phase from
// TPFLSH; else the density of phase kph (1 liquid, 2 vapour) from TPRHO, started from -d when
// d < 0 on entry. d returns the mixture's density. Zeros for nc = 1 or a pure composition. A
// failed mixture state returns its error with d = vE = 0 and the mixture's own e, h, s, A, G;
// a failed pure-component flash returns its error (the first one) with the excess values. A
// warning of the mixture's state or of a flash comes back with the excess values. ierr 2 (that
// value 0) when an excess value is too large to evaluate (a molar volume that overflows).
void EXCESS_PROPERTIES_TPX(double t, double p, const double* x, int kph, double& d, double& ve,
                           double& ee, double& he, double& se, double& ae, double& ge,
                           int& ierr, ErrorText& herr);

}  // namespace vapron
