// The phases of a tube point through the cycle's property wrappers.
#include "cycle/tube_point_properties.h"

#include <cmath>
#include <string>

#include "cycle/api.h"
#include "platform/fortran_format.h"
#include "properties/api.h"

namespace vapron::tube_point {

// The molar masses are taken after the flash because they depend on the phase compositions it
// fills in, which can differ from z in a mixture.
PhaseState flash_ph(double h, double p, const double* z) {
  PhaseState s;
  REFRIGERANT_STATE_PH(h, p, z, s.t, s.q, s.xl.data(), s.xv.data(), s.vl, s.vv, s.hl, s.hv);
  s.ml = MIXTURE_MOLAR_MASS(s.xl.data());
  s.mv = MIXTURE_MOLAR_MASS(s.xv.data());
  return s;
}

namespace {

PhaseTransport transport(double t, double p, const Composition& x, int kph) {
  PhaseTransport r;
  // The division turns kPa into bar. kph chooses the phase, 1 for liquid and 2 for vapour, and
  // must match the composition passed in x.
  REFRIGERANT_TRANSPORT_TP(p / 100.0, t, r.d, x.data(), r.eta, r.k, kph);
  return r;
}

// Works from temperature and molar volume: the saturated phases share t, so v is what tells liquid
// from vapour. Of the four results only cp is kept.
double phase_cp(double t, double v, const Composition& x) {
  double h = 0.0, cv = 0.0, cp = 0.0, w = 0.0;
  REFRIGERANT_PROPERTIES_TV(5, t, v, x.data(), h, cv, cp, w);
  return cp;
}

}  // namespace

PhaseTransport liquid_transport(const PhaseState& s, double p) {
  return transport(s.t, p, s.xl, 1);
}
PhaseTransport vapour_transport(const PhaseState& s, double p) {
  return transport(s.t, p, s.xv, 2);
}
double liquid_cp(const PhaseState& s) { return phase_cp(s.t, s.vl, s.xl); }
double vapour_cp(const PhaseState& s) { return phase_cp(s.t, s.vv, s.xv); }

// Only fills the pair and writes nothing to the log, unlike tube::log_error; reporting is left to
// the caller.
void set_error(std::string_view routine, int number, std::string_view text, int& ierr,
               ErrorText& herr) {
  ierr = number;
  herr.assign("[" + std::string(routine) + " error " + std::to_string(number) + "] " +
              std::string(text));
}

namespace {

// Stops at the first bad value, so list order decides which one is named. On success ierr and herr
// are left untouched, so a caller must clear them beforehand, as common_checks does.
bool check(std::string_view routine, std::initializer_list<NamedValue> values, bool positive,
           int& ierr, ErrorText& herr) {
  for (const NamedValue& v : values) {
    // The finite test is needed beside the sign test because infinity is above zero. Without
    // positive, zero and negative values pass.
    if (std::isfinite(v.value) && (!positive || v.value > 0.0)) continue;
    set_error(routine, 1,
              std::string(v.name) + " = " + fortran::g14_7(v.value) +
                  (positive ? " must be finite and above zero" : " must be finite"),
              ierr, herr);
    return false;
  }
  return true;
}

}  // namespace

bool all_positive(std::string_view routine, std::initializer_list<NamedValue> values, int& ierr,
                  ErrorText& herr) {
  return check(routine, values, true, ierr, herr);
}
bool all_finite(std::string_view routine, std::initializer_list<NamedValue> values, int& ierr,
                ErrorText& herr) {
  return check(routine, values, false, ierr, herr);
}

}  // namespace vapron::tube_point
