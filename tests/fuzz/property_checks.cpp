/*
 * Runs one engine routine per function and checks what comes back against rules that hold for any
 * input. A wrapper calls the routine first, then builds a Call with the inputs, hands it the error
 * pair and, on success, tests the outputs; a broken rule ends in violation(). The pure-fluid
 * wrappers return the State even when the routine refused, so that tp_round_trip can feed one
 * flash into others and read their ierr. The routines work on the engine's global setup, so a
 * LibraryFluids::setup or setup_file has to come first, and fluid_facts or blend_facts must
 * describe that same setup.
 */
#include "tests/fuzz/property_checks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include "properties/api.h"
#include "tests/fuzz/fuzz_support.h"

namespace vapron::fuzz {
namespace {

// The values a transport or interfacial routine gives for a property without a model or not
// computed; they come with ierr 0 by contract.
constexpr double kNoModel = -9999910.0;
constexpr double kNotComputed = -9999990.0;
// Matched by exact equality. A value that is merely close to one of these is treated as a real
// property and, being negative, fails the sign checks of the callers.
constexpr double kSentinels[] = {kNoModel, kNotComputed, -9999000.0, -999.0};
// Single-phase quality codes: vapour, liquid, supercritical.
constexpr double kVapourCode = 998.0;
constexpr double kLiquidCode = -998.0;
constexpr double kSupercriticalCode = 999.0;

// NaN equals nothing in the list, so it is no sentinel and goes on to the finiteness check.
bool is_sentinel(double v) {
  return std::find(std::begin(kSentinels), std::end(kSentinels), v) != std::end(kSentinels);
}

// One call with its inputs, for the report of a broken rule. The rule names the routine, the
// kind of its inputs (not finite, zero or tiny, or ordinary) and what went wrong.
class Call {
 public:
  // The initializer of text_ reads the member routine_, not the parameter, which has been moved
  // from by then. This works because routine_ is declared before text_; swapping the two fields
  // would read a string not yet constructed.
  Call(std::string routine, std::initializer_list<std::pair<const char*, double>> inputs)
      : routine_(std::move(routine)), text_(routine_ + "(") {
    bool first = true;
    for (const auto& [name, value] : inputs) {
      text_ += (first ? "" : ", ") + std::string(name) + " = " + number(value);
      first = false;
      // A non-finite value overrides whatever kind was found before, while a tiny one counts only
      // if nothing was found yet. So (0, NaN) and (NaN, 0) both give "a non-finite input". Integer
      // codes pass through here as doubles too: t = 300 with kph = 0 is reported as a zero or tiny
      // input, t = 300 with kph = 1 as ordinary.
      if (!std::isfinite(value)) {
        inputs_ = "a non-finite input";
      } else if (inputs_.empty() && std::abs(value) < 1e-100) {
        inputs_ = "a zero or tiny input";
      }
    }
    text_ += ")";
    if (inputs_.empty()) inputs_ = "ordinary inputs";
  }

  // The composition x (entries 1..nc) joins the inputs. Compositions have kinds of their own: a
  // zero fraction is an absent component, and fractions below zero or that do not sum to 1 are
  // no composition.
  void composition(const Composition& x, int nc) {
    // Drops the closing parenthesis written by the constructor, so that x lands inside the
    // argument list; the "))" below closes both x and the list.
    text_.pop_back();
    text_ += ", x = (";
    double sum = 0.0;
    bool fractions = true, finite = true;
    for (int i = 0; i < nc; ++i) {
      text_ += (i > 0 ? ", " : "") + number(x[i]);
      finite = finite && std::isfinite(x[i]);
      fractions = fractions && x[i] >= 0.0;
      sum += x[i];
    }
    text_ += "))";
    // NaN also fails the test for fractions, so finiteness is asked first. A non-finite t or D
    // found by the constructor is kept, but a zero or tiny one gives way: D = 0 with x = (1.1,
    // -0.1) is reported as no composition, although the sum is 1.
    if (!finite) {
      inputs_ = "a non-finite input";
    } else if (inputs_ != "a non-finite input" && (!fractions || std::abs(sum - 1.0) > 1e-9)) {
      inputs_ = "fractions that are no composition";
    }
  }

  // Success by the error pair: ierr 0, or a warning whose results are kept.
  bool succeeded(int ierr, const ErrorText& herr) {
    // The pair is stored before anything is judged, so that a later fail() can print it even for a
    // successful call. A negative ierr is a warning and needs no message here; a positive one
    // without text is itself a broken rule.
    ierr_ = ierr;
    herr_ = std::string(herr.message());
    if (ierr > 0 && herr_.empty()) fail("an error number without a message");
    return ierr <= 0;
  }

  // The first text holds the routine, the kind of inputs and the rule but no input values, so two
  // inputs that break one rule in the same way give the same headline; the numbers go into the
  // second text. The [[noreturn]] promise rests on violation() not returning.
  [[noreturn]] void fail(const std::string& rule, const std::string& detail = "") const {
    violation(routine_ + " with " + inputs_ + ": " + rule,
              "  " + text_ + " -> ierr " + std::to_string(ierr_) + " \"" + herr_ + "\"" +
                  (detail.empty() ? "" : "\n  " + detail) + outputs_);
  }

  // The outputs, listed in the report.
  void outputs(const std::string& text) { outputs_ = "\n  outputs: " + text; }
  // Replaces any earlier list. Call it before the checks, since fail() prints only what is stored
  // at that moment. The leading newline lets fail() append the text directly after the detail.
  void outputs(std::initializer_list<std::pair<const char*, double>> values) {
    outputs_ = "\n  outputs:";
    for (const auto& [name, value] : values)
      outputs_ += " " + std::string(name) + " = " + number(value);
  }

