// Ancillary saturation equations: the PS, PL, DL and DV section readers, the per-component
// evaluation with the vapour-pressure derivatives, the mole-fraction sums and the inverses.
// They give start values to the saturation routines; they are not the equation of state.
#include "properties/saturation/ancillary_equations.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/file_units.h"
#include "platform/fortran_format.h"
#include "platform/thread_state.h"
#include "properties/eos/api.h"
#include "properties/eos/composition_rules.h"
#include "properties/saturation/api.h"
#include "properties/setup/api.h"
#include "properties/setup/input_checks.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"

namespace vapron {

// ---- the section body shared with the melting and sublimation lines ---------------------------

namespace boundary_section {
namespace {

// Reads the ancillary saturation equations of a component slot into per-thread records and
// evaluates them. A section passes through boundary_section::read into the slot; later calls look
// up the kind's records with info, let admit judge temperature, slot and model code, and hand the
// terms to Evaluation. Mixture values are built from the component values, and the inverses
// iterate on those mixture values in SOLVEA. The sections must therefore be read, and the
// component constants and selection set, on the thread whose records are used before a value is
// asked for.
constexpr int kErrorNumber = 104;

std::string counts_text(const BoundaryTermCounts& counts, int groups) {
  std::string text;
  for (int g = 0; g < groups; ++g) text += fortran::i4(counts[static_cast<std::size_t>(g)]);
  return text;
}

}  // namespace

// Reads the records in file order: lower limit, upper limit, two skipped lines, reducing pair,
// counts, terms. Everything goes into locals and reaches target after the last term has been read,
// so a half-read section is not mixed with older data. A failure clears counts and terms but
// leaves the limits and the reducing pair as they were.
bool read(int nread, std::string_view routine, const Target& target, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // It returns false so that a failing step can report and leave read in one statement.
  const auto fail = [&](const std::string& text) {
    // A refused section leaves no terms behind, whatever an earlier file put there.
    target.counts.fill(0);
    std::fill(target.coefficients.begin(), target.coefficients.end(), 0.0);
    std::fill(target.exponents.begin(), target.exponents.end(), 0.0);
    ierr = kErrorNumber;
    herr.assign("[" + std::string(routine) + " error 104] " + text + '\0');
    ERROR_MESSAGE_TIDY(ierr, herr);
    return false;
  };
  const auto item = [&](std::span<const fortran::ListItem> items) {
    return platform::read_list(nread, items) == fortran::ReadStatus::ok;
  };
  const auto premature = [&](std::string_view what) {
    return fail("error in file or premature end of file reading the " + std::string(what));
  };

  double tmin = 0.0, tmax = 0.0, tred = 0.0, reducing = 0.0;
  const fortran::ListItem lower[] = {&tmin};
  if (!item(lower)) return premature("lower temperature limit");
  const fortran::ListItem upper[] = {&tmax};
  if (!item(upper)) return premature("upper temperature limit");
  std::string line;
  for (int k = 0; k < 2; ++k)
    if (platform::read_line(nread, line) != fortran::ReadStatus::ok)
      return premature("lines after the temperature limits");
  const fortran::ListItem reducing_items[] = {&tred, &reducing};
  if (!item(reducing_items)) return premature("reducing parameters");
  BoundaryTermCounts counts{};
  std::array<fortran::ListItem, kBoundaryCountFields> count_items;
  // The count record is read in full, whatever the number of groups in use; the fields past
  // target.groups are read but neither tested nor added to the total.
  for (std::size_t k = 0; k < counts.size(); ++k) count_items[k] = &counts[k];
  if (!item(count_items)) return premature("term counts");

  // Counts are checked before any term is read, so the record never claims terms past its
  // table.
  const int capacity = static_cast<int>(target.coefficients.size());
  // The wide type keeps a sum of large counts from overflowing. Negative counts need their own
  // flag, because counts such as 50 and -45 would otherwise pass as a total of 5.
  long long total = 0;
  bool negative = false;
  for (int g = 0; g < target.groups; ++g) {
    total += counts[static_cast<std::size_t>(g)];
    negative = negative || counts[static_cast<std::size_t>(g)] < 0;
  }
  if (negative || total > capacity)
    return fail("illegal term counts" + counts_text(counts, target.groups) + "; at most" +
                fortran::i4(capacity) + " terms in all");
  // Every form divides by the reducing temperature.
  if (!(tred > 0.0))
    return fail("reducing temperature not positive; Tred =" + fortran::g12_5(tred) + " K");

  // These arrays start at zero and are copied over the whole capacity below, which wipes the terms
  // of a longer earlier section. The target's capacity must not exceed kMaxAncillaryTerms, the
  // length of both.
  std::array<double, kMaxAncillaryTerms> a{}, t{};
  for (int k = 0; k < total; ++k) {
    const fortran::ListItem pair[] = {&a[static_cast<std::size_t>(k)],
                                      &t[static_cast<std::size_t>(k)]};
    if (!item(pair)) return premature("term" + fortran::i4(k + 1));
  }
  target.tmin = tmin;
  target.tmax = tmax;
  target.tred = tred;
  target.reducing = reducing;
  target.counts = counts;
  std::copy_n(a.begin(), capacity, target.coefficients.begin());
  std::copy_n(t.begin(), capacity, target.exponents.begin());
  return true;
}

}  // namespace boundary_section

namespace {

// SOLVEA leaves this in t for an illegal mode, for refused input and when the iterations run out.
// Being negative, it cannot be mistaken for an absolute temperature.
constexpr double kFailedTemperature = -9999990.0;

// ---- the four kinds ---------------------------------------------------------------------------

enum class Kind { ps, pl, dl, dv };

// The record members are references into one thread's data, so a KindInfo should stay within the
// call and thread that made it. The codes and data are not const because read_section writes
// through them.
struct KindInfo {
  std::string_view prefix;   // of the model code
  std::string_view routine;  // tag of the value routine
  std::string_view reader;   // tag of the section reader
  std::string_view missing;  // error 1
  std::string_view unknown;  // error 105, before the code
  ModelCodeTable& codes;
  AncillaryEquationData& data;
  bool density;  // cube root for the even digits, the critical density as fallback value
  const ComponentConstants& constants;
  const ComponentSelection& selection;
};

// The kind with the calling thread's records, found once for the call.
KindInfo info(Kind kind) {
  const ComponentConstants& c = thread_record(component_constants);
  const ComponentSelection& s = thread_record(component_selection);
  switch (kind) {
    // The vapour pressure case leaves the switch and is served by the return after it, so the
    // function has a result on each path.
    case Kind::ps: break;
    case Kind::pl:
      return {"PL", "PLSATK", "READ_PL_ANCILLARY_BLOCK", "liquid pressure equation not available",
              "unknown liquid pressure equation", thread_record(pl_ancillary_codes),
              thread_record(pl_ancillary_data), false, c, s};
    case Kind::dl:
      return {"DL", "DLSATK", "READ_DL_ANCILLARY_BLOCK", "liquid density equation not available",
              "unknown saturated liquid density equation", thread_record(dl_ancillary_codes),
              thread_record(dl_ancillary_data), true, c, s};
    case Kind::dv:
      return {"DV", "DVSATK", "READ_DV_ANCILLARY_BLOCK", "vapor density equation not available",
              "unknown saturated vapor density equation", thread_record(dv_ancillary_codes),
              thread_record(dv_ancillary_data), true, c, s};
  }
  return {"PS", "PSATK", "READ_PS_ANCILLARY_BLOCK", "vapor pressure equation not available",
          "unknown vapor pressure equation", thread_record(ps_ancillary_codes),
          thread_record(ps_ancillary_data), false, c, s};
}

void read_section(Kind kind, int nread, int icomp, int& ierr, ErrorText& herr) {
  // Binding the returned temporary to a const reference keeps it alive until the function ends.
  const KindInfo& k = info(kind);
  // The slot is tested before the references below are formed, since they index the slot arrays.
  if (!SlotArray<double>::valid(icomp)) {
    ierr = 104;
    herr.assign("[" + std::string(k.reader) + " error 104] illegal component slot" +
                fortran::i4(icomp) + '\0');
    ERROR_MESSAGE_TIDY(ierr, herr);
    return;
  }
  AncillaryEquationData& d = k.data;
  // The closing 1 is the number of term groups: these equations use a single count, the one
  // Evaluation reads as term_counts[i][0].
  const boundary_section::Target target{
      d.tmin[icomp],           d.tmax[icomp],         d.term_counts[icomp], d.tred[icomp],
      d.reducing_value[icomp], d.coefficients[icomp], d.exponents[icomp],   1};
  // The model code has to go together with the terms. A code of form 3 left over empty terms would
  // evaluate to z * exp(0), the bare reducing value, without an error.
  if (!boundary_section::read(nread, k.reader, target, ierr, herr)) k.codes.code[icomp].assign(KDV);
}

// ---- evaluation ---------------------------------------------------------------------------------

using boundary_section::no_equation;

// The form digit of a usable code, 0 otherwise.
int form_digit(const KindInfo& k, int icomp) {
  const ModelCode& c = k.codes.code[icomp];
  if (c[0] != k.prefix[0] || c[1] != k.prefix[1]) return 0;
  // The third character selects the form: PS5 gives 5, while PS0 or a letter in that place gives 0
  // and so counts as unusable. Digits 7 to 9 are accepted and take the default branches of
  // Evaluation.
  const int n = c[2] - '0';
  return n >= 1 && n <= 9 ? n : 0;
}

// The slot's terms at one temperature: theta, the variable u and the exponent divisor m
// (u = theta^(1/m); m = 2 for the square root, 3 for the cube root).
struct Evaluation {
  // The digit settles both the formula and the variable. Odd digits use theta itself; even ones
  // use its square root for pressures and its cube root for densities. At T = 0.875 Tred theta is
  // 0.125, so an even density form works with u = 0.5. The count is clamped so that the loop in
  // sum stays inside the arrays.
  Evaluation(const AncillaryEquationData& d, int i, double temperature, int digit, bool density)
      : a(d.coefficients[i]),
        e(d.exponents[i]),
        n(std::clamp(d.term_counts[i][0], 0, kMaxAncillaryTerms)),
        tred(d.tred[i]),
        z(d.reducing_value[i]),
        t(temperature),
        form(digit),
        m(digit % 2 == 1 ? 1.0 : (density ? 3.0 : 2.0)),
        ratio(1.0 - t / tred),
        theta(std::abs(ratio)),
        u(m == 1.0 ? theta : (m == 2.0 ? std::sqrt(theta) : std::cbrt(theta))) {}

