// Density solutions at one temperature and composition for a caller that asks for several,
// as the saturation iterations do: each is TPRHO's to the last bit, but the checks of t and x,
// the gas constant, the critical point and the model's frame are found once.
#pragma once

#include <array>
#include <optional>

#include "platform/fixed_text.h"
#include "properties/eos/property_frame.h"
#include "properties/storage.h"

namespace vapron {
namespace density {

// A density evaluated on a Helmholtz branch, with its residual pairs (0, 0) to (0, 3).
struct Evaluated {
  bool known = false;
  double d = 0.0;
  std::array<double, 4> a{};

  frame::Derivatives derivatives() const {
    frame::Derivatives r;
    for (int k = 0; k < 4; ++k) r.at(0, k) = a[static_cast<std::size_t>(k)];
    return r;
  }
};

// The last two densities evaluated for one caller: a saturation step returns to each phase's
// density after the other's.
struct Evaluations {
  std::array<Evaluated, 2> kept{};
  int next = 0;

  const Evaluated* find(double d) const {
    for (const Evaluated& e : kept)
      if (e.known && e.d == d) return &e;
    return nullptr;
  }
  // The pairs (0, 0) to (0, 3) of a Helmholtz-branch state: kept, or evaluated and kept.
  frame::Derivatives pairs_at(const frame::State& s) {
    if (const Evaluated* e = find(s.d)) return e->derivatives();
    const frame::Derivatives a = frame::residual(s, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    kept[static_cast<std::size_t>(next)] = {true, s.d, {a(0, 0), a(0, 1), a(0, 2), a(0, 3)}};
    next ^= 1;
    return a;
  }
};

// What the solutions of one (t, x) share; each part is found at its first use.
struct SharedParts {
  Evaluations* evaluations = nullptr;  // for the solutions of one caller

  // Whether the Peng-Robinson model is switched on, asked once for one caller's solutions.
  bool peng_robinson_known = false, peng_robinson = false;
  bool inputs_accepted = false;  // t and x passed TPRHO's input checks
  bool gas_constant_known = false;
  double r = 0.0;
  bool critical_point_known = false;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  std::optional<frame::State> frame;  // not formed before its first use

  // The frame state at density d, as frame::begin(t, d, x) gives it.
  frame::State state_at(double t, double d, const double* x) {
    return frame ? frame::at_density(*frame, d) : first_state(t, d, x);
  }
  frame::State first_state(double t, double d, const double* x);
};

}  // namespace density

// Only for as long as nothing changes the fluid, its models or the gas constant in effect.
class DensitiesAtTemperature {
 public:
  DensitiesAtTemperature(double t, const double* x) : t_(t), x_(x) {
    shared_.evaluations = &evaluations_;
  }
  DensitiesAtTemperature(const DensitiesAtTemperature&) = delete;
  DensitiesAtTemperature& operator=(const DensitiesAtTemperature&) = delete;

  // TPRHO(t, p, x, kph, kguess, d, ierr, herr).
  void solve(double p, int kph, int kguess, double& d, int& ierr, ErrorText& herr);
  // The Gibbs energy less a term of t alone, as saturation::gibbs_at_temperature gives it.
  double gibbs(double d);
  // PRESSURE_TDX(t, d, x).
  double pressure(double d);

 private:
  double t_;
  const double* x_;
  density::Evaluations evaluations_;
  density::SharedParts shared_;
};

}  // namespace vapron
