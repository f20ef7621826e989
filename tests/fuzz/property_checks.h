// Property calls whose outputs are checked on the spot: a call that reports success (ierr 0,
// or a negative warning, whose results are kept) must give finite values that describe a
// state of matter, and a refused call must say why. A broken rule ends the process through
// fuzz::violation with the call and its outputs.
#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/storage.h"
#include "tests/fuzz/fuzz_support.h"

namespace vapron::fuzz {

// Sets fluids of our library up afresh at every call. The engine reads no file again for the
// setup in effect, so the calls take turns between two folders of links to the library.
class LibraryFluids {
 public:
  LibraryFluids();
  // SETUP of the library's file `name` with the default reference state; a failure stops the
  // process (the harness is broken, not the engine).
  void setup(std::string_view name);
  // The same for a blend of the library's files, with the library's mixing-parameter file.
  void setup(std::span<const std::string_view> names);

 private:
  ScratchFolder scratch_;
  int turn_ = 0;
};

// SETUP of one fluid file by its path, with the mixing-parameter file beside it.
void setup_file(const std::filesystem::path& file, int& ierr, ErrorText& herr);

// The fluid set up (a pure fluid in slot 1), as the checks and the value choices need it.
struct FluidFacts {
  double ttrp = 0, tnbp = 0, tc = 0, pc = 0, dc = 0;  // COMPONENT_CONSTANTS
  double tmin = 0, tmax = 0, dmax = 0, pmax = 0;      // MODEL_LIMITS of the equation of state
  // Saturation at the triple point, where SATT gives it (else zeros).
  double ptrp = 0, dltrp = 0, dvtrp = 0;
  // Enthalpy, entropy and energy over the range: their least and largest values met at the
  // corners of the range and on the saturation line (J/mol, J/(mol K)).
  double hmin = 0, hmax = 0, smin = 0, smax = 0, emin = 0, emax = 0;
};
// Reads the facts of the fluid in effect; the saturation and flash calls it makes are checked.
FluidFacts fluid_facts();

using Composition = std::array<double, kMaxComponents>;
inline constexpr Composition kPure = {1.0};

// Everything a flash gives back; a routine writes the fields it has.
struct State {
  double t = 0, p = 0, d = 0, dl = 0, dv = 0, q = 0, e = 0, h = 0, s = 0, cv = 0, cp = 0, w = 0;
  Composition x{}, y{};
  int ierr = 0;
  ErrorText herr;
};

// The checked routines. `facts` lets a check judge a result against the fluid's range.
State tp_flash(const FluidFacts& facts, double t, double p);
State ph_flash(const FluidFacts& facts, double p, double h);
State ps_flash(const FluidFacts& facts, double p, double s);
State pe_flash(const FluidFacts& facts, double p, double e);
State tq_flash(const FluidFacts& facts, double t, double q, int kq);
State pq_flash(const FluidFacts& facts, double p, double q, int kq);
State td_flash(const FluidFacts& facts, double t, double d);
State pd_flash(const FluidFacts& facts, double p, double d);
State dh_flash(const FluidFacts& facts, double d, double h);
State ds_flash(const FluidFacts& facts, double d, double s);
State de_flash(const FluidFacts& facts, double d, double e);
State th_flash(const FluidFacts& facts, double t, double h, int kr);
State ts_flash(const FluidFacts& facts, double t, double s, int kr);
State te_flash(const FluidFacts& facts, double t, double e, int kr);
State hs_flash(const FluidFacts& facts, double h, double s);
// Saturation: t, p, dl and dv of the state.
State sat_t(const FluidFacts& facts, double t, int kph);
State sat_p(const FluidFacts& facts, double p, int kph);
State sat_d(const FluidFacts& facts, double d, int kph);
// The density alone, in State::d.
State tp_density(const FluidFacts& facts, double t, double p, int kph, int kguess, double d0);
// Viscosity in State::e, conductivity in State::w (uPa s, W/(m K)).
State transport(const FluidFacts& facts, double t, double d);
// Surface tension in State::s (N/m), the liquid density in State::dl.
State surface_tension(const FluidFacts& facts, double t);
// A single-phase state of TPFLSH inside the fluid's range comes back through PHFLSH and
// PSFLSH at its temperature and density.
void tp_round_trip(const FluidFacts& facts, double t, double p);
// The second and third virial coefficients against the term-by-term series of the equation.
void virial_coefficients(const FluidFacts& facts, double t);

// The mixture routines, on the blend in effect (any nc) and a composition x that may be no
// composition at all. The facts are those of blend_facts for the blend's own composition.
FluidFacts blend_facts(const Composition& x);
void fugacities(const FluidFacts& facts, double t, double d, const Composition& x);
void numerical_fugacities(const FluidFacts& facts, double t, double d, const Composition& x);
void fugacity_coefficients(const FluidFacts& facts, double t, double d, const Composition& x);
void chemical_potentials(const FluidFacts& facts, double t, double d, const Composition& x);
void activities(const FluidFacts& facts, double t, double d, const Composition& x);
void excess_properties(const FluidFacts& facts, double t, double p, const Composition& x, int kph,
                       double d0);

}  // namespace vapron::fuzz
