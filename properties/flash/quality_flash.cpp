// Flashes at given temperature or pressure and vapour quality. The saturated states come
// straight from the saturation routine of the given variable; a pure fluid between them by
// the lever rule, a mixture by the two-phase core started between its bubble and dew points.
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/flash/api.h"
#include "properties/flash/flash_support.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using fortran::i3;
using saturation::Composition;

constexpr double kEndWindow = 1e-8;  // a quality this close to 0 or 1 is the saturated phase

// One flash of the family. The given variable is the temperature (SATT) or the pressure
// (SATP); `other` is the one found. The quality is given: q is the entry's private copy of it,
// which nothing writes.
class QualityFlash : FlashOutputs {
 public:
  QualityFlash(bool at_temperature, double given, double& q, const double* z, int kq,
               double& other, double& d, double& dl, double& dv, double* x, double* y,
               double& e, double& h, double& s, double& cv, double& cp, double& w, int& ierr,
               ErrorText& herr)
      : FlashOutputs(dl, dv, x, y, q, e, h, s, cv, cp, w, ierr, herr), at_t_(at_temperature),
        given_(given), z_(z), other_(other), d_(d) {
    // TQFLSH reads any basis other than molar as mass, PQFLSH any other than mass as molar.
    mass_ = at_t_ ? kq != 1 : kq == 2;
  }

  void run() {
    tag_ = at_t_ ? "[TQFLSH" : "[PQFLSH";
    saturate_ = at_t_ ? SATT : SATP;
    clear();
    other_ = d_ = 0.0;
    icomp_ = PURE_COMPONENT_INDEX(z_);
    bulk_phase_compositions(z_, x_, y_);
    pseudo_pure_ = pseudo_pure_fluid(icomp_);
    if (!(at_t_ ? range_check() && critical_point() : critical_point() && range_check()))
      return;
    if (!below_critical()) return;
    const bool liquid = std::abs(q_) < kEndWindow;
    if ((liquid || std::abs(q_ - 1.0) < kEndWindow) && (at_t_ || !pseudo_pure_)) {
      saturated(liquid ? 1 : 2);
      return;
    }
    if (q_ < 0.0 || q_ > 1.0) {
      saturation::report(at_t_ ? 275 : 295,
                         tag_ + " error " + (at_t_ ? "275" : "295") +
                             "] input quality is out of range; q =" + g12_5(q_) +
                             "; quality must be between 0 and 1 ",
                         ierr_, herr_);
      return;
    }
    if (icomp_ != 0 || pseudo_pure_ || near_pure())
      pure_two_phase();
    else
      mixture_two_phase();
  }

 private:
  bool near_pure() const {
    for (int k = 0; k < saturation::component_count(); ++k)
      if (std::abs(z_[k] - 1.0) < kEndWindow) return true;
    return false;
  }

  // ---- checks ---------------------------------------------------------------------------------

  // The temperature, or for the pressure flash the pressure at 0.8 Tc, against the limits.
  bool range_check() {
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    int status = 0;
    ErrorText limits;
    if (at_t_) {
      CHECK_LIMITS(ModelCode("EOS"), given_, 0.0, 0.0, z_, tmin, tmax, dmax, pmax, status,
                   limits);
    } else {
      CHECK_LIMITS(ModelCode("EOS"), 0.8 * tc_, 0.0, given_, z_, tmin, tmax, dmax, pmax, status,
                   limits);
    }
    if (status <= 0) return true;
    if (!at_t_) other_ = 0.8 * tc_;
    saturation::report(status, tag_ + " error" + i3(status) + "] " + saturation::head(limits, 236),
                       ierr_, herr_);
    return false;
  }

  bool critical_point() {
    const saturation::CriticalPoint c = saturation::critical_point(z_);
    tc_ = c.t;
    pc_ = c.p;
    if (c.ierr <= 0) return true;
    if (!at_t_) other_ = 300.0;
    saturation::report(at_t_ ? 270 : 290,
                       tag_ + " error " + (at_t_ ? "270" : "290") + "] " +
                           saturation::head(c.herr, 235),
                       ierr_, herr_);
    return false;
  }

