// Three small services kept for hosts and the heating values: the atoms of a chemical formula,
// the density at which a property takes a given value, and the normalising of a composition.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

// ---- chemical formula -------------------------------------------------------------------------

constexpr std::size_t kFormulaLength = 255;
// One-letter symbols are padded to two characters so that they equal part(0, 2). The order is that
// of counts in SPECIES, which is indexed by the position found here; change both together.
constexpr std::array<std::string_view, 9> kElements = {"C ", "H ", "O ", "N ", "S ",
                                                       "He", "Ar", "Cl", "F "};

bool is_lower(char ch) { return ch >= 'a' && ch <= 'z'; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// A text of the formula's fixed length: an insertion pushes the last character out.
class FormulaText {
 public:
  // Cutting or padding to 255 characters keeps the indices 0 to 4 that SPECIES reads valid even
  // for an empty formula.
  explicit FormulaText(std::string_view s) : s_(s.substr(0, std::min(s.size(), kFormulaLength))) {
    s_.resize(kFormulaLength, ' ');
  }
  char at(std::size_t i) const { return s_[i]; }
  void insert_blank(std::size_t i) {
    s_.insert(i, 1, ' ');
    s_.resize(kFormulaLength);
  }
  void drop_front(std::size_t n) {
    s_.erase(0, n);
    s_.resize(kFormulaLength, ' ');
  }
  bool blank() const { return s_.find_first_not_of(' ') == std::string::npos; }
  std::string_view part(std::size_t from, std::size_t n) const {
    return std::string_view(s_).substr(from, n);
  }

 private:
  std::string s_;
};

// The formula to read: the given one, or the slot's formula line; only the part in braces,
// or the part before a comment.
std::string_view formula_of(int icomp, std::string_view hfm) {
  const bool given = hfm.find_first_not_of(' ') != std::string_view::npos;
  std::string_view text = hfm;
  if (!given) {
    text = SlotArray<LongText>::valid(icomp)
               ? component_header_texts.chemical_formula[icomp].full()
               : std::string_view{};
  }
  text = text.substr(0, std::min(text.size(), kFormulaLength));
  const std::size_t open = text.find('{');
  if (open != std::string_view::npos) {
    text = text.substr(open + 1);
    return text.substr(0, text.find('}'));
  }
  return text.substr(0, text.find('!'));
}

// ---- state finder -----------------------------------------------------------------------------

constexpr int kRootIterations = 50;
// Half-width of the central differences in ROOTFIND. The second derivative divides by its square,
// 1e-8, so a rounding error of 1e-12 in the property grows to 1e-4.
constexpr double kDensityStep = 1e-4;
constexpr double kMaxAcceptedDensity = 100.0;

char upper(char ch) { return is_lower(ch) ? static_cast<char>(ch - 'a' + 'A') : ch; }

enum class SearchedProperty { pressure, helmholtz, aga_deviation, other };

SearchedProperty property_of(const FixedText<2>& hprop) {
  const char first = upper(hprop[0]);
  const char second = upper(hprop[1]);
  if (first == 'P' && second == ' ') return SearchedProperty::pressure;
  if (first == 'A' && second == ' ') return SearchedProperty::helmholtz;
  if (first == 'A' && second == '8') return SearchedProperty::aga_deviation;
  return SearchedProperty::other;
}

void store_given(char code, double value, double& t, double& p, double& d) {
  switch (upper(code)) {
    case 'T': t = value; break;
    case 'P': p = value; break;
    case 'D': d = value; break;
    default: break;
  }
}

// The searched property as a function of density at fixed temperature and composition.
class PropertyOfDensity {
 public:
  PropertyOfDensity(SearchedProperty kind, double t, const double* x, double tc, double dc)
      : kind_(kind), t_(t), x_(x), tc_(tc), dc_(dc) {}

  double operator()(double d) {
    switch (kind_) {
      case SearchedProperty::pressure:
        PRESSURE_TDX(t_, d, x_, last_);
        break;
      case SearchedProperty::helmholtz:
        last_ = FEQ_RESIDUAL_HELMHOLTZ(1, 0, 0, tc_ / t_, d / dc_);
        break;
      case SearchedProperty::aga_deviation:
        last_ = aga_deviation(d);
        break;
      case SearchedProperty::other:
        break;  // the previous value stays
    }
    return last_;
  }

 private:
  // Density deviation (%) between the mixture model in effect and AGA8 at the same pressure.
  double aga_deviation(double d) const {
    double p = 0.0, dpdd = 0.0, p_aga = 0.0;
    PRESSURE_TDX(t_, d, x_, p);
    DP_DRHO_TDX(t_, d, x_, dpdd);
    ModelCode& heos = eos_model_codes.heos;
    const ModelCode in_effect = heos;
    // PRESSURE_TDX takes no model argument, so the shared code is switched for one call and put
    // back at once. The slope is taken before the switch because it must belong to the model in
    // effect.
    heos.assign("AGA");
    PRESSURE_TDX(t_, d, x_, p_aga);
    heos = in_effect;
    // Dividing a pressure difference by dp/dd turns it into a density difference: 2 over a slope
    // of 2500 is 0.0008, which at d = 4 is 0.02 %.
    return 100.0 * std::abs(p - p_aga) / (d * dpdd);
  }

  SearchedProperty kind_;
  double t_;
  const double* x_;
  double tc_, dc_;
  double last_ = 0.0;
};

}  // namespace

