// SATS: the saturation states whose entropy is a given value. The dew-line entropy can pass a
// local maximum and, near the low end, a local minimum, so up to three vapour-side roots exist;
// the liquid side has one, the melting line up to two. SATURATION_ENTROPY_EXTREMA: those
// extrema.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/saturation/api.h"
#include "properties/saturation/saturation_at_property.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/saturation/saturation_support.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/storage.h"

namespace vapron {
namespace {

using fortran::g12_5;
using saturation::ParabolaPoints;
using saturation::Property;

constexpr double kUnset = 1e-15;  // a saved value below this is not known yet
constexpr int kSlotIterations = 20;
// One budget for all the searches of a run, not for each: vertices spent on an early search are no
// longer there for the later ones.
constexpr int kExtremumVertices = 100;

std::string entropy_text(double s) { return g12_5(s) + " J/mol-K"; }

// A temperature of -1 means that the extremum was not found; its entropy then holds the fallback
// set by the search's constructor. Users therefore test the temperature for being positive before
// they take the point as a bracket end.
struct Extrema {
  double smax = 0.0, tsmax = -1.0, smin = 0.0, tsmin = -1.0, smelt = 0.0, tsmelt = -1.0;
};

// The extremum of the melting-line liquid entropy (search 0), the maximum (1) and the
// low-temperature minimum (2) of the dew-line entropy, by parabola steps that share one count
// of vertices. A search whose vertex has no saturation state finds nothing.
class EntropyExtremumSearch {
 public:
  EntropyExtremumSearch(const double* x, double tc, double dc, double sl, double sv)
      : x_(x), tc_(tc), tmin_(saturation::lower_temperature_limit(x)) {
    // The fallbacks are the values at the ends of the lines: the low-end liquid for smelt, the
    // low-end vapour for smax, and the lower of low-end vapour and critical entropy for smin.
    // Range checks can use them even when no extremum exists.
    const double sc = saturation::property_at(Property::entropy, tc, dc, x);
    e_.smelt = sl;
    e_.smax = sv;
    e_.smin = std::min(sv, sc);
  }

  Extrema run() {
    saturation_call_cache->saturation_nested = 0;
    // A melting-line entropy that falls from the low end has an extremum to look for.
    const saturation::BranchState line = saturation::branch_state(tmin_, x_, 3);
    // Search 0 is skipped unless the melting line answers at the low end and its entropy is lower
    // 1 K above it.
    int first = 1;
    if (std::abs(line.p) > 1e-15) {
      bool ok = true;
      const double s_low = saturation::property_at(Property::entropy, tmin_, line.d, x_);
      const double s_next = line_entropy(tmin_ + 1.0, 3, ok);
      if (line.ierr <= 0 && ok && s_next < s_low) first = 0;
    }
    for (int search = first; search <= 2; ++search) {
      // A failed melting-line search does not stop the dew-line ones, but without a maximum the
      // minimum is not looked for.
      if (!find(search) && search > 0) break;
    }
    return e_;
  }

 private:
  double line_entropy(double t, int kph, bool& ok) const {
    return saturation::line_property(Property::entropy, t, x_, kph, ok);
  }

  bool find(int search) {
    const int kph = search == 0 ? 3 : 2;
    const double low_step = tmin_ / 20.0, high_step = tc_ / 20.0;
    bool ok = true;
    ParabolaPoints pts;
    // Both sets run from hot to cold, the order ParabolaPoints requires. With tc = 300 the maximum
    // starts from 285, 270 and 255; with tmin = 100 the other two searches start from 115, 110 and
    // 105.
    if (search == 1)
      pts.t = {tc_ - high_step, tc_ - 2.0 * high_step, tc_ - 3.0 * high_step};
    else
      pts.t = {tmin_ + 3.0 * low_step, tmin_ + 2.0 * low_step, tmin_ + low_step};
    for (std::size_t k = 0; k < 3; ++k) pts.f[k] = line_entropy(pts.t[k], kph, ok);
    double last_change = 1.0;
    auto evaluate = [&](double t) { return line_entropy(t, kph, ok); };
    for (int vertex = 1;; ++vertex) {
      double v = pts.vertex();
      // Three points on a straight line give a vertex that is not finite, and a vertex below the
      // lower limit lies outside the equation's range; both end the search, as does an exhausted
      // count.
      if (!std::isfinite(v) || v < tmin_ || ++count_ > kExtremumVertices) return false;
      // A vertex above the critical temperature has no saturation state, so the step goes halfway
      // there from the hottest point: with 285 and tc = 300 it becomes 292.5.
      if (v > tc_) v = 0.5 * (pts.t[0] + tc_);
      const double sn = evaluate(v);
      // Kept before take_vertex, which may evaluate the points again and overwrite ok with the
      // result for another temperature.
      const bool vertex_ok = ok;
      if (saturation::take_vertex(pts, v, sn, vertex, previous_, last_change, evaluate) <= 1e-9) {
        if (!vertex_ok) return false;
        store(search, sn, v);
        return true;
      }
    }
  }

