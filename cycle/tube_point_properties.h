// What the stand-alone tube-side correlations share: the saturated phases of a point given by
// (h, P), their heat capacities and transport properties, each phase at its own composition,
// and the refusal of inputs that no formula can take.
#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "platform/fixed_text.h"
#include "properties/storage.h"

namespace vapron::tube_point {

using Composition = std::array<double, kMaxComponents>;

// REFRIGERANT_STATE_PH at (h, P) with the phases' molar masses (g/mol).
struct PhaseState {
  double t = 0.0;  // K
  double q = 0.0;  // molar quality
  Composition xl{};
  Composition xv{};
  double vl = 0.0;  // L/mol
  double vv = 0.0;
  double hl = 0.0;  // J/mol
  double hv = 0.0;
  double ml = 0.0;
  double mv = 0.0;
  bool two_phase() const { return q > 0.0 && q < 1.0; }
  // Mass quality for the mixture's molar mass m.
  double mass_quality(double m) const { return q * mv / m; }
  double liquid_mass_density() const { return vl > 0.0 ? ml / vl : 0.0; }  // kg/m3
  double vapour_mass_density() const { return vv > 0.0 ? mv / vv : 0.0; }
};
PhaseState flash_ph(double h, double p, const double* z);

// Molar density (mol/L), viscosity (uPa s) and conductivity (W/(m K)) of one phase.
struct PhaseTransport {
  double d = 0.0;
  double eta = 0.0;
  double k = 0.0;
};
// The liquid at T, P (kPa) and xl; the vapour at T, P and xv, the vapour's own composition.
PhaseTransport liquid_transport(const PhaseState& s, double p);
PhaseTransport vapour_transport(const PhaseState& s, double p);
// Molar cp (J/(mol K)) of each saturated phase at its own volume and composition.
double liquid_cp(const PhaseState& s);
double vapour_cp(const PhaseState& s);

// "[ROUTINE error n] text" into the pair.
void set_error(std::string_view routine, int number, std::string_view text, int& ierr,
               ErrorText& herr);

struct NamedValue {
  const char* name;
  double value;
};
// True when every value is finite and above zero; else error 1 naming the first that is not.
bool all_positive(std::string_view routine, std::initializer_list<NamedValue> values, int& ierr,
                  ErrorText& herr);
// True when every value is finite; else error 1 naming the first that is not.
bool all_finite(std::string_view routine, std::initializer_list<NamedValue> values, int& ierr,
                ErrorText& herr);

}  // namespace vapron::tube_point