  // Sum of a u^(e - shift) times weight(e).
  template <class Weight>
  double sum(double shift, Weight weight) const {
    // The shift lets value and derivative share the loop: differentiating u^e by theta gives e / m
    // * u^(e - m), and a second time e (e - m) / m^2 * u^(e - 2 m).
    double s = 0.0;
    for (int k = 0; k < n; ++k) {
      const std::size_t j = static_cast<std::size_t>(k);
      s += a[j] * weight(e[j]) * std::pow(u, e[j] - shift);
    }
    return s;
  }

  // At T = Tred terms with positive exponents vanish, so forms 1 to 6 return the reducing value z
  // and the pure sum returns 0. For form 5 with one term a = -7, e = 1 at T = 0.7 Tred, s is -2.1,
  // the exponent -2.1 / 0.7 = -3 and the value z * exp(-3).
  double value() const {
    const double s = sum(0.0, [](double) { return 1.0; });
    switch (form) {
      case 1:
      case 2:
        return z * (1.0 + s);
      case 3:
      case 4:
        return z * std::exp(s);
      case 5:
      case 6:
        return z * std::exp(s * tred / t);
      default:
        return z * s;
    }
  }

  // dY/dT (order 1) or d2Y/dT2 (order 2). theta is |1 - T/Tred|, so its slope changes sign
  // above Tred.
  double derivative(int order) const {
    // With Tred = 300 this slope is -1/300 at 290 K and +1/300 at 310 K. Temperatures above Tred
    // can get here, because admit compares with the critical temperature and not with Tred.
    const double dtheta = (ratio >= 0.0 ? -1.0 : 1.0) / tred;
    const double s = sum(0.0, [](double) { return 1.0; });
    // s1 and s2 are the first and second temperature derivatives of s. The second needs no term in
    // the curvature of theta, which is linear in T on either side of Tred.
    const double s1 = dtheta / m * sum(m, [](double x) { return x; });
    const double s2 =
        dtheta * dtheta / (m * m) * sum(2.0 * m, [&](double x) { return x * (x - m); });
    switch (form) {
      case 3:
      case 4: {
        const double y = z * std::exp(s);
        return order == 1 ? y * s1 : y * (s1 * s1 + s2);
      }
      case 5:
      case 6: {
        const double r = tred / t;
        const double y = z * std::exp(s * r);
        // g1 and g2 are the derivatives of the whole exponent s * Tred / T, so they also carry the
        // change of the factor Tred / T. The chain rule for the exponential then has the same
        // shape as in forms 3 and 4.
        const double g1 = r * (s1 - s / t);
        const double g2 = r * s2 - 2.0 * tred * s1 / (t * t) + 2.0 * tred * s / (t * t * t);
        return order == 1 ? y * g1 : y * (g1 * g1 + g2);
      }
      default:  // the plain and the pure-sum forms
        return z * (order == 1 ? s1 : s2);
    }
  }

