// Public routines of the property engine, grouped by family. Every routine that can fail ends
// with the error pair (ierr, herr); none throws.
//
// Threads. Each thread has its own engine state: the fluid that SETUP reads (its models,
// reference state and mixing parameters), the requests of SETMOD, the fluid folder, the print
// switch, the file units, the console sink and every cache belong to the thread that set them.
// Any routine may be called from several threads at once, without a lock: each call works on
// its own thread's state, and its results do not depend on what the other threads do. Each
// thread sets up its own fluid: a new thread starts as the library does when it is loaded,
// with no fluid, and a fluid set up on one thread is unknown to the others. PASSCMN reads and
// writes the calling thread's variables. The cycle program follows the same rule (see
// cycle/api.h): a VAPRONTX_V1 run works on its thread's records, the property engine's among
// them, so runs on two threads with their own fluids and base folders do not meet. The one
// shared item is the stop request of DETECTSUB, which concerns the runs of every thread.
// Memory: the engine state of a thread takes about 2.2 MB of thread-local storage. When the
// library is linked into a program, glibc sets this block aside for every thread the program
// creates, whether or not the thread calls the library, and takes it from the thread's stack:
// such threads need stacks of at least 3 MB (pthread_create refuses 2 MB with EINVAL), and the
// default stack of 8 MB keeps about 5.8 MB. A library opened with dlopen allocates the block
// when a thread first calls it.
#pragma once

#include <span>
#include <string_view>

#include "platform/fixed_text.h"

