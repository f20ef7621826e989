// Density solutions at one temperature and composition for a caller that asks for several,
// as the saturation iterations do: each is TPRHO's to the last bit, but the checks of t and x,
// the gas constant, the critical point and the model's frame are found once.
#pragma once

#include "platform/fixed_text.h"
#include "properties/eos/property_frame.h"
#include "properties/storage.h"

namespace vapron {
namespace density {

// The last density a solution evaluated, with its pressure and residual pairs (0, 0) and
// (0, 1), where the model is a Helmholtz branch.
struct Evaluated {
  bool known = false;
  double d = 0.0, a00 = 0.0, a01 = 0.0, p = 0.0;
};

// What the solutions of one (t, x) share; each part is found at its first use.
struct SharedParts {
  bool keep_evaluated = false;  // for the solutions of one caller
  Evaluated evaluated;
  // Whether the Peng-Robinson model is switched on, asked once for one caller's solutions.
  bool peng_robinson_known = false, peng_robinson = false;
  bool inputs_accepted = false;  // t and x passed TPRHO's input checks
  bool gas_constant_known = false;
  double r = 0.0;
  bool critical_point_known = false;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  bool frame_known = false;
  frame::State frame;

  // The frame state at density d, as frame::begin(t, d, x) gives it.
  frame::State state_at(double t, double d, const double* x) {
    return frame_known ? frame::at_density(frame, d) : first_state(t, d, x);
  }
  frame::State first_state(double t, double d, const double* x);
};

}  // namespace density

// Only for as long as nothing changes the fluid, its models or the gas constant in effect.
class DensitiesAtTemperature {
 public:
  DensitiesAtTemperature(double t, const double* x) : t_(t), x_(x) {
    shared_.keep_evaluated = true;
  }

  // TPRHO(t, p, x, kph, kguess, d, ierr, herr).
  void solve(double p, int kph, int kguess, double& d, int& ierr, ErrorText& herr);
  // The Gibbs energy less a term of t alone, as saturation::gibbs_at_temperature gives it.
  double gibbs(double d);
  // PRESSURE_TDX(t, d, x).
  double pressure(double d);

 private:
  double t_;
  const double* x_;
  density::SharedParts shared_;
};

}  // namespace vapron