void SPECIES(int icomp, std::string_view hfm, double& c, double& h, double& o, double& n,
             double& s, double& he, double& ar, double& cl, double& f, int& ierr,
             ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const std::array<double*, 9> counts = {&c, &h, &o, &n, &s, &he, &ar, &cl, &f};
  for (double* count : counts) *count = 0.0;
  FormulaText text(formula_of(icomp, hfm));
  // Every pass consumes at least one character of the formula, so the loop ends.
  while (!text.blank()) {
    // Two characters of element symbol, three of count.
    if (!is_lower(text.at(1))) text.insert_blank(1);
    // Blanks are pushed in until symbol and count fill five characters: "CH4" becomes "C    H4",
    // and after drop_front the rest "H4" becomes "H 4  ".
    for (std::size_t k = 2; k <= 4; ++k)
      if (!is_digit(text.at(k))) text.insert_blank(k);
    int number = 0;
    fortran::read_int_field(text.part(2, 3), number);
    // A missing count means one atom, as for the C of "CH4"; a written 0 counts as one too.
    if (number == 0) number = 1;
    const auto element = std::find(kElements.begin(), kElements.end(), text.part(0, 2));
    if (element == kElements.end()) {
      ierr = 2;
      herr.assign("[SPECIES error 2] Unknown species in chemical formula");
      return;
    }
    double& count = *counts[static_cast<std::size_t>(element - kElements.begin())];
    // An element may appear only once: "CH3CH3" stops at the second C, and the counts read until
    // then, C 1 and H 3, stay in the outputs.
    if (count > 0.0) {
      ierr = 1;
      herr.assign(std::string("[SPECIES error 1] Error in chemical formula") + '\0');
      return;
    }
    count = number;
    text.drop_front(5);
  }
}

// d is input as well as output: unless a code is 'D', the caller's value is the starting density.
// b is the target of the search, whatever hcodes[1] says.
void ROOTFIND(double a, double b, const double* x, double /*spare*/, const FixedText<2>& hcodes,
              const FixedText<2>& hprop, int nderiv, double& t, double& p, double& d,
              double& value, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const SearchedProperty kind = property_of(hprop);
  t = 300.0;
  double tc = 0.0, pc = 0.0, dc = 0.0;
  CRITICAL_PARAMETERS(x, tc, pc, dc, ierr, herr);
  // Both values must be stored before property is built, since it copies t. Without a 'T' code the
  // search runs at 300.
  store_given(hcodes[0], a, t, p, d);
  store_given(hcodes[1], b, t, p, d);

  PropertyOfDensity property(kind, t, x, tc, dc);
  constexpr double h = kDensityStep;
  double tolerance = 1e-5;
  double d_prev = 0.0, f_prev = 0.0;
  for (int i = 1; i <= kRootIterations; ++i) {
    double below = 0.0, above = 0.0;
    if (nderiv != 0) {
      below = property(d - h);
      above = property(d + h);
    }
    value = property(d);
    double f = value;
    if (nderiv == 1) f = (above - below) / (2.0 * h);
    if (nderiv == 2) f = (above + below - 2.0 * value) / (h * h);

    double step = 0.0;
    if (kind == SearchedProperty::pressure) {
      // With f - b = 1, dpdd = 4 and d2pdd2 = 0.8 Halley's step is 1 / (0.1 - 4) = -0.256, against
      // Newton's -0.25. At f = b the second term becomes infinite and the step 0.
      double dpdd = 0.0, d2pdd2 = 0.0;
      DP_DRHO_TDX(t, d, x, dpdd);
      D2P_DRHO2_TDX(t, d, x, d2pdd2);
      // Halley's step, Newton's where Halley's is long.
      step = 1.0 / (0.5 * d2pdd2 / dpdd - dpdd / (f - b));
      if (std::abs(step) > 1.0) step = -(f - b) / dpdd;
    } else if (i > 1 && d_prev - d != 0.0 && f_prev - f != 0.0) {
      // Secant through the last two densities, which needs no derivative. Equal densities or equal
      // values would divide by zero, so such passes take the fixed step below, as the first one
      // does.
      step = -(f - b) * (d_prev - d) / (f_prev - f);
    } else {
      step = d < 0.1 ? 0.5 * d : 0.1;
    }
    // A step that is not a number cannot lead anywhere.
    if (!std::isfinite(step)) break;
    d_prev = d;
    f_prev = f;
    // At d = 2 a step of 8 is cut to 0.2, and one of -3, which would make the density negative, to
    // -0.2. The finite check has to come first, because NaN would slip through both comparisons.
    if (step > 5.0) step = d / 10.0;
    if (d + step <= 0.0) step = -d / 10.0;
    // The tolerance is 1e-5, then 1e-4 from pass 10 and 1e-3 from pass 15: for b = 500 the density
    // step must fall below 0.005, later 0.05, later 0.5.
    if (i == 10 || i == 15) tolerance *= 10.0;
    d += step;
    const double bound = b != 0.0 ? std::abs(b) * tolerance : tolerance;
    if (std::abs(step) < bound) {
      // value was computed before the last step, d is the density after it. For helmholtz p is not
      // recomputed; otherwise it is brought in line with the final d.
      if (kind == SearchedProperty::helmholtz) return;
      if (d < kMaxAcceptedDensity) {
        PRESSURE_TDX(t, d, x, p);
        return;
      }
    }
  }
  ierr = 1;
  herr.assign("[ROOTFIND error 1] iteration failed to converge");
}

void NORMALIZE_COMPOSITION(double* x) {
  const int n = std::clamp(component_selection.nc, 0, kMaxComponents);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i];
  // A zero sum leaves x as it is instead of dividing by zero; otherwise 2 and 6 become 0.25 and
  // 0.75.
  if (sum == 0.0) return;
  for (int i = 0; i < n; ++i) x[i] /= sum;
}

}  // namespace vapron