  // These are references into the slot's record, so an Evaluation must not outlive that record or
  // be kept across a new read of the slot.
  const std::array<double, kMaxAncillaryTerms>& a;
  const std::array<double, kMaxAncillaryTerms>& e;
  int n;
  double tred, z, t;
  int form;
  // Members are initialised in the order of declaration: ratio needs tred and t, theta needs
  // ratio, and u needs both m and theta. Moving one ahead of its source would make it read an
  // unset value.
  double m, ratio, theta, u;
};

void report(int number, const std::string& text, int& ierr, ErrorText& herr) {
  ierr = number;
  herr.assign(text);
  ERROR_MESSAGE_TIDY(ierr, herr);
}

// The tests that come before an evaluation, in their order. Returns the form digit, or 0 with
// the error reported and the fallback value written.
int admit(const KindInfo& k, std::string_view tag, int icomp, double t, bool fallback,
          double& value, int& ierr, ErrorText& herr) {
  // The value is cleared first, so it stays 0 for a temperature that is not finite, an illegal
  // slot or an unknown code. The other refusals replace it with the critical value if fallback is
  // set.
  ierr = 0;
  herr.blank();
  value = 0.0;
  // The message head is built only on the way to an error.
  const auto head = [tag] { return "[" + std::string(tag) + " error "; };
  // This test has to lead: a NaN compares false with the critical temperature and would be
  // reported further down as a temperature at or below zero.
  if (!checks::accept(tag, {checks::temperature(t, 2, checks::Need::finite)}, ierr, herr))
    return 0;
  if (!SlotArray<double>::valid(icomp)) {
    report(1, head() + "1] " + std::string(k.missing), ierr, herr);
    return 0;
  }
  const ComponentConstants& c = k.constants;
  const double critical = k.density ? c.dcrit[icomp] : c.pcrit[icomp];
  // A temperature equal to the critical one passes and is evaluated; the fallback serves those
  // strictly above it.
  if (t > c.tcrit[icomp]) {
    if (fallback) value = critical;
    report(3,
           head() + "3] temperature greater than critical temperature; T =" + fortran::g12_5(t) +
               " K, Tc =" + fortran::g12_5(c.tcrit[icomp]) + " K." + '\0',
           ierr, herr);
    return 0;
  }
  // The forms divide by T and take T/Tred; no temperature at or below zero has a value.
  if (!(t > 0.0)) {
    if (fallback) value = critical;
    report(
        2,
        head() + "2] temperature less than or equal to zero; T =" + fortran::g12_5(t) + " K" + '\0',
        ierr, herr);
    return 0;
  }
  // The code is looked at last, so a temperature out of range is reported even for a slot without
  // an equation.
  if (const int digit = form_digit(k, icomp); digit != 0) return digit;
  const ModelCode& code = k.codes.code[icomp];
  if (no_equation(code)) {
    if (fallback) value = critical;
    report(1, head() + "1] " + std::string(k.missing), ierr, herr);
  } else {
    // An unrecognised code differs from a missing equation: it gets its own number, shows the code
    // and leaves the value at 0 even when a fallback is wanted.
    report(105,
           head() + "105] " + std::string(k.unknown) + ":  (" + std::string(code.full()) + ")" +
               '\0',
           ierr, herr);
  }
  return 0;
}

// Far below its range (T near 0 K) a form can run to no number: error 2, as for a temperature
// at or below zero. A start value is no state: its sign is the caller's to judge.
void evaluate(const KindInfo& k, int icomp, double t, double& value, int& ierr,
              ErrorText& herr) {
  // On a zero digit the caller finds admit's error together with its fallback, so the value must
  // be left as it is.
  const int digit = admit(k, k.routine, icomp, t, true, value, ierr, herr);
  if (digit == 0) return;
  value = Evaluation(k.data, icomp, t, digit, k.density).value();
  checks::physical(k.routine, 2,
                   {checks::number(k.density ? "density" : "pressure", k.density ? "D" : "P",
                                   value)},
                   ierr, herr);
}

void vapour_pressure_derivative(std::string_view tag, int order, int icomp, double t, double& value,
                                int& ierr, ErrorText& herr) {
  // Derivatives exist for the vapour pressure equation alone, hence the fixed kind and the false
  // density flag. No fallback is asked for, since the critical pressure would be meaningless as a
  // slope; a refused call returns 0.
  const KindInfo& k = info(Kind::ps);
  const int digit = admit(k, tag, icomp, t, false, value, ierr, herr);
  if (digit == 0) return;
  value = Evaluation(k.data, icomp, t, digit, false).derivative(order);
  checks::physical(tag, 2, {checks::number("derivative", "dP/dT", value)}, ierr, herr);
}

// ---- mixtures and the inverse -------------------------------------------------------------------

int component_count() { return std::clamp(component_selection.nc, 0, kMaxComponents); }

void mixture_value(Kind kind, double t, const double* x, double& value, int& ierr,
                   ErrorText& herr) {
  ierr = 0;
  herr.blank();
  value = 0.0;
  const KindInfo& k = info(kind);
  if (!checks::accept(k.routine, {}, x, 2, ierr, herr)) return;
  // A pure composition goes straight to its slot, so the other components are not evaluated and
  // their limits cannot cause an error.
  if (const int i = pure_component_index(k.selection, x); i != 0) {
    evaluate(k, i, t, value, ierr, herr);
    return;
  }
  double sum = 0.0;
  for (int i = 1; i <= component_count(); ++i) {
    double vi = 0.0;
    evaluate(k, i, t, vi, ierr, herr);
    // The loop has to stop at the first error, because the next evaluate resets ierr and would
    // hide it. The result is then the failing component's own value and not a partial sum.
    if (ierr > 0) {
      value = vi;
      return;
    }
    // Slots count from 1 and x from 0. Fractions 0.4 and 0.6 with values 10 and 20 give 4 + 12 =
    // 16.
    sum += x[i - 1] * vi;
  }
  value = sum;
}

const Kind* kind_of_mode(int mode) {
  // The table is static, so the returned pointer stays valid after the call. Entry 3 merely fills
  // the gap between modes 2 and 4; the test below rejects that mode.
  static constexpr Kind kModes[] = {Kind::ps, Kind::dl, Kind::dv, Kind::ps, Kind::pl};
  return mode >= 0 && mode <= 4 && mode != 3 ? &kModes[mode] : nullptr;
}

// The temperature of a pure slot whose inverse cannot start, with its message.
void refuse(double value_of_t, double& t, int number, const std::string& text, int& ierr,
            ErrorText& herr) {
  t = value_of_t;
  report(number, text, ierr, herr);
}

void pressure_inverse(Kind kind, std::string_view tag, double p, const double* x, double& t,
                      int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  // SOLVEA's error 2 for a value that is no number.
  if (!checks::accept(tag, {checks::pressure(p, 2, checks::Need::finite)}, x, 2, ierr, herr))
    return;
  const KindInfo& k = info(kind);
  // The early refusals apply to a pure slot, whose critical point is known directly; t then
  // receives its critical temperature. A mixture goes to SOLVEA without them.
  if (const int i = PURE_COMPONENT_INDEX(x); i != 0) {
    const double tc = component_constants.tcrit[i];
    const double pc = component_constants.pcrit[i];
    if (no_equation(k.codes.code[i]))
      return refuse(tc, t, 1, "[" + std::string(tag) + " error 1] " + std::string(k.missing), ierr,
                    herr);
    // No temperature up to the critical one can match a pressure above pc, so the search is not
    // started. Dividing by 1000 turns the pressures into the MPa of the message.
    if (p > pc)
      return refuse(tc, t, 3,
                    "[" + std::string(tag) +
                        " error 3] pressure greater than critical pressure; P =" +
                        fortran::g12_5(p / 1000.0) + " MPa, Pc =" + fortran::g12_5(pc / 1000.0) +
                        " MPa." + '\0',
                    ierr, herr);
  }
  SOLVEA(kind == Kind::ps ? 0 : 4, p, x, t, ierr, herr);
}

}  // namespace

void install_ancillary_equations() {
  // Setup reaches the readers through these pointers, so this must run before setup reads a
  // section through them.
  installed::setup_services.ps_ancillary = READ_PS_ANCILLARY_BLOCK;
  installed::setup_services.pl_ancillary = READ_PL_ANCILLARY_BLOCK;
  installed::setup_services.dl_ancillary = READ_DL_ANCILLARY_BLOCK;
  installed::setup_services.dv_ancillary = READ_DV_ANCILLARY_BLOCK;
}

void READ_PS_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr) {
  read_section(Kind::ps, nread, icomp, ierr, herr);
}
void READ_PL_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr) {
  read_section(Kind::pl, nread, icomp, ierr, herr);
}
void READ_DL_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr) {
  read_section(Kind::dl, nread, icomp, ierr, herr);
}
void READ_DV_ANCILLARY_BLOCK(int nread, int icomp, int& ierr, ErrorText& herr) {
  read_section(Kind::dv, nread, icomp, ierr, herr);
}

