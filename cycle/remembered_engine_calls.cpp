// Engine calls that the wrappers, the state-point solver and the solution pass share: a pass
// asks for the same flash or saturation state from several routines (the suction state from
// the evaporator and the compressor, the condensing pressure's dew point from the condenser
// and the discharge state), and each loop of the solution pass leaves the other exchanger's
// states as they were. The engine's answer to the same call is the same.
#include <algorithm>
#include <array>
#include <cstddef>

#include "cycle/repeated_calls.h"
#include "properties/api.h"

namespace vapron {

namespace {

using Composition = std::array<double, kMaxComponents>;

void copy_out(const Composition& from, double* to) { std::copy(from.begin(), from.end(), to); }

Composition copy_in(const double* from) {
  Composition c;
  std::copy_n(from, kMaxComponents, c.begin());
  return c;
}

void succeeded(int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
}

// A flash's ten scalar outputs, in the order of its arguments, with both compositions.
using FlashOutputs = std::array<double*, 10>;
struct FlashResult {
  std::array<double, 10> value{};
  Composition x{}, y{};
};

// The remembered flash into the caller's outputs; false when there is none.
bool recall(const FlashResult* r, const FlashOutputs& out, double* x, double* y, int& ierr,
            ErrorText& herr) {
  if (r == nullptr) return false;
  for (std::size_t k = 0; k < out.size(); ++k) *out[k] = r->value[k];
  copy_out(r->x, x);
  copy_out(r->y, y);
  succeeded(ierr, herr);
  return true;
}

FlashResult kept(const FlashOutputs& out, const double* x, const double* y) {
  FlashResult r;
  for (std::size_t k = 0; k < out.size(); ++k) r.value[k] = *out[k];
  r.x = copy_in(x);
  r.y = copy_in(y);
  return r;
}

// A pass makes about six (h, P) flashes; a few passes' worth are kept. The (s, P) flashes
// are kept apart, so that they do not push the others out.
template <std::size_t kEntries>
using PressureFlashes = RepeatedCalls<CallKey, FlashResult, kEntries>;
VAPRON_LOCAL_TLS constinit thread_local SavedState<PressureFlashes<24>> enthalpy_flashes;
VAPRON_LOCAL_TLS constinit thread_local SavedState<PressureFlashes<12>> entropy_flashes;

using PressureFlash = void (*)(double, double, const double*, double&, double&, double&,
                               double&, double*, double*, double&, double&, double&, double&,
                               double&, double&, int&, ErrorText&);

template <std::size_t kEntries>
void pressure_flash(PressureFlashes<kEntries>& remembered, PressureFlash flash, double p,
                    double value, const double* z, double& t, double& d, double& dl, double& dv,
                    double* x, double* y, double& q, double& e, double& other, double& cv,
                    double& cp, double& w, int& ierr, ErrorText& herr) {
  const CallKey key = call_key(nullptr, z, p, value, 0);
  const FlashOutputs out{&t, &d, &dl, &dv, &q, &e, &other, &cv, &cp, &w};
  if (recall(remembered.find(key), out, x, y, ierr, herr)) return;
  flash(p, value, z, t, d, dl, dv, x, y, q, e, other, cv, cp, w, ierr, herr);
  if (ierr == 0) remembered.add(key, kept(out, x, y));
}

struct SaturationResult {
  double value = 0.0, dl = 0.0, dv = 0.0;
  Composition x{}, y{};
};
VAPRON_LOCAL_TLS constinit thread_local SavedState<RepeatedCalls<CallKey, SaturationResult, 24>>
    saturation_states;

VAPRON_LOCAL_TLS constinit thread_local SavedState<RepeatedCalls<CallKey, FlashResult>>
    quality_flashes;

VAPRON_LOCAL_TLS constinit thread_local SavedState<RepeatedCalls<CallKey, double, 24>>
    caloric_values;

}  // namespace

void remembered_ph_flash(double p, double h, const double* z, double& t, double& d, double& dl,
                         double& dv, double* x, double* y, double& q, double& e, double& s,
                         double& cv, double& cp, double& w, int& ierr, ErrorText& herr) {
  pressure_flash(*enthalpy_flashes, PHFLSH, p, h, z, t, d, dl, dv, x, y, q, e, s, cv, cp, w,
                 ierr, herr);
}

void remembered_ps_flash(double p, double s, const double* z, double& t, double& d, double& dl,
                         double& dv, double* x, double* y, double& q, double& e, double& h,
                         double& cv, double& cp, double& w, int& ierr, ErrorText& herr) {
  pressure_flash(*entropy_flashes, PSFLSH, p, s, z, t, d, dl, dv, x, y, q, e, h, cv, cp, w, ierr,
                 herr);
}

void remembered_saturation(SaturationRoutine routine, double value, const double* z, int kph,
                           double& result, double& dl, double& dv, double* x, double* y,
                           int& ierr, ErrorText& herr) {
  auto& remembered = *saturation_states;
  const CallKey key = call_key(reinterpret_cast<const void*>(routine), z, value, 0.0, kph);
  if (const SaturationResult* r = remembered.find(key)) {
    result = r->value;
    dl = r->dl;
    dv = r->dv;
    copy_out(r->x, x);
    copy_out(r->y, y);
    succeeded(ierr, herr);
    return;
  }
  routine(value, z, kph, result, dl, dv, x, y, ierr, herr);
  if (ierr == 0) remembered.add(key, {result, dl, dv, copy_in(x), copy_in(y)});
}

double remembered_caloric(CaloricRoutine routine, double t, double d, const double* z) {
  auto& remembered = *caloric_values;
  const CallKey key = call_key(reinterpret_cast<const void*>(routine), z, t, d, 0);
  if (const double* known = remembered.find(key)) return *known;
  double value = 0.0;
  routine(t, d, z, value);
  remembered.add(key, value);
  return value;
}

void remembered_quality_flash(double t, double q, const double* z, int kq, double& p, double& d,
                              double& dl, double& dv, double* x, double* y, double& e,
                              double& h, double& s, double& cv, double& cp, double& w,
                              int& ierr, ErrorText& herr) {
  auto& remembered = *quality_flashes;
  const CallKey key = call_key(nullptr, z, t, q, kq);
  const FlashOutputs out{&p, &d, &dl, &dv, &e, &h, &s, &cv, &cp, &w};
  if (recall(remembered.find(key), out, x, y, ierr, herr)) return;
  TQFLSH(t, q, z, kq, p, d, dl, dv, x, y, e, h, s, cv, cp, w, ierr, herr);
  if (ierr == 0) remembered.add(key, kept(out, x, y));
}

}  // namespace vapron
