// Heat capacities along the saturation line of one pure component, and the isochoric heat
// capacity of its two-phase states, from SATT and the single-phase properties. The component
// is the whole fluid for the length of a call.
#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using saturation::Composition;

// Makes slot i the whole fluid while it lives.
class PresetComponent {
 public:
  explicit PresetComponent(int i) : saved_(component_selection.preset_pure_index) {
    component_selection.preset_pure_index = i;
  }
  ~PresetComponent() { component_selection.preset_pure_index = saved_; }
  PresetComponent(const PresetComponent&) = delete;
  PresetComponent& operator=(const PresetComponent&) = delete;

 private:
  int saved_;
};

struct SaturatedPair {
  double p = 0.0, dl = 0.0, dv = 0.0;
  int ierr = 0;
  ErrorText herr;
};

SaturatedPair saturated_pair(double t, const Composition& x, int kph) {
  SaturatedPair s;
  Composition xl{}, xv{};
  SATT(t, x.data(), kph, s.p, s.dl, s.dv, xl.data(), xv.data(), s.ierr, s.herr);
  return s;
}

// cp - T (dv/dT)_P (dP/dT)_sat of component i at (t, d); t_dpdt_sat = T (dP/dT)_sat.
double along_saturation(int i, double t, double d, const Composition& x, double t_dpdt_sat) {
  double cv = 0.0, cp = 0.0, dpdt = 0.0, dpdd = 0.0;
  HEAT_CAPACITIES_COMPONENT(i, t, d, cv, cp);
  DP_DT_TDX(t, d, x.data(), dpdt);
  DP_DRHO_TDX(t, d, x.data(), dpdd);
  return cp - dpdt / (dpdd * d * d) * t_dpdt_sat;
}

// The saturation-line heat capacity and the Clapeyron slope (0 on failure).
void saturation_heat_capacity(int i, double t, int kph, double& p, double& d, double& csat,
                              double& dpdt, int& ierr, ErrorText& herr) {
  csat = 0.0;
  dpdt = 0.0;
  PresetComponent preset(i);
  const Composition x = saturation::unit_composition(i);
  const SaturatedPair s = saturated_pair(t, x, kph);
  ierr = s.ierr;
  herr = s.herr;
  p = s.p;
  if (ierr <= 0 && s.dl > 0.0) {
    d = kph == 2 ? s.dv : s.dl;
    const double dvol = 1.0 / s.dl - 1.0 / s.dv;
    const double dh = saturation::phase_difference(t, s.dl, s.dv, x.data()).h;
    csat = along_saturation(i, t, d, x, dh / dvol);
    dpdt = dh / (dvol * t);
    if (checks::physical(
            "SATURATION_HEAT_CAPACITY", 1,
            {checks::density(d), checks::number("heat capacity", "csat", csat),
             checks::number("slope", "dP/dT", dpdt)},
            ierr, herr))
      return;
  }
  if (ierr == 0) ierr = 1;
  p = 0.0;
  d = 0.0;
}

}  // namespace

void SATURATION_HEAT_CAPACITY(int icomp, double t, int kph, double& p, double& d, double& csat,
                              int& ierr, ErrorText& herr) {
  double dpdt = 0.0;
  saturation_heat_capacity(icomp, t, kph, p, d, csat, dpdt, ierr, herr);
}

void SATURATION_HEAT_CAPACITY_SLOPE(int icomp, double t, int kph, double& p, double& d,
                                    double& csat, double& dpdt, int& ierr, ErrorText& herr) {
  saturation_heat_capacity(icomp, t, kph, p, d, csat, dpdt, ierr, herr);
}

void TWO_PHASE_HEAT_CAPACITY(int icomp, double t, double& d, double& cv2, double& csat_l,
                             int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  cv2 = 0.0;
  // d <= 0 asks for the saturated liquid; SATT refuses a temperature that is no number.
  if (!checks::accept("TWO_PHASE_HEAT_CAPACITY", {checks::density(d, 1, checks::Need::finite)},
                      ierr, herr))
    return;
  PresetComponent preset(icomp);
  const Composition x = saturation::unit_composition(icomp);
  const SaturatedPair s = saturated_pair(t, x, 1);
  const SaturatedPair up = saturated_pair(t + 0.01, x, 1);
  const SaturatedPair down = saturated_pair(t - 0.01, x, 1);
  ierr = s.ierr;
  herr = s.herr;
  if (d <= 0.0) d = s.dl;
  if (s.ierr <= 0 && up.ierr <= 0 && down.ierr <= 0 && s.dl > 0.0) {
    const double slope = saturation::phase_difference(t, s.dv, s.dl, x.data()).h /
                         (t * (1.0 / s.dv - 1.0 / s.dl));
    csat_l = along_saturation(icomp, t, s.dl, x, slope * t);
    cv2 = t / (s.dl * s.dl) * ((up.dl - down.dl) / 0.02) * slope + csat_l +
          t * (1.0 / d - 1.0 / s.dl) * (up.p + down.p - 2.0 * s.p) / 1e-4;
    checks::physical("TWO_PHASE_HEAT_CAPACITY", 1,
                     {checks::density(d), checks::number("heat capacity", "cv2", cv2),
                      checks::number("heat capacity", "csat", csat_l)},
                     ierr, herr);
    return;
  }
  if (s.ierr != 0) return;
  for (const SaturatedPair* side : {&up, &down}) {
    if (side->ierr != 0) {
      ierr = side->ierr;
      herr = side->herr;
      return;
    }
  }
  ierr = 1;
  herr.blank();
}

}  // namespace vapron