  void store(int search, double s, double t) {
    if (search == 0) {
      e_.smelt = s;
      e_.tsmelt = t;
    } else if (search == 1) {
      e_.smax = s;
      e_.tsmax = t;
    } else {
      e_.smin = s;
      e_.tsmin = t;
    }
  }

  const double* x_;
  const double tc_, tmin_;
  Extrema e_;
  int count_ = 0;
  double previous_ = 0.0;
};

using Root = saturation::SaturationRoot;

class SaturationAtEntropy {
 public:
  SaturationAtEntropy(double s, const double* x, int kph, int& ierr, ErrorText& herr)
      : s_(s), x_(x), kph_(kph), ierr_(ierr), herr_(herr) {}

  // nroot counts the filled slots and is not the index of the last one: with an entropy above the
  // dew-line maximum the single root sits in the third slot and the first two stay zero.
  int nroot = 0;
  Root roots[3];

  // The order matters: the low-end entropies need the critical temperature and the lower limit,
  // the extremum search needs the low-end entropies, and the range check needs both.
  void run() {
    SaturationCallCache& c = *saturation_call_cache;
    c.saturation_nested = 0;
    ierr_ = 0;
    herr_.blank();
    i_ = PURE_COMPONENT_INDEX(x_);
    pure_ = i_ != 0;
    dm_ = saturation::envelope_extreme(MAXT, x_).d;
    const saturation::CriticalPoint cp = saturation::critical_point(x_);
    if (cp.ierr > 0) {
      report(160, "[SATS error 160] " + saturation::head(cp.herr, 237));
      return;
    }
    tc_ = cp.t;
    dc_ = cp.d;
    sc_ = saturation::property_at(Property::entropy, tc_, dc_, x_);
    tlow_ = saturation::lower_temperature_limit(x_);
    if (pure_) tlow_ = std::max(tlow_, component_constants.ttpn[i_]);
    low_end_values();
    // A search that found no maximum stores -1, which is not near zero, so it counts as known and
    // is not repeated on the next call.
    if (std::abs(c.sats_smax_temperature) < kUnset) {
      const Extrema e = EntropyExtremumSearch(x_, tc_, dc_, sl_, sv_).run();
      c.sats_smax = e.smax;
      c.sats_smax_temperature = e.tsmax;
      c.sats_smin = e.smin;
      c.sats_smin_temperature = e.tsmin;
      c.sats_smelt = e.smelt;
      c.sats_smelt_temperature = e.tsmelt;
    }
    extrema_ = {c.sats_smax,  c.sats_smax_temperature, c.sats_smin, c.sats_smin_temperature,
                c.sats_smelt, c.sats_smelt_temperature};

    // The melting and sublimation lines are followed for a pure fluid only. Otherwise the entropy
    // alone picks the branch, liquid below the critical entropy and vapour from there up, whatever
    // phase was asked; search_slot drops a root of the wrong phase.
    int kr = kph_ == 3 && pure_ ? 3 : kph_ == 4 && pure_ ? 4 : s_ < sc_ ? 1 : 2;
    if (!in_range(kr)) return;
    search_all(kr);
    finish();
  }

 private:
  void low_end_values() {
    SaturationCallCache& c = *saturation_call_cache;
    if (std::abs(c.sats_liquid_s_low) < kUnset) {
      const saturation::LowEnd e = saturation::low_end(tlow_, tc_, x_, i_);
      sl_ = saturation::property_at(Property::entropy, e.t_liquid, e.dl, x_);
      sv_ = saturation::property_at(Property::entropy, e.t_vapour, e.dv, x_);
      // Values of a failed saturation call serve this call only.
      if (e.ok) {
        c.sats_liquid_s_low = sl_;
        c.sats_vapour_s_low = sv_;
      }
      return;
    }
    sl_ = c.sats_liquid_s_low;
    sv_ = c.sats_vapour_s_low;
  }

