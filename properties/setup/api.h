// Fluid setup and the library services of the property engine: the error pair, the file search,
// SETUP with the model selection and reference states, saved-state resets, component constants
// and conversions, named variables, range checks, the mixture file and the characteristic
// curves.
//
// Every routine that can fail ends with the error pair (ierr, herr); none throws. Threads and
// memory: see properties/api.h, which gathers the public headers of every family.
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
// T at or below zero) is never a success or a warning: it becomes the error that its family's
// header states, "[ROUTINE error N] no physical state found; <symbol> = <value>". Zero
// densities stay where a state has no such phase (the vapour of the melting line, the liquid
// of the sublimation line, the phases of a single-phase flash).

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
// text with its first n characters upper-cased (n is limited to 0..255).
PathText UPPER_CASE(const PathText& text, int n);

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

// ---- named-variable access -----------------------------------------------------------------

// Reads (iset other than 1) or writes (iset = 1) one named variable of the engine for slot
// icomp (or the pair icomp, jcomp): texts through hstr, integers through ilng, reals through
// dbl, arrays through arr. The name is compared exactly, case included, up to a NUL after its
// first character. A read first blanks hstr and zeroes ilng and dbl. Every write (also of an
// unknown name) empties the slot's ideal-gas caches and calls RESET_SAVED_STATE_ALL; a write of
// a Helmholtz term count or exponent rebuilds the slot's exponent tables. ierr = 2 when
// |icomp| or |jcomp| > 20, an index or count lies outside its table, or arr is shorter than
// the variable; nothing is read or written then. ierr = 1 for an unknown name; ierr = 3 for a
// write of "AGA" as heos when a component has no AGA8 counterpart (the code is kept). Messages are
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

}  // namespace vapron
