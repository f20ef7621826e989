// Steps of the extended-corresponding-states model that its auxiliary routines share with
// TRNECS: the conformal tests, the recorded errors, and the mixture's dilute-gas viscosity and
// conductivity.
#pragma once

#include <array>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/storage.h"

namespace vapron::ecs {

// Above this compressibility factor a dilute state may take the critical ratios.
inline constexpr double kDiluteZ = 0.30000001192092896;
inline constexpr double kCriticalPressureFactor = 1.100000023841858;

// An error pair kept for later; a later failure replaces an earlier one.
struct Recorded {
  int ierr = 0;
  ErrorText herr;
  void take(int code, const ErrorText& text) {
    if (code == 0) return;
    ierr = code;
    herr = text;
  }
};

// The residual Helmholtz energy and compressibility factor that the conformal state matches.
struct FluidState {
  double ar = 0.0, z = 1.0;
};
void fluid_state(const double* x, double t, double d, FluidState& s);

// A dilute state (z, with start values t0, d0 against a fluid of critical pressure pc and
// density dc) takes the critical ratios as shape factors instead of a solved conformal state.
struct ConformalTest {
  double z, pc, r, t0, d0, dc;
};
bool dilute_state(const ConformalTest& test);
// A solved state that is more than 10 % off the critical ratios, or below 1 K.
bool far_from_critical_ratios(double f, double f_ratio, double h, double h_ratio, double t0);
// Warning -58 with the tag ("[TRNECS warning 58]", "[pTRNEC warning 58]") and the component.
void conformal_warning(std::string_view tag, int component, int& ierr, ErrorText& herr);

// The density part of slot's viscosity; a value of -1000 or less is warning -48 and counts 0.
double reference_density_part(int slot, double t, double d, Recorded& error);
double lennard_jones_viscosity(double m, double t, double sigma, double epsk);
double eucken_factor(int i, double t);
// The hydrogen and helium correction of an effective-mass factor at density d.
double quantum_correction(int i, double factor, double d);

// Kinetic-theory dilute-gas viscosity of the components of x present; eta_lj receives each
// one's Lennard-Jones value. 0 when a combined epsilon/k or a pivot is zero.
double kinetic_theory_viscosity(double t, const double* x,
                                std::array<double, kMaxComponents>& eta_lj);

struct MixtureConductivityInput {
  double t, d;
  const double* x;
  const double* fi;
  double f;
  const double* hi;
  double h;
  int ref;
  // ECS_MIXTURE_CONDUCTIVITY reports the range verdicts of the components and the reference
  // background's error; TRNECS collects them only.
  bool check_component_limits;
  bool reference_error_reported;
};
struct MixtureConductivityResult {
  double tcx = 0.0, flambda = 0.0;
  Recorded errors;    // every failed conductivity evaluation
  Recorded reported;  // what ECS_MIXTURE_CONDUCTIVITY returns
};
void mixture_conductivity(const MixtureConductivityInput& in, MixtureConductivityResult& out);

}  // namespace vapron::ecs