  bool in_range(int kr) {
    const Extrema& e = extrema_;
    const std::string given = "; s =" + entropy_text(s_);
    if (kr == 4 && s_ < sv_) {
      report(8, "[SATS error  8] entropy less than triple point entropy" + given +
                    ", smin =" + entropy_text(sv_));
      return false;
    }
    // The melting line may dip below its low-end value. With sl_ = 60 and smelt = 58, an entropy
    // of 59 is accepted on the melting line but rejected on the liquid side.
    if (s_ < sl_ && !(kr == 3 && s_ >= e.smelt)) {
      const double smin = kr == 3 && sl_ > e.smelt ? e.smelt : sl_;
      report(2, "[SATS error  2] entropy below minimum entropy" + given +
                    ", smin =" + entropy_text(smin));
      return false;
    }
    // Both values must be exceeded, since the dew-line entropy can rise again towards the low end.
    // With smax = 180 and sv_ = 200, 190 still has a cold root and 210 has none.
    if (s_ > e.smax && s_ > sv_ && kr <= 2) {
      report(4, "[SATS error  4] entropy greater than maximum entropy" + given +
                    ", smax =" + entropy_text(std::max(sv_, e.smax)));
      return false;
    }
    return true;
  }

  // The first root's slot and reference point, then the further slots the extrema call for.
  void search_all(int kr) {
    const Extrema& e = extrema_;
    int slot = 1;
    double tref = tc_, f0 = sc_ - s_;
    if (kr == 3) {
      tref = e.tsmelt > 0.0 ? e.tsmelt : tlow_;
      f0 = (e.tsmelt > 0.0 ? e.smelt : sl_) - s_;
    } else if (kr == 4) {
      tref = tlow_;
      // Above the local maximum the only vapour root lies on the cold side of the minimum, so the
      // search goes straight to slot 3 from the low end.
      f0 = sv_ - s_;
    } else if (s_ > e.smax && e.tsmax > 0.0) {
      tref = tlow_;
      f0 = sv_ - s_;
      kr = 2;
      slot = 3;
    }
    bool from_envelope = false;
    if (kr <= 2 && saturation::envelope_stored()) {
      // The envelope root search starts at a low density for the cold root and at the critical
      // density otherwise, so that it heads for the wanted part of the curve.
      const double start = s_ > e.smax && e.tsmax > 0.0 ? 0.01 : dc_;
      const saturation::EnvelopeStart env = saturation::envelope_start(
          saturation::envelope_entropy_column(), s_, start, dc_, dm_, 1.0, 0, x_);
      if (env.ok) {
        tref = env.t;
        f0 = saturation::property_at(Property::entropy, env.t, env.d, x_) - s_;
        // Only the code -2 is taken over: it makes branch_state ask the mixture solver directly
        // instead of SATT.
        if (env.kph < 0) kr = env.kph;
        from_envelope = true;
      }
    }
    for (;;) {
      if (!search_slot(kr, slot, tref, f0, from_envelope)) return;
      // The envelope start belongs to the first slot; later slots refer to an extremum or to the
      // low end.
      from_envelope = false;
      const bool vapour_roots =
          (kph_ == 0 || kph_ == 2) && e.tsmax > 0.0 && e.smin < s_ && s_ < e.smax;
      if (vapour_roots && slot == 1 && e.tsmin > 0.0) {
        slot = 2;
        kr = 2;
        tref = e.tsmin;
        f0 = e.smin - s_;
      } else if (vapour_roots && slot == 1 && s_ > sv_) {
        // No minimum above the low end: the root below the maximum lies above the low end.
        slot = 2;
        kr = 2;
        tref = tlow_;
        f0 = sv_ - s_;
      } else if (vapour_roots && slot == 2 && s_ < sv_) {
        slot = 3;
        kr = 2;
        tref = tlow_;
        f0 = sv_ - s_;
      } else if (kph_ == 3 && pure_ && slot == 1 && e.tsmelt > 0.0 && e.smelt < s_ && s_ < sl_) {
        slot = 2;
        kr = 3;
        tref = tlow_;
        f0 = sl_ - s_;
      } else {
        return;
      }
    }
  }