void PSATK(int icomp, double t, double& p, int& ierr, ErrorText& herr) {
  evaluate(info(Kind::ps), icomp, t, p, ierr, herr);
}
void PLSATK(int icomp, double t, double& p, int& ierr, ErrorText& herr) {
  evaluate(info(Kind::pl), icomp, t, p, ierr, herr);
}
void DLSATK(int icomp, double t, double& d, int& ierr, ErrorText& herr) {
  evaluate(info(Kind::dl), icomp, t, d, ierr, herr);
}
void DVSATK(int icomp, double t, double& d, int& ierr, ErrorText& herr) {
  evaluate(info(Kind::dv), icomp, t, d, ierr, herr);
}

void DPSATK(int icomp, double t, double& dpdt, int& ierr, ErrorText& herr) {
  vapour_pressure_derivative("DPSATK", 1, icomp, t, dpdt, ierr, herr);
}
void D2PSTK(int icomp, double t, double& d2pdt2, int& ierr, ErrorText& herr) {
  vapour_pressure_derivative("D2PSTK", 2, icomp, t, d2pdt2, ierr, herr);
}

void VAPOR_PRESSURE_ANCILLARY_MIXTURE(double t, const double* x, double& p, int& ierr,
                                      ErrorText& herr) {
  mixture_value(Kind::ps, t, x, p, ierr, herr);
}
void LIQUID_PRESSURE_ANCILLARY_MIXTURE(double t, const double* x, double& p, int& ierr,
                                       ErrorText& herr) {
  mixture_value(Kind::pl, t, x, p, ierr, herr);
}
void LIQUID_DENSITY_ANCILLARY_MIXTURE(double t, const double* x, double& d, int& ierr,
                                      ErrorText& herr) {
  mixture_value(Kind::dl, t, x, d, ierr, herr);
}
void VAPOR_DENSITY_ANCILLARY_MIXTURE(double t, const double* x, double& d, int& ierr,
                                     ErrorText& herr) {
  mixture_value(Kind::dv, t, x, d, ierr, herr);
}