  void finite(const char* name, double v) const {
    if (!std::isfinite(v)) fail(std::string(name) + " is not finite");
  }
  // Finiteness comes first because +infinity would pass the comparison with zero.
  void positive(const char* name, double v) const {
    finite(name, v);
    if (!(v > 0.0)) fail(std::string(name) + " is not positive");
  }
  // Zero passes, and so does -0.0, which does not compare below zero.
  void non_negative(const char* name, double v) const {
    finite(name, v);
    if (v < 0.0) fail(std::string(name) + " is negative");
  }
  // got within the tolerance of want.
  void close(const char* what, double got, double want, double tolerance) const {
    // Written as a negated <= so that NaN in got, want or the tolerance fails; with a plain > it
    // would slip through. Two equal infinities fail as well, as their difference is NaN.
    if (!(std::abs(got - want) <= tolerance))
      fail(std::string(what) + " disagrees", number(got) + " against " + number(want) +
                                                 " (tolerance " + number(tolerance) + ")");
  }

 private:
  std::string routine_;
  std::string text_;
  std::string inputs_;
  // Stays 0, with an empty message, for routines that return no error pair, such as
  // NUMERICAL_FUGACITY_TDX.
  int ierr_ = 0;
  std::string herr_;
  std::string outputs_;
};

void list_outputs(Call& call, const State& s) {
  call.outputs({{"t", s.t}, {"p", s.p}, {"D", s.d}, {"Dl", s.dl}, {"Dv", s.dv}, {"q", s.q},
                {"e", s.e}, {"h", s.h}, {"s", s.s}, {"cv", s.cv}, {"cp", s.cp}, {"w", s.w}});
}

// Both ends belong to the two-phase range: a saturated liquid (q = 0) or vapour (q = 1) must have
// both phase densities. NaN is not two-phase.
bool two_phase(double q) { return q >= 0.0 && q <= 1.0; }
// The quality flashes read a quality within 1e-8 of 0 or 1 as the saturated state.
bool quality_accepted(double q) { return q >= -1e-8 && q <= 1.0 + 1e-8; }
// The codes lie far outside 0..1, so a state cannot satisfy this and two_phase at once.
bool single_phase_code(double q) {
  return q == kVapourCode || q == kLiquidCode || q == kSupercriticalCode;
}

// Inside the range of the equation of state, without even a warning.
bool inside_range(double t, double d, double p) {
  // The four limits are required output arguments of CHECK_LIMITS and are not used; only ierr
  // decides, and a negative one counts as outside.
  double tmin, tmax, dmax, pmax;
  int ierr = 0;
  ErrorText herr;
  CHECK_LIMITS(ModelCode("EOS"), t, d, p, kPure.data(), tmin, tmax, dmax, pmax, ierr, herr);
  return ierr == 0;
}

// The range check makes a temperature above 1.5 times the upper limit an error, so no
// saturation or melting state lies there. (The flashes may go further: the dilute gas of
// TDFLSH has no range check.)
void expect_within_extrapolation(const Call& call, const FluidFacts& f, double t) {
  // An upper limit of zero switches the check off, as every positive temperature would fail it.
  // With tmax = 400, 600 still passes and 601 fails.
  if (f.tmax > 0.0 && t > 1.5 * f.tmax)
    call.fail("a state above 1.5 times the upper temperature limit");
}

// A successful flash: every output finite, a positive temperature and density, a pressure
// not below zero, and phase densities for a state that has two phases.
void expect_state(Call& call, const State& s) {
  // Listed before the first check so that each failure below shows the whole state.
  list_outputs(call, s);
  for (const auto& [name, v] : {std::pair{"t", s.t}, {"p", s.p}, {"D", s.d}, {"Dl", s.dl},
                                {"Dv", s.dv}, {"q", s.q}, {"e", s.e}, {"h", s.h}, {"s", s.s},
                                {"cv", s.cv}, {"cp", s.cp}, {"w", s.w}, {"x[1]", s.x[0]},
                                {"y[1]", s.y[0]}})
    call.finite(name, v);
  call.positive("t", s.t);
  call.positive("D", s.d);
  call.non_negative("p", s.p);
  call.non_negative("Dl", s.dl);
  call.non_negative("Dv", s.dv);
  // A single-phase state may leave Dl or Dv at zero, which the checks above allow; with two phases
  // a zero would mean that one of them was not solved.
  if (two_phase(s.q)) {
    call.positive("Dl of a two-phase state", s.dl);
    call.positive("Dv of a two-phase state", s.dv);
  }
}

// A single-phase state inside the range agrees with the equation at its own t and D.
void expect_consistent(Call& call, const State& s, bool check_h, bool check_s, bool check_e) {
  // States with a quality of 0..1 are skipped because the equation at their overall density does
  // not describe a mixture of two phases. The pressure is compared for the rest; the flags choose
  // which of h, s and e join it. A flash that was given h, for example, must have found a t and D
  // at which the equation returns that h.
  if (!single_phase_code(s.q) || !inside_range(s.t, s.d, s.p)) return;
  double p = 0.0, e = 0.0, h = 0.0, entropy = 0.0, cv = 0.0, cp = 0.0, w = 0.0, hjt = 0.0;
  PROPERTIES_TDX(s.t, s.d, kPure.data(), p, e, h, entropy, cv, cp, w, hjt);
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(kPure.data(), r);
  // The zero of h is a matter of the reference state, so a tolerance relative to h alone would
  // vanish near it; r * t gives it a floor. With h = 0, r = 8.314 and t = 300 it is 1e-6 * 2494.2
  // + 1e-6, about 0.0025. The entropy tolerance uses r in the same way.
  const double energy_scale = 1e-6 * (std::abs(s.h) + r * s.t) + 1e-6;
  call.close("p(t, D)", p, s.p, 1e-5 * s.p + 1e-6);
  if (check_h) call.close("h(t, D)", h, s.h, energy_scale);
  if (check_e) call.close("e(t, D)", e, s.e, energy_scale);
  if (check_s) call.close("s(t, D)", entropy, s.s, 1e-6 * (std::abs(s.s) + r) + 1e-9);
}

// kph is the branch the state lies on, which for SATD is the root found and not the one asked for.
// Codes 3 (melting) and 4 (sublimation) return early, because the limits at the critical and
// triple points below hold for liquid and vapour only.
void expect_saturation(Call& call, const FluidFacts& f, const State& s, int kph) {
  call.outputs({{"t", s.t}, {"p", s.p}, {"Dl", s.dl}, {"Dv", s.dv}});
  call.positive("t", s.t);
  expect_within_extrapolation(call, f, s.t);
  if (kph == 3 || kph == 4) {
    // The solid phase has no density in the engine: zeros are meant there.
    call.non_negative("Dl", s.dl);
    call.non_negative("Dv", s.dv);
    if (kph == 3) {
      call.positive("melting pressure", s.p);
    } else {
      call.non_negative("sublimation pressure", s.p);
    }
    return;
  }
  call.positive("p", s.p);
  call.positive("Dl", s.dl);
  call.positive("Dv", s.dv);
  // Within 1e-6 of either end the iterations may land on either side.
  if (s.t > f.tc * (1.0 + 1e-6)) call.fail("a saturation state above the critical temperature");
  // The lower of the two temperatures is used, so that an equation reaching below the triple point
  // is not blamed for it. With ttrp = 170 and tmin = 169, anything from 168.999831 up passes.
  const double low = std::min(f.ttrp, f.tmin);
  if (s.t < low * (1.0 - 1e-6)) call.fail("a saturation state below the triple point");
  // Catches the trivial solution, where both phases converge to one density and the equilibrium
  // conditions hold without a phase change. Closer than 0.1 % to tc the two densities really do
  // approach each other, so the test stops there: at tc = 300 it applies below 299.7.
  if (s.t < 0.999 * f.tc && !(s.dl > s.dv * (1.0 + 1e-6)))
    call.fail("liquid and vapour of one density well below the critical point");
}

}  // namespace

// Sets up one fluid and takes HMX.bnc from the folder of its file. A failure is left to the caller
// in ierr and herr, while LibraryFluids::setup treats it as a violation.
void setup_file(const std::filesystem::path& file, int& ierr, ErrorText& herr) {
  std::array<PathText, kMaxComponents> names;
  names[0].assign(file.string());
  ModelCode reference("DEF");
  SETUP(1, names, PathText((file.parent_path() / "HMX.bnc").string()), reference, ierr, herr);
}

// Each setup switches to the other of two folders with the same files, so two setups in a row do
// not give SETUP the same path, even for the same names. The overload for a single name shares
// turn_ and keeps up the alternation. names may hold at most kMaxComponents entries, the size of
// files.
void LibraryFluids::setup(std::span<const std::string_view> names) {
  turn_ = 1 - turn_;
  const std::filesystem::path folder = scratch_.path() / std::to_string(turn_);
  std::array<PathText, kMaxComponents> files;
  int nc = 0;
  std::string listed;
  for (std::string_view name : names) {
    files[static_cast<std::size_t>(nc++)].assign((folder / name).string());
    listed += " " + std::string(name);
  }
  int ierr = 0;
  ErrorText herr;
  ModelCode reference("DEF");
  SETUP(nc, files, PathText((folder / "HMX.bnc").string()), reference, ierr, herr);
  if (ierr > 0)
    violation("SETUP of a library blend failed", listed + ": " + std::string(herr.message()));
}

// Both folders are filled here, before the first setup can ask for either.
LibraryFluids::LibraryFluids() {
  for (const char* folder : {"0", "1"}) link_files(VAPRON_FLUIDS, scratch_.path() / folder);
}

void LibraryFluids::setup(std::string_view name) {
  turn_ = 1 - turn_;
  const std::filesystem::path file = scratch_.path() / std::to_string(turn_) / name;
  int ierr = 0;
  ErrorText herr;
  setup_file(file, ierr, herr);
  if (ierr > 0)
    violation("SETUP of a library fluid failed", file.string() + ": " + std::string(herr.message()));
}

// Needs the fluid already set up as component 1. The order matters: sat_t checks its result
// against tc, ttrp and tmin in f, so the constants and limits are read before it, and its
// densities are then needed for the ranges of h, s and e.
FluidFacts fluid_facts() {
  FluidFacts f;
  double wmm, zc, acf, dip, rgas;
  COMPONENT_CONSTANTS(1, wmm, f.ttrp, f.tnbp, f.tc, f.pc, f.dc, zc, acf, dip, rgas);
  MODEL_LIMITS(ModelCode("EOS"), kPure.data(), f.tmin, f.tmax, f.dmax, f.pmax);
  // The higher of the two temperatures, so that the point lies both on the vapour pressure curve
  // and inside the equation's range.
  const double low = std::max(f.ttrp, f.tmin);
  const State trp = sat_t(f, low, 1);
  if (trp.ierr <= 0) {
    f.ptrp = trp.p;
    f.dltrp = trp.dl;
    f.dvtrp = trp.dv;
  }
  // The corners of the range and the saturated liquid and vapour at the low end.
  f.hmin = f.smin = f.emin = 1e300;
  // The ranges start inverted, so the first accepted point sets both ends.
  f.hmax = f.smax = f.emax = -1e300;
  const auto take = [&f](double t, double d) {
    // Drops NaN as well as zero, so saturation densities that were not found leave their points
    // out instead of reaching the equation.
    if (!(t > 0.0 && d > 0.0)) return;
    double p, e, h, s, cv, cp, w, hjt;
    PROPERTIES_TDX(t, d, kPure.data(), p, e, h, s, cv, cp, w, hjt);
    if (!std::isfinite(h) || !std::isfinite(s) || !std::isfinite(e)) return;
    f.hmin = std::min(f.hmin, h);
    f.hmax = std::max(f.hmax, h);
    f.smin = std::min(f.smin, s);
    f.smax = std::max(f.smax, s);
    f.emin = std::min(f.emin, e);
    f.emax = std::max(f.emax, e);
  };
  take(low, f.dltrp);
  take(low, f.dvtrp);
  take(low, f.dmax);
  // A dilute gas at the upper temperature limit, usually the high end of the entropy.
  take(f.tmax, 1e-4);
  take(f.tmax, f.dc);
  // take() updates the three ranges together, so hmin > hmax means that no point was accepted; all
  // are then set to zero rather than left at 1e300 and -1e300.
  if (f.hmin > f.hmax) f.hmin = f.hmax = f.smin = f.smax = f.emin = f.emax = 0.0;
  return f;
}

// The pattern of the flashes below: the inputs are stored in s, the routine fills in the rest, and
// a refused call returns early with its ierr and no check of the numbers. Only the pressure is
// compared with the equation here.
State tp_flash(const FluidFacts&, double t, double p) {
  State s;
  s.t = t;
  s.p = p;
  TPFLSH(t, p, kPure.data(), s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.h, s.s, s.cv,
         s.cp, s.w, s.ierr, s.herr);
  Call call("TPFLSH", {{"t", t}, {"p", p}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, false, false, false);
  return s;
}

State ph_flash(const FluidFacts&, double p, double h) {
  State s;
  s.p = p;
  s.h = h;
  PHFLSH(p, h, kPure.data(), s.t, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.s, s.cv,
         s.cp, s.w, s.ierr, s.herr);
  Call call("PHFLSH", {{"p", p}, {"h", h}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, true, false, false);
  return s;
}

State ps_flash(const FluidFacts&, double p, double entropy) {
  State s;
  s.p = p;
  s.s = entropy;
  PSFLSH(p, entropy, kPure.data(), s.t, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.h,
         s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("PSFLSH", {{"p", p}, {"s", entropy}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, false, true, false);
  return s;
}

State pe_flash(const FluidFacts&, double p, double e) {
  State s;
  s.p = p;
  s.e = e;
  PEFLSH(p, e, kPure.data(), s.t, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.h, s.s, s.cv,
         s.cp, s.w, s.ierr, s.herr);
  Call call("PEFLSH", {{"p", p}, {"e", e}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, false, false, true);
  return s;
}

// TQFLSH does not write s.q, so expect_state sees the quality that was asked for. Refusing a q
// outside 0..1 is fine; accepting it is the violation, apart from the 1e-8 margin: -1e-8 may
// succeed, -0.2 may not.
State tq_flash(const FluidFacts&, double t, double q, int kq) {
  State s;
  s.t = t;
  s.q = q;
  TQFLSH(t, q, kPure.data(), kq, s.p, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.e, s.h, s.s,
         s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("TQFLSH", {{"t", t}, {"q", q}, {"kq", kq}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  if (!quality_accepted(q)) call.fail("a quality outside 0..1 accepted");
  return s;
}

State pq_flash(const FluidFacts&, double p, double q, int kq) {
  State s;
  s.p = p;
  s.q = q;
  PQFLSH(p, q, kPure.data(), kq, s.t, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.e, s.h, s.s,
         s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("PQFLSH", {{"p", p}, {"q", q}, {"kq", kq}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  if (!quality_accepted(q)) call.fail("a quality outside 0..1 accepted");
  return s;
}

// With t and D given there is nothing to solve for in a single phase, so p, h, s and e must all
// match the equation.
State td_flash(const FluidFacts&, double t, double d) {
  State s;
  s.t = t;
  s.d = d;
  TDFLSH(t, d, kPure.data(), s.p, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.h, s.s, s.cv,
         s.cp, s.w, s.ierr, s.herr);
  Call call("TDFLSH", {{"t", t}, {"D", d}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, true, true, true);
  return s;
}

State pd_flash(const FluidFacts&, double p, double d) {
  State s;
  s.p = p;
  s.d = d;
  PDFLSH(p, d, kPure.data(), s.t, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.h, s.s, s.cv,
         s.cp, s.w, s.ierr, s.herr);
  Call call("PDFLSH", {{"p", p}, {"D", d}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, true, true, true);
  return s;
}

State dh_flash(const FluidFacts&, double d, double h) {
  State s;
  s.d = d;
  s.h = h;
  DHFLSH(d, h, kPure.data(), s.t, s.p, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.s, s.cv,
         s.cp, s.w, s.ierr, s.herr);
  Call call("DHFLSH", {{"D", d}, {"h", h}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, true, false, false);
  return s;
}

State ds_flash(const FluidFacts&, double d, double entropy) {
  State s;
  s.d = d;
  s.s = entropy;
  DSFLSH(d, entropy, kPure.data(), s.t, s.p, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.h,
         s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("DSFLSH", {{"D", d}, {"s", entropy}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, false, true, false);
  return s;
}

State de_flash(const FluidFacts&, double d, double e) {
  State s;
  s.d = d;
  s.e = e;
  DEFLSH(d, e, kPure.data(), s.t, s.p, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.h, s.s, s.cv,
         s.cp, s.w, s.ierr, s.herr);
  Call call("DEFLSH", {{"D", d}, {"e", e}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, false, false, true);
  return s;
}

State th_flash(const FluidFacts&, double t, double h, int kr) {
  State s;
  s.t = t;
  s.h = h;
  THFLSH(t, h, kPure.data(), kr, s.p, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e, s.s,
         s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("THFLSH", {{"t", t}, {"h", h}, {"kr", kr}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, true, false, false);
  return s;
}

State ts_flash(const FluidFacts&, double t, double entropy, int kr) {
  State s;
  s.t = t;
  s.s = entropy;
  TSFLSH(t, entropy, kPure.data(), kr, s.p, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e,
         s.h, s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("TSFLSH", {{"t", t}, {"s", entropy}, {"kr", kr}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, false, true, false);
  return s;
}

State te_flash(const FluidFacts&, double t, double e, int kr) {
  State s;
  s.t = t;
  s.e = e;
  TEFLSH(t, e, kPure.data(), kr, s.p, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.h, s.s,
         s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("TEFLSH", {{"t", t}, {"e", e}, {"kr", kr}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, false, false, true);
  return s;
}

State hs_flash(const FluidFacts&, double h, double entropy) {
  State s;
  s.h = h;
  s.s = entropy;
  HSFLSH(h, entropy, kPure.data(), s.t, s.p, s.d, s.dl, s.dv, s.x.data(), s.y.data(), s.q, s.e,
         s.cv, s.cp, s.w, s.ierr, s.herr);
  Call call("HSFLSH", {{"h", h}, {"s", entropy}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_state(call, s);
  expect_consistent(call, s, true, true, false);
  return s;
}

State sat_t(const FluidFacts& f, double t, int kph) {
  State s;
  s.t = t;
  SATT(t, kPure.data(), kph, s.p, s.dl, s.dv, s.x.data(), s.y.data(), s.ierr, s.herr);
  Call call("SATT", {{"t", t}, {"kph", kph}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  // A successful call may have had a negative t, whose magnitude is then taken as the temperature;
  // without this the positivity check would reject it.
  s.t = std::abs(t);
  // With tc at zero every state would count as above the critical temperature, so the checks need
  // a known one.
  if (f.tc > 0.0) expect_saturation(call, f, s, kph);
  return s;
}

State sat_p(const FluidFacts& f, double p, int kph) {
  State s;
  s.p = p;
  SATP(p, kPure.data(), kph, s.t, s.dl, s.dv, s.x.data(), s.y.data(), s.ierr, s.herr);
  Call call("SATP", {{"p", p}, {"kph", kph}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  expect_saturation(call, f, s, kph);
  return s;
}

State sat_d(const FluidFacts& f, double d, int kph) {
  State s;
  s.d = d;
  int kr = 0;
  SATD(d, kPure.data(), kph, kr, s.t, s.p, s.dl, s.dv, s.x.data(), s.y.data(), s.ierr, s.herr);
  Call call("SATD", {{"D", d}, {"kph", kph}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  // Checked before kr is used as the branch: the request may be a code such as 0 or -1 that names
  // no single branch, so only kr tells which rules apply.
  if (kr < 1 || kr > 4) call.fail("a root code outside 1..4", "kr = " + std::to_string(kr));
  expect_saturation(call, f, s, kr);
  return s;
}

State tp_density(const FluidFacts&, double t, double p, int kph, int kguess, double d0) {
  State s;
  s.t = t;
  s.p = p;
  // TPRHO reads the starting density from s.d and overwrites it with the result, so the report
  // shows d0 as "D in" and s.d as the output.
  s.d = d0;
  TPRHO(t, p, kPure.data(), kph, kguess, s.d, s.ierr, s.herr);
  Call call("TPRHO", {{"t", t}, {"p", p}, {"kph", kph}, {"kguess", kguess}, {"D in", d0}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  call.outputs({{"D", s.d}});
  // A vacuum has no density; any pressure above zero has matter.
  if (p == 0.0) {
    // -0.0 compares equal to 0.0 and takes this branch too.
    call.non_negative("D", s.d);
  } else {
    call.positive("D", s.d);
  }
  return s;
}

State transport(const FluidFacts&, double t, double d) {
  State s;
  s.t = t;
  s.d = d;
  double eta = 0.0, tcx = 0.0;
  TRNPRP(t, d, kPure.data(), eta, tcx, s.ierr, s.herr);
  // State has no fields for transport properties, so e carries the viscosity and w the thermal
  // conductivity; surface_tension likewise returns sigma in s.
  s.e = eta;
  s.w = tcx;
  Call call("TRNPRP", {{"t", t}, {"D", d}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  call.outputs({{"eta", eta}, {"tcx", tcx}});
  // Each property is excused on its own: a fluid without a viscosity model must still give a
  // positive thermal conductivity.
  if (!is_sentinel(eta)) call.positive("viscosity", eta);
  if (!is_sentinel(tcx)) call.positive("thermal conductivity", tcx);
  return s;
}

State surface_tension(const FluidFacts&, double t) {
  State s;
  s.t = t;
  double sigma = 0.0;
  SURFT(t, s.dl, kPure.data(), sigma, s.ierr, s.herr);
  s.s = sigma;
  Call call("SURFT", {{"t", t}});
  if (!call.succeeded(s.ierr, s.herr)) return s;
  call.outputs({{"Dl", s.dl}, {"sigma", sigma}});
  call.positive("Dl", s.dl);
  if (!is_sentinel(sigma)) call.non_negative("surface tension", sigma);
  return s;
}

void tp_round_trip(const FluidFacts& f, double t, double p) {
  const State a = tp_flash(f, t, p);
  // Warnings are excluded too, so the later demand that both flashes return exactly 0 is fair.
  if (a.ierr != 0 || !single_phase_code(a.q) || !inside_range(a.t, a.d, a.p)) return;
  // Within a few millikelvin of the critical temperature the isotherms are too flat for a
  // temperature to be told from its neighbours by h or s.
  if (std::abs(a.t - f.tc) < 1e-3 * f.tc && std::abs(a.p - f.pc) < 1e-2 * f.pc) return;
  // Both flashes apply their own checks first; the comparison below adds that they lead back to
  // the starting t and D.
  const State by_h = ph_flash(f, a.p, a.h);
  const State by_s = ps_flash(f, a.p, a.s);
  for (const auto& [name, b] : {std::pair{"PHFLSH", by_h}, {"PSFLSH", by_s}}) {
    Call call(std::string(name) + " of the TPFLSH state", {{"t", a.t}, {"p", a.p}, {"D", a.d},
                                                           {"h", a.h}, {"s", a.s}});
    if (b.ierr != 0) {
      // Called for its side effect: it records the error pair so that fail() can print it. A
      // warning also counts as a refusal here.
      call.succeeded(b.ierr, b.herr);
      call.fail("a state inside the range refused");
    }
    list_outputs(call, b);
    call.close("t", b.t, a.t, 1e-6 * a.t);
    call.close("D", b.d, a.d, 1e-5 * a.d);
  }
}

// The negated range test also turns NaN away. The direct coefficients are compared with those from
// the series, two routes to the same numbers.
void virial_coefficients(const FluidFacts& f, double t) {
  if (!(t >= 0.5 * f.tmin && t <= 2.0 * f.tmax)) return;
  double b = 0.0, c = 0.0, b_series = 0.0, c_series = 0.0, d3 = 0.0;
  SECOND_VIRIAL_TX(t, kPure.data(), b);
  THIRD_VIRIAL_TX(t, kPure.data(), c);
  FEQ_VIRIAL_COEFFICIENTS(t, kPure.data(), b_series, c_series, d3);
  if (b_series == 0.0 && c_series == 0.0) return;  // not a Helmholtz-explicit fluid
  Call call("SECOND_VIRIAL_TX, THIRD_VIRIAL_TX", {{"t", t}});
  call.outputs({{"B", b}, {"C", c}, {"B series", b_series}, {"C series", c_series}});
  call.finite("B", b);
  call.finite("C", c);
  call.close("B", b, b_series, 1e-7 * std::abs(b_series) + 1e-12);
  // C passes through zero at some temperature, so the tolerance falls back on B squared, which has
  // the same units. With B = -0.2 and C near 0 it is 1e-7 * 0.04 = 4e-9.
  call.close("C", c, c_series, 1e-7 * std::max(std::abs(c_series), b_series * b_series));
}


// ---- mixture routines ---------------------------------------------------------------------

namespace {

constexpr double kNoFugacity = -9999970.0;  // a mixture's fugacity too large to evaluate
constexpr double kHugeFugacity = 1e100;     // the same for a pure fluid

// Read from the engine's global selection at each call, so the loops follow the current setup; the
// clamp keeps indexes below kMaxComponents.
int blend_size() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

// The routines' own test for a pure composition: nc = 1, a preset pure component, or a
// fraction within 1e-12 of 1.
bool pure_composition(const Composition& x) {
  // One component is pure whatever its fraction, even NaN. In a blend (1 - 1e-13, 1e-13) counts as
  // pure, while (1 - 1e-10, 1e-10) is still a mixture.
  const int nc = blend_size();
  if (nc == 1 || component_selection.preset_pure_index > 0) return true;
  for (int i = 0; i < nc; ++i)
    if (std::abs(x[i] - 1.0) < 1e-12) return true;
  return false;
}

// Negated comparisons make NaN no state. Infinity passes as a state.
bool no_state(double t, double d) { return !(t > 0.0) || !(d >= 1e-40); }

// Fractions of a composition: none below zero, summing to 1.
bool proper_composition(const Composition& x) {
  double sum = 0.0;
  for (int i = 0; i < blend_size(); ++i) {
    if (!(x[i] >= 0.0)) return false;
    sum += x[i];
  }
  return std::abs(sum - 1.0) < 1e-12;
}

// Inside the equation's range and on a stable branch, where the analytic and the numerical
// fugacities must agree. (Inside the two-phase dome the equation swings to hundreds of MPa at
// low temperatures, and the differences of a step of 1e-4 mol lose their digits there.)
bool ordinary_state(const FluidFacts& f, double t, double d, const Composition& x) {
  // The range and the fractions are tested before the equation is evaluated, so it sees only
  // ordinary numbers.
  if (!(t >= f.tmin && t <= f.tmax && d >= 1e-6 && d <= f.dmax) || !proper_composition(x))
    return false;
  // A numerical step of 1e-4 mol is a fifth of a fraction of 5e-4, too coarse for a derivative.
  // Absent components are let through, as the comparison skips them.
  for (int i = 0; i < blend_size(); ++i)
    if (x[i] != 0.0 && x[i] < 1e-3) return false;
  double p = 0.0, dpdd = 0.0;
  // A positive slope of p with density marks a mechanically stable branch; the pressure test alone
  // would admit parts of the dome.
  PRESSURE_TDX(t, d, x.data(), p);
  DP_DRHO_TDX(t, d, x.data(), dpdd);
  return p > 0.0 && p <= f.pmax && dpdd > 0.0;
}

Call mixture_call(const char* routine, double t, const char* second, double v,
                  const Composition& x) {
  Call call(routine, {{"t", t}, {second, v}});
  call.composition(x, blend_size());
  return call;
}

void list_array(Call& call, const char* name, const Composition& v) {
  std::string text;
  for (int i = 0; i < blend_size(); ++i) text += (i > 0 ? ", " : "") + number(v[i]);
  call.outputs(std::string(name) + " = (" + text + ")");
}

// Entries 1..nc are zero, as for a call without a state.
void expect_zeros(const Call& call, const char* what, const Composition& v) {
  // NaN differs from zero and fails as well, while -0.0 passes.
  for (int i = 0; i < blend_size(); ++i)
    if (v[i] != 0.0) call.fail(std::string(what) + " not zero without a state");
}

// Fugacities of a successful call (or of the differences): finite, not below zero, zero for an
// absent component of a mixture; `markers` lets the values that stand for no fugacity pass.
void expect_fugacities(const Call& call, const Composition& f, const Composition& x,
                       bool markers) {
  // A pure composition is exempt from the rule for absent components. In a mixture a negative or
  // NaN fraction counts as absent, like zero.
  const bool pure = pure_composition(x);
  for (int i = 0; i < blend_size(); ++i) {
    if (markers && (f[i] == kNoFugacity || f[i] == kHugeFugacity)) continue;
    call.non_negative("a fugacity", f[i]);
    if (!pure && !(x[i] > 0.0) && f[i] != 0.0) call.fail("an absent component has a fugacity");
  }
}

}  // namespace

// Leaves the ranges of h, s and e and the triple-point pressure and densities at their initial
// values. The triple and boiling points are mole-fraction means, meant as landmarks only:
// fractions 0.25 and 0.75 with 100 and 200 give 175.
FluidFacts blend_facts(const Composition& x) {
  FluidFacts f;
  MODEL_LIMITS(ModelCode("EOS"), x.data(), f.tmin, f.tmax, f.dmax, f.pmax);
  int ierr = 0;
  ErrorText herr;
  CRITICAL_PARAMETERS(x.data(), f.tc, f.pc, f.dc, ierr, herr);
  for (int i = 0; i < blend_size(); ++i) {
    double wmm, ttrp, tnbp, tc, pc, dc, zc, acf, dip, rgas;
    COMPONENT_CONSTANTS(i + 1, wmm, ttrp, tnbp, tc, pc, dc, zc, acf, dip, rgas);
    f.ttrp += x[i] * ttrp;
    f.tnbp += x[i] * tnbp;
  }
  return f;
}

void fugacities(const FluidFacts& facts, double t, double d, const Composition& x) {
  Composition f{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_TDX(t, d, x.data(), f.data(), ierr, herr);
  Call call = mixture_call("FUGACITY_TDX", t, "D", d, x);
  list_array(call, "f", f);
  if (!call.succeeded(ierr, herr)) {
    // 1: numbers that are no state; 2: a fugacity too large to evaluate.
    if (ierr != 1 && ierr != 2) call.fail("an error other than 1 or 2");
    return;
  }
  // Success without a state is allowed, but only with zeros as the answer.
  if (no_state(t, d)) expect_zeros(call, "a fugacity", f);
  expect_fugacities(call, f, x, false);
  if (!ordinary_state(facts, t, d, x) || pure_composition(x)) return;
  Composition numeric{};
  // The differences are a second route to the same fugacities. Their ratio is compared, which
  // makes the tolerance relative: 200.01 against 200 gives 1.00005 and passes, 200.03 gives
  // 1.00015 and fails.
  NUMERICAL_FUGACITY_TDX(t, d, x.data(), numeric.data());
  for (int i = 0; i < blend_size(); ++i)
    if (x[i] > 0.0) call.close("f against the differences", numeric[i] / f[i], 1.0, 1e-4);
}

void numerical_fugacities(const FluidFacts&, double t, double d, const Composition& x) {
  Composition f{};
  NUMERICAL_FUGACITY_TDX(t, d, x.data(), f.data());
  Call call = mixture_call("NUMERICAL_FUGACITY_TDX", t, "D", d, x);
  list_array(call, "f", f);
  if (no_state(t, d)) expect_zeros(call, "a fugacity", f);
  // This routine has no error pair, so the marker values are its way to say that there is no
  // fugacity and must be let through.
  expect_fugacities(call, f, x, true);
}

void fugacity_coefficients(const FluidFacts&, double t, double d, const Composition& x) {
  Composition phi{};
  int ierr = 0;
  ErrorText herr;
  FUGACITY_COEFFICIENT_TDX(t, d, x.data(), phi.data(), ierr, herr);
  Call call = mixture_call("FUGACITY_COEFFICIENT_TDX", t, "D", d, x);
  list_array(call, "phi", phi);
  if (!call.succeeded(ierr, herr)) return;
  if (no_state(t, d)) expect_zeros(call, "a fugacity coefficient", phi);
  for (int i = 0; i < blend_size(); ++i) call.non_negative("a fugacity coefficient", phi[i]);
}

void chemical_potentials(const FluidFacts&, double t, double d, const Composition& x) {
  Composition mu{};
  int ierr = 0;
  ErrorText herr;
  CHEMICAL_POTENTIAL_TDX(t, d, x.data(), mu.data(), ierr, herr);
  Call call = mixture_call("CHEMICAL_POTENTIAL_TDX", t, "D", d, x);
  list_array(call, "mu", mu);
  if (!call.succeeded(ierr, herr)) return;
  if (no_state(t, d)) expect_zeros(call, "a chemical potential", mu);
  // Minus infinity is accepted only for a zero fraction in a mixture; a pure composition must give
  // finite values throughout.
  const bool pure = pure_composition(x);
  for (int i = 0; i < blend_size(); ++i) {
    // ln 0 for an absent component of a mixture.
    if (!pure && x[i] == 0.0 && mu[i] == -std::numeric_limits<double>::infinity()) continue;
    call.finite("a chemical potential", mu[i]);
  }
}

void activities(const FluidFacts&, double t, double d, const Composition& x) {
  Composition a{}, gamma{};
  int ierr = 0;
  ErrorText herr;
  // Saved before the call, as the routine may change this global while it visits the pure
  // components. The comparison comes before the error check, so a failed call has to restore it
  // too.
  const int preset = component_selection.preset_pure_index;
  ACTIVITY_TDX(t, d, x.data(), a.data(), gamma.data(), ierr, herr);
  // Must be read straight after the call, before MIXTURE_GAS_CONSTANT below runs and could set the
  // global itself.
  const double r_left = current_gas_constant.r;
  Call call = mixture_call("ACTIVITY_TDX", t, "D", d, x);
  list_array(call, "a", a);
  if (component_selection.preset_pure_index != preset)
    call.fail("the preset pure component not restored");
  // Unless the numbers were refused at once, the loop over the pure components ran.
  const bool refused = ierr == 1 && herr.view().starts_with("[ACTIVITY_TDX error");
  if (!refused && !no_state(t, d) && !pure_composition(x)) {
    double r = 0.0;
    MIXTURE_GAS_CONSTANT(x.data(), r);
    if (r_left != r) call.fail("the gas constant not the mixture's");
  }
  if (!call.succeeded(ierr, herr)) return;
  if (no_state(t, d) || pure_composition(x)) {
    expect_zeros(call, "an activity", a);
    expect_zeros(call, "an activity coefficient", gamma);
  }
  for (int i = 0; i < blend_size(); ++i) {
    call.non_negative("an activity", a[i]);
    call.non_negative("an activity coefficient", gamma[i]);
    // Exact equality is intended: gamma must be this very quotient, not a value computed
    // separately.
    if (x[i] > 0.0 && gamma[i] != a[i] / x[i]) call.fail("gamma is not a / x");
  }
}

// d goes in as d0 and comes out as the density. GE must match hE - T sE within a tolerance that
// grows with both terms, since they may nearly cancel: hE = 1000 and T sE = 500 allow 1e-6 +
// 1.5e-6 = 2.5e-6.
void excess_properties(const FluidFacts& facts, double t, double p, const Composition& x,
                       int kph, double d0) {
  double d = d0, ve = 0, ee = 0, he = 0, se = 0, ae = 0, ge = 0;
  int ierr = 0;
  ErrorText herr;
  EXCESS_PROPERTIES_TPX(t, p, x.data(), kph, d, ve, ee, he, se, ae, ge, ierr, herr);
  Call call("EXCESS_PROPERTIES_TPX", {{"t", t}, {"p", p}, {"kph", kph}, {"D in", d0}});
  call.composition(x, blend_size());
  call.outputs({{"D", d}, {"vE", ve}, {"eE", ee}, {"hE", he}, {"sE", se}, {"AE", ae},
                {"GE", ge}});
  if (!call.succeeded(ierr, herr)) {
    // A failed call may give zero or a usable density, but must not leave a negative starting
    // value, an infinity or NaN in d.
    if (d != 0.0 && !(d > 0.0 && std::isfinite(d))) call.fail("a failed call with a density");
    return;
  }
  for (const auto& [name, v] : {std::pair{"D", d}, {"vE", ve}, {"eE", ee}, {"hE", he},
                                {"sE", se}, {"AE", ae}, {"GE", ge}})
    call.finite(name, v);
  // Nothing is mixed, so every excess value is zero; the density is expected to be zero as well,
  // which is why this returns before the positivity check.
  if (pure_composition(x)) {
    for (double v : {d, ve, ee, he, se, ae, ge})
      if (v != 0.0) call.fail("a pure composition with excess values");
    return;
  }
  call.positive("D", d);
  // Each state's G = h - T s; far outside the range the parts lose their digits.
  if (t >= 0.5 * facts.tmin && t <= 1.5 * facts.tmax && p <= 2.0 * facts.pmax)
    call.close("GE against hE - T sE", ge, he - t * se,
               1e-6 + 1e-9 * (std::abs(he) + std::abs(t * se)));
}

}  // namespace vapron::fuzz