  // One slot's search and its storing; false when a non-positive saturation pressure ends
  // the call.
  bool search_slot(int kr, int slot, double tref, double f0, bool from_envelope) {
    // The sign only selects the solver, so a dew point found with -2 is returned as phase 2.
    Root r{std::abs(kr)};
    bool end_call = false;
    if (!search(kr, slot, tref, f0, from_envelope, r, end_call)) {
      if (end_call) return false;
      // A slot that did not converge keeps its phase code with a zero state, and the search moves
      // on to the next slot.
      r.t = r.p = r.d = 0.0;
      report(163,
             "[SATS error 163] iteration for saturation state given entropy did not "
             "converge for all roots; s =" +
                 entropy_text(s_));
    }
    if (kph_ == std::abs(kr) || kph_ == 0) {
      ++nroot;
      roots[slot - 1] = r;
    }
    return true;
  }

  // The ends of a slot's bracket: the reference point and, on the vapour side, the extremum
  // on the other side of the root.
  void bracket_ends(int kr, int slot, double tref, double f0) {
    const Extrema& e = extrema_;
    // Both ends are cleared first, because those of the previous slot enclose a different root.
    negative_ = positive_ = {};
    (f0 < 0.0 ? negative_ : positive_) = {true, tref};
    // The extremum bounding the slot, when its residual has the other sign: the maximum for
    // slots 1 and 2, the minimum for slot 3.
    if (std::abs(kr) == 2 && e.tsmax > 0.0) {
      const double t_other = slot == 3 ? e.tsmin : e.tsmax;
      const double f_other = (slot == 3 ? e.smin : e.smax) - s_;
      // An extremum with a residual of the same sign would not enclose the root, so it is left
      // out. For a target of 160, a critical entropy of 140 gives -20 and a maximum of 180 gives
      // +20: the root lies between them.
      if (t_other > 0.0 && (f0 < 0.0) != (f_other < 0.0))
        (f_other < 0.0 ? negative_ : positive_) = {true, t_other};
    }
    if (kr == 3 && slot == 2) (f0 < 0.0 ? positive_ : negative_) = {true, e.tsmelt};
  }

  // Temperatures of -1 stand for extrema not found and must not enter the midpoint.
  bool ends_positive() const {
    return negative_.known && positive_.known && negative_.t > 0.0 && positive_.t > 0.0;
  }
  double ends_middle() const { return 0.5 * (negative_.t + positive_.t); }

  // The second secant point must differ from tref, or the first step has no slope. Hence the 0.1 K
  // offset from an envelope state and the factors off 1 elsewhere; the sublimation line starts
  // below the low end.
  double start_temperature(int kr, double tref, bool from_envelope) const {
    const Extrema& e = extrema_;
    if (from_envelope) return tref - 0.1;
    switch (kr) {
      case 1:
        return saturation::k095 * tc_;
      case 3:
        if (ends_positive()) return ends_middle();
        return saturation::k105 * (e.tsmelt > 0.0 ? e.tsmelt : tlow_);
      case 4:
        return saturation::k095 * tlow_;
      default:
        return ends_positive() ? ends_middle() : saturation::k085 * tc_;
    }
  }

  bool search(int kr, int slot, double tref, double f0, bool from_envelope, Root& r,
              bool& end_call) {
    bracket_ends(kr, slot, tref, f0);
    double t2 = start_temperature(kr, tref, from_envelope);
    double t1 = tref, f1 = f0;
    for (int n = 1; n <= kSlotIterations; ++n) {
      // The loosened tolerance is a member and stays for later slots: 1e-6 becomes 1e-5, and 1e-4
      // if another slot also reaches its tenth iteration.
      if (n == 10) tolerance_ *= 10.0;
      const saturation::BranchState st = saturation::branch_state(t2, x_, kr);
      // Written as a negation so that a pressure that is not a number also ends the call.
      if (!(st.p > 0.0) && st.ierr == 0) {
        end_call = true;
        return false;
      }
      const double f = saturation::property_at(Property::entropy, t2, st.d, x_) - s_;
      if (std::abs(f) < tolerance_) {
        r.t = t2;
        r.p = st.p;
        r.d = st.d;
        return true;
      }
      (f < 0.0 ? negative_ : positive_) = {true, t2};
      tn_ = saturation::secant_step(t1, f1, t2, f, tn_);
      const double lo = std::min(negative_.t, positive_.t);
      const double hi = std::max(negative_.t, positive_.t);
      // A secant step that leaves the bracket is replaced by bisection, but only while the
      // residual is above 1e4 tolerances, 0.01 J/mol-K at first; closer in, the secant is trusted.
      if (negative_.known && positive_.known && std::abs(f) > 1e4 * tolerance_ &&
          (tn_ < lo || tn_ > hi)) {
        tn_ = 0.5 * (lo + hi);
      } else if (tn_ < tlow_ && kr != 4) {
        tn_ = tlow_;
      } else if (pure_ && tn_ <= tlow_ / 10.0) {
        return false;
      }
      if (!std::isfinite(tn_)) return false;
      t1 = t2;
      f1 = f;
      t2 = tn_;
    }
    return false;
  }