// Finds the temperature at which the ancillary gives the wanted value, by Newton steps with a
// numerical slope. It starts at 0.75 Tc and keeps the estimates below Tc, where the equations can
// be evaluated. An evaluation error ends the search with t at the current estimate.
void SOLVEA(int mode, double value, const double* x, double& t, int& ierr, ErrorText& herr) {
  const Kind* kind = kind_of_mode(mode);
  if (kind == nullptr) {
    t = kFailedTemperature;
    report(2, "[SOLVEA error 2] illegal mode; mode =" + fortran::i4(mode) + '\0', ierr, herr);
    return;
  }
  if (!checks::accept("SOLVEA", {checks::number("value", "value", value, 2)}, x, 2, ierr, herr)) {
    t = kFailedTemperature;
    return;
  }
  double tc = 0.0, pc = 0.0, dc = 0.0;
  CRITICAL_PARAMETERS(x, tc, pc, dc, ierr, herr);
  constexpr double kDifference = 0.001;
  constexpr int kMaxIterations = 50;
  // This start value matters if the very first evaluation vanishes: the step back of -step / 2
  // then raises t by 5 K, out of the region where the equation gives nothing.
  double step = -10.0;
  t = 0.75 * tc;
  for (int k = 1;; ++k) {
    // Near Tc the difference quotient is taken backwards.
    const double shift = t + kDifference >= tc ? kDifference : 0.0;
    // With Tc = 300 and t = 299.9995 the pair is taken at 299.9985 and 299.9995. A forward pair
    // would cross Tc and bring back error 3.
    double y1 = 0.0, y2 = 0.0;
    mixture_value(*kind, t - shift, x, y1, ierr, herr);
    mixture_value(*kind, t + kDifference - shift, x, y2, ierr, herr);
    if (ierr != 0) return;
    double trial = step;
    // Pressure and vapour density change by orders of magnitude with T, so their step is taken in
    // logarithms. With ln y rising by 0.04 per K and ln(value / y1) = 0.2 the step is +5 K. The
    // absolute slope makes a larger wanted value move t upwards. Liquid density uses the plain
    // difference, whose sign is kept because it falls as T rises.
    if (std::abs(y2) >= 1e-15) {
      if (*kind == Kind::dl)
        trial = -(y1 - value) / ((y2 - y1) / kDifference);
      else
        trial = -(std::log(y1) - std::log(value)) /
                (std::abs(std::log(y2) - std::log(y1)) / kDifference);
    }
    double next = 0.0;
    // A vanishing value, or a flat or undefined difference quotient, steps back half a step.
    if (std::abs(y2) < 1e-15 || !std::isfinite(trial)) {
      // The stored step is left alone here, so this move cannot be taken for convergence by the
      // test below.
      next = t - step / 2.0;
    } else {
      step = trial;
      next = t + step;
    }
    // Convergence is judged by the Newton step itself, before the limits below alter next; a
    // shortened move therefore does not end the search.
    if (std::abs(step) < 5e-9) {
      t = next;
      ierr = 0;
      herr.blank();
      checks::physical("SOLVEA", 124, {checks::temperature(t)}, ierr, herr);
      return;
    }
    // A step to or past Tc goes half the remaining way instead: from 225 K with Tc = 300 K the
    // next estimate is 262.5 K, so Tc is approached but not used.
    if (next >= tc) next = (t + tc) / 2.0;
    // Far below the normal boiling point a Newton step from above overshoots, past 0 K or
    // into the range where an ancillary no longer holds: at most half the temperature.
    if (next < t / 2.0) next = t / 2.0;
    // Pass 50 may still converge, as its step has been tested above; what is refused is the start
    // of pass 51.
    if (k + 1 > kMaxIterations) {
      t = kFailedTemperature;
      report(124, "[SOLVEA error 124] maximum number of iterations exceeded", ierr, herr);
      return;
    }
    t = next;
  }
}