  // A pure fluid has no two-phase state from its critical point on, a mixture none beyond
  // 1.5 times it.
  bool below_critical() {
    const bool pure = component_selection.nc == 1;
    if (at_t_) {
      if (!((given_ >= tc_ && pure) || given_ > 1.5 * tc_)) return true;
      saturation::report(271,
                         "[TQFLSH error 271] temperature input to temperature-quality flash is "
                         "greater than critical temperature; T =" +
                             g12_5(given_) + " K, Tcrit =" + g12_5(tc_) + " K.",
                         ierr_, herr_);
      return false;
    }
    if (!((given_ >= pc_ && pure) || given_ > 1.5 * pc_)) return true;
    other_ = tc_;
    saturation::report(291,
                       "[PQFLSH error 291] pressure input to pressure-quality flash is greater "
                       "than critical pressure; P =" +
                           g12_5(given_ / 1000.0) + " MPa, Pcrit =" + g12_5(pc_ / 1000.0) +
                           " MPa.",
                       ierr_, herr_);
    return false;
  }

  // ---- saturation calls ---------------------------------------------------------------------

  // A failed saturation call: its status, with its message behind the flash's words.
  bool failed(const char* where, int status, const ErrorText& message) {
    if (status == 0) return false;
    ierr_ = status;
    herr_.assign(tag_ + " error] " + where + ":  " + std::string(message.full()));
    ERROR_MESSAGE_TIDY(ierr_, herr_);
    return true;
  }

  // The saturated liquid (kph 1) or vapour (kph 2). At given temperature a pseudo-pure fluid
  // takes the other phase from the other saturation line.
  void saturated(int kph) {
    const char* where = kph == 1 ? "(sat liquid)" : "(sat vapor)";
    int serr = 0;
    ErrorText sherr;
    saturate_(given_, z_, kph, other_, dl_, dv_, x_, y_, serr, sherr);
    if (failed(where, serr, sherr)) return;
    if (pseudo_pure_) {
      double other_phase = 0.0;
      if (kph == 1)
        saturate_(given_, z_, 2, other_, other_phase, dv_, x_, y_, serr, sherr);
      else
        saturate_(given_, z_, 1, other_, dl_, other_phase, x_, y_, serr, sherr);
      if (failed(where, serr, sherr)) return;
    }
    d_ = kph == 1 ? dl_ : dv_;
    const PhaseProperties r = phase_properties(temperature(), d_, kph == 1 ? x_ : y_);
    if (at_t_) other_ = r.p;  // the pressure of the equation of state at the phase density
    set_properties(r);
  }

  double temperature() const { return at_t_ ? given_ : other_; }

  // ---- two-phase states ---------------------------------------------------------------------

  // Between the saturated states of a pure or pseudo-pure fluid; the quality is molar
  // whatever the basis.
  void pure_two_phase() {
    const char* where = "(2-phase)";
    int serr = 0;
    ErrorText sherr;
    double bubble = 0.0;
    saturate_(given_, z_, 1, bubble, dl_, dv_, x_, at_t_ ? incipient_.data() : y_, serr,
              sherr);
    if (failed(where, serr, sherr)) return;
    double dew = bubble;
    if (pseudo_pure_) {
      double other_phase = 0.0;
      saturate_(given_, z_, 2, dew, other_phase, dv_, incipient_.data(), y_, serr, sherr);
      if (failed(where, serr, sherr)) return;
    }
    other_ = (1.0 - q_) * bubble + q_ * dew;
    if (!at_t_ && pseudo_pure_) {
      double q = q_;
      TEMPERATURE_AT_PRESSURE_QUALITY(other_, given_, q, q_, 'Q', dl_, dv_);
    }
    two_phase_properties(temperature(), q_, NotAvailableValues::nth(2), d_);
  }

  // A mixture: the two-phase core from the bubble and dew points at the given variable.
  void mixture_two_phase() {
    const char* where = "(2-phase)";
    double bubble = 0.0, dew = 0.0, dlb = 0.0, dvb = 0.0, dld = 0.0, dvd = 0.0;
    Composition yb{}, xd{};
    int serr = 0;
    ErrorText sherr;
    saturate_(given_, z_, 1, bubble, dlb, dvb, x_, yb.data(), serr, sherr);
    if (failed(where, serr, sherr)) return;
    saturate_(given_, z_, 2, dew, dld, dvd, xd.data(), y_, serr, sherr);
    if (failed(where, serr, sherr)) return;

    const int kq = mass_ ? 2 : 1;
    double q = q_;
    if (at_t_) {
      start_compositions(yb, xd);
      dl_ = dlb;
      dv_ = dvd;
      other_ = (1.0 - q_) * bubble + q_ * dew;
      two_phase_at_temperature(FlashCode("TQ"), given_, q_, z_, kq, 0, bubble, dew, dlb, dvd,
                               yb.data(), xd.data(), other_, dl_, dv_, x_, y_, q, ierr_, herr_);
    } else {
      two_phase_at_pressure(FlashCode("PQ"), given_, q_, z_, kq, 1, bubble, dew, dlb, dvd,
                            yb.data(), xd.data(), other_, dl_, dv_, x_, y_, q, ierr_, herr_);
    }
    // A failed core still leaves its best phase states; their properties go out with its
    // error, without the density refinement that would hide it.
    if (ierr_ == 0 && at_t_ && !refine_densities()) return;
    if (!(dl_ > 0.0 && dv_ > 0.0)) return;
    two_phase_properties(temperature(), molar_fraction(), NotAvailableValues::nth(2), d_);
  }