  void finish() {
    if (nroot == 0 && ierr_ == 0) {
      report(1, "[SATS error  1] no roots found for specified phase; s =" + entropy_text(s_));
      return;
    }
    // Only a single melting-line root is checked against the limits of the equation of state; with
    // an error already reported, the check would overwrite it.
    if (kph_ != 3 || nroot != 1 || ierr_ != 0) return;
    const Root& r = roots[0];
    double tmin = 0.0, tmax = 0.0, dmax = 0.0, pmax = 0.0;
    CHECK_LIMITS(ModelCode("EOS"), r.t, r.d, r.p, x_, tmin, tmax, dmax, pmax, ierr_, herr_);
    if (ierr_ != 0) ERROR_MESSAGE_TIDY(ierr_, herr_);
  }

  void report(int number, const std::string& text) {
    saturation::report(number, text, ierr_, herr_);
  }

  struct End {
    bool known = false;
    double t = 0.0;
  };

  const double s_;
  const double* x_;
  const int kph_;
  int& ierr_;
  ErrorText& herr_;

  bool pure_ = false;
  int i_ = 0;
  double dm_ = 0.0, tc_ = 0.0, dc_ = 0.0, sc_ = 0.0, tlow_ = 0.0, sl_ = 0.0, sv_ = 0.0;
  Extrema extrema_;
  End negative_, positive_;
  // Carried from one slot to the next within a call.
  double tolerance_ = 1e-6, tn_ = 0.0;
};

}  // namespace

void SATS(double s, const double* x, int kph, int& nroot, int& k1, double& t1, double& p1,
          double& d1, int& k2, double& t2, double& p2, double& d2, int& k3, double& t3, double& p3,
          double& d3, int& ierr, ErrorText& herr) {
  // Rejected input returns before any root argument is written.
  if (!checks::accept("SATS", {checks::entropy(s, 2)}, x, 2, ierr, herr)) return;
  SaturationAtEntropy sats(s, x, kph, ierr, herr);
  sats.run();
  nroot = sats.nroot;
  saturation::put_root(sats.roots[0], k1, t1, p1, d1);
  saturation::put_root(sats.roots[1], k2, t2, p2, d2);
  saturation::put_root(sats.roots[2], k3, t3, p3, d3);
  saturation::check_root("SATS", 163, k1, t1, p1, d1, ierr, herr);
  saturation::check_root("SATS", 163, k2, t2, p2, d2, ierr, herr);
  saturation::check_root("SATS", 163, k3, t3, p3, d3, ierr, herr);
}

// Extrema not found still return with ierr = 0, so the caller must look for a temperature of -1.
// The result is not saved in the call cache, so each call searches anew.
void SATURATION_ENTROPY_EXTREMA(const double* x, double& smax, double& tsmax, double& smin,
                                double& tsmin, double& smelt, double& tsmelt, int& ierr,
                                ErrorText& herr) {
  const saturation::CriticalPoint c = saturation::critical_point(x);
  if (c.ierr > 0) {
    smax = smin = smelt = 0.0;
    tsmax = tsmin = tsmelt = -1.0;
    ierr = c.ierr;
    herr = c.herr;
    return;
  }
  ierr = 0;
  herr.blank();
  const SaturationCallCache& cache = *saturation_call_cache;
  // The low-end entropies are read from the call cache as they stand, not computed here; SATS is
  // what fills them.
  const Extrema e =
      EntropyExtremumSearch(x, c.t, c.d, cache.sats_liquid_s_low, cache.sats_vapour_s_low).run();
  smax = e.smax;
  tsmax = e.tsmax;
  smin = e.smin;
  tsmin = e.tsmin;
  smelt = e.smelt;
  tsmelt = e.tsmelt;
}

}  // namespace vapron