void TSATP(double p, const double* x, double& t, int& ierr, ErrorText& herr) {
  pressure_inverse(Kind::ps, "TSATP", p, x, t, ierr, herr);
}
void TSATPL(double p, const double* x, double& t, int& ierr, ErrorText& herr) {
  pressure_inverse(Kind::pl, "TSATPL", p, x, t, ierr, herr);
}

void TSATD(double d, const double* x, double& t, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  if (!checks::accept("TSATD", {checks::density(d, 2, checks::Need::finite)}, x, 2, ierr, herr))
    return;
  // A mixture keeps mode 1, the liquid equation, whatever its density; the vapour equation is
  // chosen for a pure slot alone.
  int mode = 1;
  if (const int i = PURE_COMPONENT_INDEX(x); i != 0) {
    const ComponentConstants& c = component_constants;
    // Set ahead of the refusals, so that errors 1 and 3 leave ttpn in t; a successful search
    // overwrites it.
    t = c.ttpn[i];
    if ((no_equation(dl_ancillary_codes.code[i]) && d >= c.dcrit[i]) ||
        (no_equation(dv_ancillary_codes.code[i]) && d <= c.dcrit[i]))
      return report(1, "[TSATD error 1] Ancillary equation not available", ierr, herr);
    if (d > c.triple_point_liquid_density[i])
      return report(
          3,
          "[TSATD error 3] density greater than triple point density; d=" + fortran::g12_5(d) +
              " mol/L, dtp =" + fortran::g12_5(c.triple_point_liquid_density[i]) + " mol/L." + '\0',
          ierr, herr);
    // The critical density divides the two branches and itself counts as liquid. With dcrit = 10 a
    // density of 12 is solved on the liquid equation and one of 8 on the vapour equation.
    mode = d >= c.dcrit[i] ? 1 : 2;
  }
  SOLVEA(mode, d, x, t, ierr, herr);
}

}  // namespace vapron
