// Pressure and its density and temperature derivatives: the innermost calls of the density
// solver, the saturation and flash iterations and the transport models. Each asks the model
// for the derivatives its formula needs and nothing more.
#include "properties/eos/api.h"
#include "properties/eos/property_frame.h"

namespace vapron {
namespace {

using frame::BwrQuantity;

// Returns (dP/dD)_T from the closed form, or from phi01 and phi02 alone through Y. Neither formula
// here divides by the density, so zero density needs no separate form, unlike in D2P_DRHO2_TDX.
double dp_drho(const frame::State& s) {
  if (frame::closed_forms(s)) return frame::bwr_values(s, BwrQuantity::kPressureDrho).pd;
  return s.r * s.t * frame::y_factor(frame::residual(s, {{0, 1}, {0, 2}}));
}

double dp_dt(const frame::State& s) {
  if (frame::closed_forms(s)) return frame::bwr_values(s, BwrQuantity::kPressureDt).pt;
  return s.r * s.d * frame::v_factor(frame::residual(s, {{0, 1}, {1, 1}}));
}

}  // namespace

double frame::pressure_of(const State& s) {
  return closed_forms(s) ? bwr_values(s, BwrQuantity::kPressure).p
                         : pressure(s, residual(s, {{0, 1}}));
}

void PRESSURE_TDX(double t, double d, const double* x, double& p) {
  p = 0.0;
  // Written as a negation so that a NaN temperature also returns here with the output at 0; past
  // this point reduce divides by T.
  if (!(t > 0.0)) return;
  p = frame::pressure_of(frame::begin(t, d, x));
}

void DP_DRHO_TDX(double t, double d, const double* x, double& dpdd) {
  dpdd = 0.0;
  if (!(t > 0.0)) return;
  dpdd = dp_drho(frame::begin(t, d, x));
}

void D2P_DRHO2_TDX(double t, double d, const double* x, double& d2pdd2) {
  d2pdd2 = 0.0;
  if (!(t > 0.0)) return;
  const frame::State s = frame::begin(t, d, x);
  if (frame::closed_forms(s)) {
    d2pdd2 = frame::bwr_values(s, BwrQuantity::kPressureDrho2).pdd;
    return;
  }
  const frame::Derivatives a = frame::residual(s, {{0, 1}, {0, 2}, {0, 3}});
  // K / D becomes 0 / 0 as D goes to 0. There P = r T (D + B D^2 + ...), whose second density
  // derivative is 2 B r T.
  d2pdd2 = d > frame::kZeroDensity ? frame::k_factor(a) * s.r * t / d
                                   : 2.0 * frame::second_virial(s) * s.r * t;
}

void DP_DT_TDX(double t, double d, const double* x, double& dpdt) {
  dpdt = 0.0;
  if (!(t > 0.0)) return;
  dpdt = dp_dt(frame::begin(t, d, x));
}

// Takes no composition and computes no gas constant: begin_component reads the one the thread last
// stored, so that must already belong to the fluid in question.
void DP_DRHO_COMPONENT(int icomp, double t, double d, double& dpdd) {
  dpdd = 0.0;
  if (!(t > 0.0)) return;
  dpdd = dp_drho(frame::begin_component(icomp, t, d));
}

void DP_DT_COMPONENT(int icomp, double t, double d, double& dpdt) {
  dpdt = 0.0;
  if (!(t > 0.0)) return;
  dpdt = dp_dt(frame::begin_component(icomp, t, d));
}

}  // namespace vapron