namespace vapron {

// ---- error pair -----------------------------------------------------------------------------
// A routine with an error pair refuses an input that is not a finite number (NaN, +-inf, in a
// temperature, pressure, density, energy, entropy, quality or mole fraction of components
// 1..nc) with its family's input error, "[ROUTINE error N] <name> must be a finite number;
// <symbol> = <value>": the range check's code of the quantity (1 T, 2 D, 4 P, 8 x) where the
// family reports range errors, else the number stated with the family. A result that is no
// state (a value that is not finite, a density at or below zero where the state has matter,
// T at or below zero) is never a success or a warning: it becomes the family's error stated
// below, "[ROUTINE error N] no physical state found; <symbol> = <value>". Zero densities stay
// where a state has no such phase (the vapour of the melting line, the liquid of the
// sublimation line, the phases of a single-phase flash).

// Tidies a built message (runs of blanks before units and parentheses, "=0", stray ";") and
// prints it to the console when the print switch asks for it.
void ERROR_MESSAGE_TIDY(int ierr, ErrorText& herr);
// 0: print nothing; > 0: print errors; < 0: print errors and warnings.
void SET_ERROR_PRINT_SWITCH(int value);

// ---- file location --------------------------------------------------------------------------

// Opens a fluid (kind 1) or mixture (kind 2) file by the folder search, on the first free unit
// from `unit`. ierr = 101 when no candidate opens; herr is always blank.
void OPEN_FLUID_FILE(int& unit, PathText& name, int kind, int& ierr, ErrorText& herr);
// The same search, for the mixing-parameter file.
void OPEN_MIXING_RULES_FILE(int& unit, PathText& name, int kind, int& ierr, ErrorText& herr);
// The folder that every search tries first; text up to a NUL. Returns false (and keeps the
// folder in effect) for a folder longer than 255 characters.
bool SET_FLUID_FOLDER(std::string_view path);
// Gives a reference-fluid name the folder of the component file that names it. Returns false,
// leaving the name as it was, when the joined path would not fit in 255 characters.
bool PREFIX_COMPONENT_FOLDER(const PathText& component_path, PathText& reference_name);

// ---- linear algebra -------------------------------------------------------------------------
// Matrices are column-major with leading dimension ndim: element (i, j), 1-based, at
// (i - 1) + (j - 1) * ndim.

// Crout LU decomposition with scaled partial pivoting and solve; b receives the solution and a
// the factors. ierr on entry -191 re-solves with the kept factors, -190 with the kept order but
// rows 1..3 in natural order. ierr = 1 for a singular matrix (zero row or zero first pivot; a
// later zero pivot becomes 1e20) and for n outside 1..ndim, spans shorter than ndim * n and n,
// or a kept order that does not fit n.
void LUdecomp(int n, int ndim, std::span<double> a, std::span<double> b, int& ierr,
              ErrorText& herr);
// Pivot step for column k (1-based): swaps into position k the row of positions k..n with the
// largest |a(o(i), k)| / s(o(i)), the first on ties. o holds row numbers counted from 1; an
// inconsistent input leaves o unchanged.
void SCALED_PIVOT(int n, int ndim, int k, std::span<int> o, std::span<const double> a,
                  std::span<const double> s);
// Eigenvalue of the symmetric matrix a (leading dimension 20, 1 <= n <= 20) nearest the guess
// lambda (the lower of two equally near), with its normalised eigenvector (first element
// non-negative); a is not changed. ierr = 1 for invalid inputs or when the Jacobi sweeps do
// not converge.
void MINEIGEN(int n, std::span<const double> a, std::span<double> v, double& lambda, int& ierr,
              ErrorText& herr);
// Value at xval of the polynomial through the n points (1 <= n <= 50, n <= ndim for n >= 3),
// and its coefficients c[m] of xval^m (written only for 3 <= n <= 50).
void FITL(int n, int ndim, std::span<const double> x, std::span<const double> y, double xval,
          double& yval, std::span<double> c, int& ierr, ErrorText& herr);

// ---- interpolation, splines and scalar solvers ----------------------------------------------

inline constexpr int kMaxSplineIntervals = 1088;

// Second derivatives of the natural cubic spline through m + 1 points. Returns false and
// writes nothing when m is outside 1..kMaxSplineIntervals or the arrays hold fewer than m + 1.
bool CUBIC_SPLINE_SETUP(int m, std::span<const double> x, std::span<const double> y,
                        std::span<double> y2);
// Tridiagonal system (no pivoting; a zero pivot contributes zero): d diagonal, u[i] in row i
// column i+1, l[i] in row i+1 column i (u and l need n - 1 entries). Returns false and writes
// nothing when n is outside 1..kMaxSplineIntervals or an array is too short.
bool TRIDIAGONAL_SOLVE(int n, std::span<const double> d, std::span<const double> u,
                       std::span<const double> l, std::span<const double> r,
                       std::span<double> x);
// Value of the spline at xval from the cubic of the interval that holds it (n >= 3 points).
// ierr = 192 outside x[0]..x[n-1], 1 for invalid inputs; yval = 0 then.
void CSPLNVAL(int n, std::span<const double> x, std::span<const double> y,
              std::span<const double> y2, double xval, double& yval, int& ierr, ErrorText& herr);
// Value at xval of the Newton polynomial through n points; n outside 1..20 gives 0 without an
// error, arrays shorter than n give ierr = 1.
void NEWTON_INTERPOLATE(int n, std::span<const double> x, std::span<const double> y, double xval,
                        double& yval, int& ierr, ErrorText& herr);
// Real roots of x^3 + a[2] x^2 + a[1] x + a[0]. One real root fills all three places;
// otherwise r[1] is the largest root, r[0] the smallest unless it is negative (then the
// largest), r[2] the third root of the trigonometric form or the double root.
void CUBIC_ROOTS(std::span<const double, 3> a, std::span<double, 3> r);
double SIGNED_CUBE_ROOT(double v);
// Vertex of the parabola through three points (n = 3) or the zero of the line through the
// first two (n = 2, or as fallback); limited to +-100000. ierr = 2 for negative curvature,
// 1 for invalid inputs.
void MINP(int n, std::span<const double> x, std::span<const double> y, double& xmin, int& ierr,
          ErrorText& herr);
// text with its first n characters upper-cased (n is limited to 0..255).
PathText UPPER_CASE(const PathText& text, int n);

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

// ---- fluid setup ----------------------------------------------------------------------------
// Names are blank-padded; compositions are 20 mole fractions, component i at index i - 1.

// Makes components 1..nc (1..20) the fluid of the engine from their fluid files (".fld" is
// added to a name without extension; a name beginning "BDATA" asks for built-in data, which
// hold no fluid), with the mixing-parameter file hfmix and the reference state hrf (a code
// beginning "OT" becomes "DEF"). nc = -1 returns the version: ierr = 91112, herr "9.1.1.12".
// A call for the setup in effect (same count, names, codes, mixture file and reference state,
// no SETMOD since) reads no file. Errors 101-106 of the fluid files, 113 and 114 of the
// component count; warnings -103, -105.
void SETUP(int nc, std::span<const PathText, 20> hfiles, const PathText& hfmix, ModelCode& hrf,
           int& ierr, ErrorText& herr);
// SETUP with the nc names in one text, separated by "|". ierr = 1 when a name is missing, 2
// when one is longer than 255 characters; both returned as built.
void SETUP0(int nc, std::string_view hfiles_line, const PathText& hfmix, ModelCode& hrf,
            int& ierr, ErrorText& herr);

// Requests the models of the next SETUP for one property kind htype ("EOS", "ETA"/"VIS", "TCX",
// "STN", in either case): the mixture code hmix and component codes hcomp (1..nc). htype "KDV"
// resets every code to the fluid files' defaults and overwrites hcomp with "KDV"; the first
// call after a SETUP does that reset before its request. ierr = 113 for nc outside 1..20.
void SETMOD(int nc, const ModelCode& htype, const ModelCode& hmix,
            std::span<ModelCode, 20> hcomp, int& ierr, ErrorText& herr);
// SETMOD for the equation of state: "FEK" for components 1..nc when iflag = 1, else the
// defaults; the flag is kept for the mixing-parameter reader.
void SELECT_FEK_MODELS(int nc, int iflag, int& ierr, ErrorText& herr);

// The stored description ("code + text") of one kind of model of a slot: htype "EOS", "CP0",
// "ETA", "VSK", "TCX", "TKK", "STN", "DE ", "MLT", "SBL", "PS ", "PL ", "DL ", "DV " (and their
// lower-case forms). An unknown htype leaves hdesc; hmodel is always its first three
// characters.
void GET_MODEL_DESCRIPTION(int icomp, const ModelCode& htype, ModelCode& hmodel,
                           FixedText<255>& hdesc);

// The reference state of every component (mode ixflag 1), or of the mixture x0 (mode 2, nc > 1:
// one common shift of the component offsets). "OTH" and "OT0" take h0, s0 at (t0, p0); a
// negative p0 asks for the saturated liquid at t0, below -1.99 the vapour. Errors: 119 when a
// component's state is not found (its offsets then at its critical density; a repeated call
// computes again), 27 for a mixture state outside the equation, or the error of the mixture's
// state search (its offsets are then not shifted), and 119 with nothing changed for an "OT"
// code's h0, s0, t0 or p0, or a mode-2 x0, that is not finite. Warnings 22-26 (positive), -28,
// -29.
void SETREF(ModelCode& hrf, int ixflag, const double* x0, double h0, double s0, double t0,
            double p0, int& ierr, ErrorText& herr);

// ---- saved-state reset ----------------------------------------------------------------------

// Invalidates every remembered last-call value of the calling thread (every SavedState: those
// of the property routines and of the cycle's; SETUP does the same) and clears the preset pure
// component.
void RESET_SAVED_STATE_ALL();
// The same, then icomp (0..20, else 0) becomes the preset pure component.
void RESET_SAVED_STATE(int icomp);
// Sets nc alone. False, and nothing changed, for n outside 1..20.
bool SET_COMPONENT_COUNT(int n);

// ---- component constants and composition conversions ----------------------------------------

// Constants of slot icomp (zeros for |icomp| > nc): molar mass, triple point, normal boiling
// point, critical point, critical compressibility, acentric factor, dipole moment; rgas is
// the gas constant in effect, not the slot's own.
void COMPONENT_CONSTANTS(int icomp, double& wmm, double& ttrp, double& tnbp, double& tc,
                         double& pc, double& dc, double& zc, double& acf, double& dip,
                         double& rgas);
// Short name, long name and CAS number ("not defined" for |icomp| > nc). A reference fluid
// (icomp < 0) has blank short name and CAS number and its file name without folders.
void COMPONENT_NAMES(int icomp, FixedText<12>& hnam, FixedText<80>& hn80, FixedText<12>& hcasn);
// Molar mass (g/mol) of x, not normalised.
double MIXTURE_MOLAR_MASS(const double* x);
// Conversions of components 1..nc; wmix is the molar mass of the composition (g/mol).
void MOLE_TO_MASS_FRACTIONS(const double* x, double* w, double& wmix);
void MASS_TO_MOLE_FRACTIONS(const double* w, double* x, double& wmix);
// Molar to mass quality with the phase compositions and molar masses; a quality outside
// -1e-8..1.00000001 passes unconverted with warning -19 (the compositions still convert); a
// quality or composition that is not finite is error 19, with nothing converted.
void QMASS(double qmol, const double* xl, const double* xv, double& qkg, double* xlkg,
           double* xvkg, double& wliq, double& wvap, int& ierr, ErrorText& herr);
void QMOLE(double qkg, const double* xlkg, const double* xvkg, double& qmol, double* xl,
           double* xv, double& wliq, double& wvap, int& ierr, ErrorText& herr);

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

// ---- named-variable access -----------------------------------------------------------------

// Reads (iset other than 1) or writes (iset = 1) one named variable of the engine for slot
// icomp (or the pair icomp, jcomp): texts through hstr, integers through ilng, reals through
// dbl, arrays through arr. The name is compared exactly, case included, up to a NUL after its
// first character. A read first blanks hstr and zeroes ilng and dbl. Every write (also of an
// unknown name) empties the slot's ideal-gas caches and calls RESET_SAVED_STATE_ALL; a write of
// a Helmholtz term count or exponent rebuilds the slot's exponent tables. ierr = 2 when
// |icomp| or |jcomp| > 20, an index or count lies outside its table, or arr is shorter than
// the variable; nothing is read or written then. ierr = 1 for an unknown name. Messages are
// returned as built.
void PASSCMN(std::string_view hvr, int iset, int icomp, int jcomp, PathText& hstr, int& ilng,
             double& dbl, std::span<double> arr, int& ierr, ErrorText& herr);

// ---- formula parser, state finder and composition normaliser ---------------------------------

// Numbers of atoms of C, H, O, N, S, He, Ar, Cl and F in the chemical formula hfm, or in the
// formula line of slot icomp when hfm is blank ("{...}" selects the part in braces, "!" starts
// a comment). ierr = 2 for an element outside the nine, 1 for an element named twice.
void SPECIES(int icomp, std::string_view hfm, double& c, double& h, double& o, double& n,
             double& s, double& he, double& ar, double& cl, double& f, int& ierr,
             ErrorText& herr);
// The density d at which the property hprop ("P " pressure, "A " residual Helmholtz energy of
// component 1, "A8" density deviation between the mixture model in effect and AGA8), or its
// nderiv-th density derivative, equals b. hcodes names what a and b are ("T", "P", "D"; any
// other letter: not stored); t starts at 300 K. On convergence p is the pressure at d (not
// for "A "); value is the property at the last density. ierr = 1 when 50 steps do not
// converge; an error of CRITICAL_PARAMETERS stays in the pair while the search runs on.
void ROOTFIND(double a, double b, const double* x, double spare, const FixedText<2>& hcodes,
              const FixedText<2>& hprop, int nderiv, double& t, double& p, double& d,
              double& value, int& ierr, ErrorText& herr);
// Divides x(1..nc) by its sum, unless the sum is 0.
void NORMALIZE_COMPOSITION(double* x);

// ---- range checks and model limits -----------------------------------------------------------
// Keys "EOS", "TRP", "STN", "TCX", "ETA" (upper or lower case; any other key is "EOS"). ierr is
// the sum of the violation codes (1 temperature, 2 density, 4 pressure, 8 composition, 16
// melting or solid), positive when one of them is an error, negative when all are warnings. A
// value that is not a number (a mole fraction of 1..nc included) is an error of its code.

// Limits of composition x for the key, and the tests of (t, d, p, x). t = -1 skips the
// temperature tests; d = 0 and p = 0 pass. When no range is violated but the melting-line
// evaluation failed, its error pair is returned.
void CHECK_LIMITS(const ModelCode& htyp, double t, double d, double p, const double* x,
                  double& tmin, double& tmax, double& dmax, double& pmax, int& ierr,
                  ErrorText& herr);
// The limits of CHECK_LIMITS alone.
void MODEL_LIMITS(const ModelCode& htyp, const double* x, double& tmin, double& tmax,
                  double& dmax, double& pmax);
// Limits and tests for slot icomp (|icomp| <= 20); t = 0 skips the lower-temperature test.
void CHECK_LIMITS_COMPONENT(const ModelCode& htyp, int icomp, double t, double d, double p,
                            double& tmin, double& tmax, double& dmax, double& pmax, int& ierr,
                            ErrorText& herr);

// ---- mixture file ----------------------------------------------------------------------------

// Reads the mixture file hmxnme (".mix", mixture folders) and sets its ncc components up with
// SETUP; hfiles receive the names with the folder of hfmix in front, x the composition
// (normalised, warning -103, when it does not sum to one). Warning -102 when the file carries
// binary parameters (ignored). ierr = 101 when the file cannot be opened or read, holds a
// count outside 1..20, or names a component file by an absolute path or with "..".
void SETMIX(const PathText& hmxnme, const PathText& hfmix, ModelCode& hrf, int& ncc,
            std::span<PathText, 20> hfiles, double* x, int& ierr, ErrorText& herr);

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
// The "MLP" form of slot icomp alone: terms 1 and 2 above 22 K, 3 and 4 at and below.
void MELTING_PRESSURE_MLP(int icomp, double t, double& p);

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
// The same scheme with its own iteration state, for the density solve nested in the S-first
// pairs: a first step without upper limit, no saturation fall-backs, a jump toward the vapour
// from a stalled liquid-like root.
void SINGLE_PHASE_FLASH_INNER(double a, double b, const double* z, int kph,
                              const FixedText<2>& code, double dmin, double dmax, double& t,
                              double& p, double& d, int& ierr, ErrorText& herr);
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
// The two-phase temperature of a pseudo-pure fluid (slot 1) at pressure p by a secant over its
// bubble and dew pressures, at most 20 steps, to 1e-5 kPa; t is the start on entry. The quality
// q is kept for letter 'Q', else follows from value by the lever rule ('D' density, 'H', 'S',
// 'E'); t, q, dl and dv are those of the last state evaluated. Reports nothing.
void TEMPERATURE_AT_PRESSURE_QUALITY(double& t, double p, double& q, double value, char letter,
                                     double& dl, double& dv);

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

// ---- characteristic curves and cylinder filling ratio ---------------------------------------
// A density, start or composition that is not finite is a failure (T = 0), as is a step to
// T <= 0.
// d in mol/L, t in K; t on entry is the start value (0: automatic). The curve routines clear
// the error pair and report a failure (iteration limit, zero slope, no state) only by t = 0.

// Z = 1.
void IDEAL_CURVE_TEMPERATURE(double d, const double* x, double& t, int& ierr, ErrorText& herr);
// (dZ/dD)_T = 0; a negative start is also automatic.
void BOYLE_CURVE_TEMPERATURE(double d, const double* x, double& t, int& ierr, ErrorText& herr);
// The Joule-Thomson coefficient vanishes; a negative start is returned as it is.
void JOULE_THOMSON_INVERSION_TEMPERATURE(double d, const double* x, double& t, int& ierr,
                                         ErrorText& herr);
// (dP/dT)_D = P/T; a negative start is also automatic.
void JOULE_INVERSION_TEMPERATURE(double d, const double* x, double& t, int& ierr,
                                 ErrorText& herr);
// kg of fluid per litre of water capacity for a fluid whose file enables user calculations:
// from the saturated liquid at 50 and 60 C when Tc is above 65 C (p receives the vapour
// pressure at 65 C), else from the density at 65 C and the test pressure p. ierr = 1 when the
// file does not enable it (ratio = p = 0); -1 with ratio -999 when the saturation pressure at
// 65 C exceeds p (p receives it); otherwise the pair of the last saturation or flash call.
void CYLINDER_FILLING_RATIO(const double* x, double& p, double& ratio, int& ierr,
                            ErrorText& herr);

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
// Reduced viscosity sums of n hard spheres (pair diameters sigma[i + j*20], 0-based) and of one.
// False (result untouched) for a zero divisor or a sum that is not finite.
bool HS_MIXTURE_SUM(int n, double rho, const double* sigma, const double* m, const double* y,
                    double& result);
bool HS_SINGLE_SUM(double sigma, double rho, double m, double y, double& result);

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
// The ethylene, R23, water and heavy-water forms alone.
double TC0_ETHYLENE(int icomp, double t, double d);
double TC0_R23(int icomp, double t, double d);
double TC0_WATER(int icomp, double t, double d);
double TC0_HEAVY_WATER(int icomp, double t, double d);
// Section reader. Errors: 101 nread <= 0, 102 an unreadable or missing line, 103 a negative
// count or more than 40 terms.
void READ_TC0_BLOCK(int nread, int icomp, const FixedText<12>& hcasno, int& ierr,
                    ErrorText& herr);

// ---- thermal conductivity: helium and hydrogen forms of TC0 ---------------------------------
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