  // Phase compositions between the bulk and the incipient phases, each normalised.
  void start_compositions(const Composition& yb, const Composition& xd) {
    const int n = saturation::component_count();
    for (int k = 0; k < n; ++k) {
      const std::size_t i = static_cast<std::size_t>(k);
      x_[k] = (1.0 - q_) * z_[k] + q_ * xd[i];
      y_[k] = q_ * z_[k] + (1.0 - q_) * yb[i];
    }
    NORMALIZE_COMPOSITION(x_);
    NORMALIZE_COMPOSITION(y_);
  }

  // The phase densities of the mixture at the state found; the first failure is returned.
  bool refine_densities() {
    TPRHO(given_, other_, x_, 1, 1, dl_, ierr_, herr_);
    if (ierr_ != 0) return false;
    TPRHO(given_, other_, y_, 2, 1, dv_, ierr_, herr_);
    return ierr_ == 0;
  }

  // The molar vapour fraction of the given quality.
  double molar_fraction() const {
    if (!mass_) return q_;
    const double mx = MIXTURE_MOLAR_MASS(x_);
    const double my = MIXTURE_MOLAR_MASS(y_);
    return (q_ / my) / ((1.0 - q_) / mx + q_ / my);
  }

  const bool at_t_;
  const double given_;
  const double* z_;
  double& other_;
  double& d_;

  bool mass_ = false;
  std::string tag_;
  decltype(&SATT) saturate_ = SATT;
  int icomp_ = 0;
  bool pseudo_pure_ = false;
  Composition incipient_{};
  double tc_ = 0.0, pc_ = 0.0;
};

}  // namespace

void TQFLSH(double t, double q, const double* z, int kq, double& p, double& d, double& dl,
            double& dv, double* x, double* y, double& e, double& h, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr) {
  if (!flash_inputs_accepted(FlashCode("TQ"), t, 1, q, 275, z, ierr, herr)) return;
  double given = q;
  QualityFlash(true, t, given, z, kq, p, d, dl, dv, x, y, e, h, s, cv, cp, w, ierr, herr).run();
  check_flash_state("TQFLSH", 226, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr, herr);
}

void PQFLSH(double p, double q, const double* z, int kq, double& t, double& d, double& dl,
            double& dv, double* x, double* y, double& e, double& h, double& s, double& cv,
            double& cp, double& w, int& ierr, ErrorText& herr) {
  if (!flash_inputs_accepted(FlashCode("PQ"), p, 4, q, 295, z, ierr, herr)) return;
  double given = q;
  QualityFlash(false, p, given, z, kq, t, d, dl, dv, x, y, e, h, s, cv, cp, w, ierr, herr).run();
  check_flash_state("PQFLSH", 226, t, p, d, dl, dv, q, e, h, s, cv, cp, w, ierr, herr);
}

void TQFL2(double t, double q, const double* z, int kq, int ksat, double& pbub, double& pdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& p, double& dl,
           double& dv, double* x, double* y, int& ierr, ErrorText& herr) {
  double q_out = q;
  two_phase_at_temperature(FlashCode("TQ"), t, q, z, kq, ksat, pbub, pdew, dlbub, dvdew, ybub,
                           xdew, p, dl, dv, x, y, q_out, ierr, herr);
}

void PQFL2(double p, double q, const double* z, int kq, int ksat, double& tbub, double& tdew,
           double& dlbub, double& dvdew, double* ybub, double* xdew, double& t, double& dl,
           double& dv, double* x, double* y, int& ierr, ErrorText& herr) {
  double q_out = q;
  two_phase_at_pressure(FlashCode("PQ"), p, q, z, kq, ksat, tbub, tdew, dlbub, dvdew, ybub, xdew,
                        t, dl, dv, x, y, q_out, ierr, herr);
}

}  // namespace vapron
