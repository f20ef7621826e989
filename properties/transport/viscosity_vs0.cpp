// VS0: viscosity correlations built into the library, chosen by the fluid code of the section
// (which also supplies limits and, for some codes, coefficient rows), with the section reader
// and the water correlation length that the conductivity crossover shares.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/fortran_format.h"
#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/setup/model_registry.h"
#include "properties/setup/setup_services.h"
#include "properties/transport/api.h"
#include "properties/transport/term_dispatch.h"
#include "properties/transport/transport_support.h"
#include "properties/transport/viscosity_model_data.h"
#include "properties/transport/viscosity_vs0.h"
#include "properties/transport/viscosity_vs1.h"

namespace vapron {

namespace {

// Computes the whole viscosity at one state from a fixed equation per fluid. A section read fills
// a private slot copy and stores it, with a three-character fluid code, once its steps have
// succeeded; an evaluation looks that code up in a table of functions and calls the match with
// slot, temperature and density. Some forms work from constants alone, others read rows of the
// slot's coefficient table, so the section has to be stored first. A form can signal a state it
// cannot handle by a non-finite value, which the dispatcher turns into an error pair and a result
// of 0.
constexpr int kUnknownModel = 49;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Column c of row k of slot i, both counted from 1.
double cell(int i, int k, int c) {
  // Row 1, column 1 is element [0][0]. The indices are not checked here, so callers keep k within
  // 1 to 40 and c within 1 to 4.
  return viscosity_model_data.viscosity_terms[i][at(k - 1)][at(c - 1)];
}

// A count of rows as the forms may use it: none below 0, none past the table.
int rows_from(int count, int first) {
  // `first` rows are already taken: with first = 30 and count = 15 the result is 10. std::clamp
  // needs an upper bound of at least 0, so first must not exceed 40.
  return std::clamp(count, 0, kViscosityMaxRows - first);
}

// Evaluates c[0] + c[1] x + c[2] x^2 + ... from the highest coefficient down. For c = {1, 2, 3}
// and x = 2 the sum runs 3, 8, 17. With n = 0 the result is 0.
double horner(const double* c, int n, double x) {
  double s = 0.0;
  for (int k = n - 1; k >= 0; --k) s = s * x + c[k];
  return s;
}

// ---- the fluid forms ----

double ethylene(double t, double d, double m) {
  static constexpr std::array<double, 9> g = {
      -3509822.5018, 2500840.6184, -583655.40744, 4554.9146583,  22881.683403,
      -4731.8682077, 450.22249258, -21.490688088, 0.41649263233};
  const double rho = d * m / 1000.0;
  const double x = std::cbrt(t);
  double eta0 = 0.0;
  // x is the cube root of T, so the exponents -3 to 5 give powers of T from -1 to 5/3.
  for (int i = 1; i <= 9; ++i) eta0 += g[at(i - 1)] * std::pow(x, i - 4);
  const double f = std::exp(-4.8544486732 - 1824.1971308 / t);
  // Every part of h carries a positive power of rho, so at zero density h = 0, exp(h) - 1 = 0 and
  // only the dilute sum eta0 is left. A negative density makes the power NaN.
  const double h = std::pow(rho, 0.1) * (13.033585236 + 27808.928908 * std::pow(t, -1.5)) +
                   (rho - 0.221) / 0.221 * std::sqrt(rho) *
                       (1.5913024509 - 205.13573927 / t - 39478.454708 / (t * t));
  return (eta0 + f * (std::exp(h) - 1.0)) / 10.0;
}

double neon(double t, double d, double m) {
  const double ts = t / 0.2994399964809418;
  const double r = d * m / 1673.0;
  const double l = std::log10(t / 122.1);
  // The group multiplied by l vanishes at 122.1 K, where the logarithm is 0; below that
  // temperature l is negative and the group adds to b instead of reducing it.
  const double b =
      3.05e-10 * (1.0301 + 1.57066 * std::pow(r, 4) - 0.99175 * r + 2.47127 * r * r -
                  3.11864 * std::pow(r, 3) -
                  l * (0.48148 - 1.18732 * r + 2.80277 * r * r - 5.41058 * std::pow(r, 3) +
                       7.04779 * std::pow(r, 4) - 3.76608 * std::pow(r, 5)));
  // y grows with the cube of b times the density. At d = 0 it is 0 and the closing polynomial in y
  // starts from 1.0, which leaves the dilute-gas value.
  const double y = 1.2612895002341473e27 * b * b * b * d;
  static constexpr double kOmega[] = {17.67484, 0.0, 311498.7, -48826500.0,
                                      3938774000.0, -165462900000.0, 2865610000000.0};
  const double omega = 0.68321 * (horner(kOmega, 7, 1.0 / ts) - 2.78751 * std::log10(ts));
  static constexpr double kY[] = {1.0, 0.27676, 0.014355, 2.648, -1.9643, 0.89161};
  return 266.93 * std::sqrt(m * t) / omega * horner(kY, 6, y) / 100.0;
}

// Adds three parts: the VS1 dilute value faded out towards a limiting density r2, a dense-fluid
// part that grows towards r2, and a peak around the reducing temperature and density. The
// coefficients come from column 1 of rows 2 to 6.
double r23(int i, double t, double d) {
  const ViscosityModelData& v = viscosity_model_data;
  // The VS1 dilute function is looked up at each call, so the order in which the two models are
  // installed does not matter as long as both are in place before the first evaluation.
  const TemperatureTerm vs1_dilute = transport_term_table().viscosity[1].dilute;
  if (vs1_dilute == nullptr) return kNoModelValue;
  double eta_d = 0.0;
  if (v.dilute_term_count[i] >= 1 && t < 1e8) {
    int ierr = 0;
    ErrorText herr;
    eta_d = vs1_dilute(i, t, ierr, herr);
    // The inner error pair is local and dropped here; the NaN makes ETA0HC report the failure
    // under its own name.
    if (ierr > 0) return kNaN;
  }
  const double r2 = cell(i, 2, 1), r3 = cell(i, 3, 1), r4 = cell(i, 4, 1), r5 = cell(i, 5, 1),
               r6 = cell(i, 6, 1);
  const double dd = d - v.residual_reducing_density[i];
  const double dt = t - v.residual_reducing_temperature[i];
  const double rg = current_gas_constant.r;
  // At d = r2 the quotients by r2 - d have no finite value, so the state ends as an error. The
  // last part is largest at dd = dt = 0, where it equals 4 r6 / (2 * 2) = r6, and far from there
  // the exponentials drive it to 0.
  return eta_d * std::pow((r2 - d) / r2, r3) +
         r2 * r2 * r4 * std::pow(d / r2, r3) * std::sqrt(t) *
             std::exp(r5 * d / ((r2 - d) * rg * t)) / (r2 - d) +
         4.0 * r6 / ((std::exp(dd) + std::exp(-dd)) * (std::exp(dt) + std::exp(-dt)));
}

// Helium-4; ln T is capped at 300 K. Undefined where ln T is 0 or does not exist.
double helium(double t, double d, double m) {
  const double x = t <= 300.0 ? std::log(t) : 5.7037825;
  // ln T is 0 at exactly 1 K, and both eta0 and the cubics divide by it.
  if (!(t > 0.0) || x == 0.0) return kNaN;
  const double rho = d * m / 1000.0;
  const double eta0 = std::exp(1.00347841 + 1.20654649 * x - 0.149564551 * x * x +
                               0.0125208416 * x * x * x - 0.135311743 / x);
  // The first argument is the coefficient of 1/x and the second the constant, so the powers of x
  // run from -1 to 3 in argument order.
  const auto cubic = [x](double inv, double c0, double c1, double c2, double c3) {
    return c0 + inv / x + c1 * x + c2 * x * x + c3 * x * x * x;
  };
  const double b =
      rho * (cubic(-47.5295259, 87.6799309, -42.0741589, 8.33128289, -0.589252385) +
             rho * (cubic(547.309267, -904.870586, 431.404928, -81.4504854, 5.37008433) +
                    rho * cubic(-1684.39324, 3331.0863, -1632.19172, 308.804413, -20.2936367)));
  // b has no term free of density, so e is 1 at zero density. The cap at 100 keeps the exponential
  // from overflowing.
  const double e = std::exp(b < 100.0 ? b : 100.0);
  if (t <= 100.0) return e * eta0 / 10.0;
  double h = 196.0 * std::pow(t, 0.71938) * std::exp(12.451 / t - 4.1249 - 295.67 / (t * t));
  // Blends from eta0 at 100 K to h at 110 K, so the result has no step at either end. At 105 K h
  // becomes the mean of the two.
  if (t < 110.0) h = eta0 + (t - 100.0) * (h - eta0) / 10.0;
  // Above 100 K the density contribution e * eta0 - eta0 is kept and only the dilute part is
  // exchanged for h.
  return (e * eta0 - eta0 + h) / 10.0;
}

// Normal hydrogen and its isotopes: dilute gas with the Rainwater-Friend initial-density
// term, plus a density term. D2 scales the dilute part by sqrt 2 and has its own density
// factor.
double hydrogen_isotope(double t, double d, double dilute_scale, double density_factor) {
  const double l = std::log(t / 30.41);
  static constexpr double kS[] = {0.20963, -0.455274, 0.143602, -0.0335325, 0.00276981};
  const double s = std::exp(horner(kS, 5, l));
  const double eta0 = dilute_scale * 0.02135699987411499 * std::sqrt(2.0158801078796387 * t) /
                      (0.08820899575948715 * s);
  static constexpr double kB[] = {-0.18700000643730164, 2.4870998859405518, 3.715100049972534,
                                  -11.097200393676758,  9.096500396728516,  -3.829200029373169,
                                  0.5166000127792358};
  const double b = horner(kB, 7, 30.40999984741211 / t);
  const double rho = 2.0158801078796387 * d;
  double delta = 0.0;
  if (rho > 0.0) {
    const double r = 0.010999999940395355 * rho;
    const double th = t / 33.14500045776367;
    // The factor r * r makes the density term vanish smoothly at zero density. density_factor acts
    // on this term alone.
    delta = density_factor * r * r *
            std::exp(0.363576595 * std::pow(r, 6) + 0.0456334068 * th + 0.232797868 / th +
                     0.95832612 * r * r / (0.127941189 + th));
  }
  // The initial-density term is proportional to eta0, so dilute_scale carries over to it as well.
  return eta0 + eta0 * b * 0.015776836461984578 * d + delta;
}

// Computes a low-density expansion gg and a dense-fluid factor e, both relative to the dilute
// viscosity eta0, and blends them by density. At d = 0 beta is 0, so e and gg are both 1 and the
// result is eta0 whatever the blend.
double methanol(double t, double d) {
  const double rho = 32.04216 * d;
  const double rr = rho / 273.0, tr = t / 512.6, ts = t / 577.87, n = 1000.0 * d;
  // Weight of the low-density branch: about 0.993 at zero density, 0.5 at rr = 1 (273 kg/m3) and
  // about 0.007 at rr = 2.
  const double f = 1.0 / (1.0 + std::exp(5.0 * (rr - 1.0)));
  static constexpr double kB[] = {-1.181909,   0.503103,     -0.6268461,   0.5169312,
                                  -0.2351349, 0.053980235, -0.0049069617};
  // The leading 0 keeps the density polynomial from changing s at zero density; it also holds the
  // place of the constant that horner expects.
  static constexpr double kQ[] = {0.0,          4.018368,      -4.23918,
                                  2.24511,      -0.5750698,    0.023021026,
                                  0.025696775,  -0.0068372749, 0.00072707189,
                                  -2.9255711e-05};
  const double s = horner(kB, 7, 1.0 / tr) + horner(kQ, 10, rr);
  const double sigma = 7.193438252520703e-10 * s;
  const double beta = 3.7838230947319953e24 * sigma * sigma * sigma / 3.0 * n;
  const double y = beta / 4.0;
  // The Carnahan-Starling contact value of hard spheres. It has a pole at y = 1, where the result
  // is no longer finite.
  const double g = (1.0 - 0.5 * y) / std::pow(1.0 - y, 3);
  const double e = 0.8 * beta + 1.0 / g + 0.761 * beta * beta * g;
  const double bstar = -19.572881 - 1015.3226 * std::pow(ts, -0.5) -
                       787.26086 * std::pow(ts, -1.5) - 3375.1717 / ts +
                       14.085455 * std::pow(ts, -2.5) + 219.73999 * std::pow(ts, -0.25) +
                       2471.01251 * std::pow(ts, -0.75) + 2491.6597 * std::pow(ts, -1.25) -
                       0.34664158 * std::pow(ts, -5.5);
  const double gg = 1.0 + 2.3836896679106766e-05 * n * bstar +
                    1.0581094982562662e-12 * ts * ts * ts *
                        std::exp(9.990338 / std::sqrt(ts)) * n * n;
  const double omega = 1.16145 * std::pow(ts, -0.14874) + 0.52487 * std::exp(-0.7732 * ts) +
                       2.16178 * std::exp(-2.43787 * ts);
  const double k = 1.0 + 0.20930440800854552 * (0.10225 * std::pow(ts, -0.97346) +
                                                0.10657 * std::exp(-0.34528 * ts) -
                                                0.44557 * std::exp(-2.58055 * ts));
  const double eta0 = 2.3060999355293864e-06 * std::sqrt(t / 3.14159265) / (omega * k);
  // The factor 1000000 turns Pa s into uPa s.
  return eta0 * ((1.0 - f) * e + f * gg) * 1000000.0;
}

double sulfur_hexafluoride(double t, double d) {
  const double delta = 146.0554192 * d / 738.0, tr = t / 318.7;
  static constexpr double kA[] = {0.911990483, -3.62880599, 4.68880707, -2.04822413,
                                  0.299289894};
  static constexpr double kB[] = {-0.798662631, 5.48041104, -6.15316823, 2.58614144,
                                  -0.369541671};
  double sum = 0.0;
  // The powers start at 1, so at zero density the sum is 0, its exponential is 1 and the quadratic
  // in tr remains.
  for (int k = 1; k <= 5; ++k)
    sum += (kA[k - 1] + kB[k - 1] / tr) * std::pow(delta, k);
  return (0.4860000014305115 + 17.075 * tr - 1.3976 * tr * tr) * std::exp(sum);
}

// The hydrogen dilute sum of the "H2 " form: 100 sum a_i T^((i-4)/3).
double hydrogen_dilute(int i, double t) {
  double s = 0.0;
  // Dividing by 3.0 and not 3 keeps the exponent fractional: k = 1 gives -1, k = 4 gives 0 and k =
  // 9 gives 5/3.
  for (int k = 1; k <= 9; ++k) s += cell(i, k, 1) * std::pow(t, (k - 4) / 3.0);
  return 100.0 * s;
}

// Z of the hydrogen density term at density dd and temperature t.
double hydrogen_density_term(int i, double dd, double t) {
  const double rho = 2.0159 * dd / 1000.0;
  const double r17 = cell(i, 17, 1);
  // u changes sign at rho = r17. It is 0 at zero density, as is rho^0.1, so the two exponentials
  // then cancel and Z is 0.
  const double u = std::sqrt(rho) * (rho - r17) / r17;
  const double base = cell(i, 10, 1) + cell(i, 15, 1) / t;
  return std::exp(base + (cell(i, 12, 1) + cell(i, 14, 1) * std::pow(t, -1.5)) *
                             std::pow(rho, 0.1) +
                  u * (cell(i, 11, 1) + cell(i, 16, 1) / t + cell(i, 13, 1) / (t * t))) -
         std::exp(base);
}

using Form = double (*)(int i, double t, double d);

// One entry of the dispatch table. The code is compared as a whole, so two-letter fluids carry
// their trailing blank.
struct FluidForm {
  std::string_view code;
  Form form;
};

double molar_mass(int i) { return component_constants.wmas[i]; }

// Has single-precision accuracy; the full double value would shift the D2 results at about the
// eighth digit.
constexpr double kSqrt2 = 1.4142135381698608;
constexpr double kDeuteriumFactor = 7.592705803897215;
constexpr double kHydrogenFactor = 6.43449673;

// The lambdas adapt forms with other parameter lists to the one signature and must stay without
// captures to convert to plain function pointers. A new form needs its entry here and the array
// size raised with it.
const std::array<FluidForm, 12> kForms = {{
    {"ETY", [](int i, double t, double d) { return ethylene(t, d, molar_mass(i)); }},
    {"NEO", [](int i, double t, double d) { return neon(t, d, molar_mass(i)); }},
    {"R23", r23},
    {"H2O", VS0_WATER_FORM},
    {"HE ", [](int i, double t, double d) { return helium(t, d, molar_mass(i)); }},
    {"H2 ", VS0_HYDROGEN_FORM},
    {"H2A", [](int, double t, double d) { return hydrogen_isotope(t, d, 1.0, kHydrogenFactor); }},
    {"D2 ",
     [](int, double t, double d) { return hydrogen_isotope(t, d, kSqrt2, kDeuteriumFactor); }},
    {"T2 ",
     [](int, double t, double d) {
       // Scales the complete hydrogen result, density term included, whereas the D2 entry scales
       // the dilute part alone.
       return 1.7320508075688772 * hydrogen_isotope(t, d, 1.0, kHydrogenFactor);
     }},
    {"HE3",
     [](int i, double t, double d) { return 0.8660254037844386 * helium(t, d, molar_mass(i)); }},
    {"MEO", [](int, double t, double d) { return methanol(t, d); }},
    {"SF6", [](int, double t, double d) { return sulfur_hexafluoride(t, d); }},
}};

}  // namespace

// Entry point for this model. An invalid slot and an unlisted code both end as error 49 with
// result 0; a code is not compared with the table when its section is read, so an unlisted one
// shows up here. On success ierr is 0 and herr blank.
double ETA0HC(int icomp, double t, double d, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  const FluidForm* found = nullptr;
  if (SlotArray<int>::valid(icomp))
    for (const FluidForm& f : kForms)
      if (transport_model_codes.vs0_fluid_code[icomp] == f.code) found = &f;
  if (found == nullptr) {
    ierr = kUnknownModel;
    herr.assign("[ETA0HC error 49] unknown viscosity model specified");
    ERROR_MESSAGE_TIDY(ierr, herr);
    return 0.0;
  }
  const double eta = found->form(icomp, t, d);
  // One test catches NaN, such as helium at 1 K, and overflow to infinity. term_failure sets the
  // error pair and returns 0.
  if (!std::isfinite(eta))
    return term_failure("ETA0HC", "viscosity of the built-in form " + std::string(found->code),
                        t, d, ierr, herr);
  return eta;
}

// Works from table row 1: n1 dilute rows, n2 residual rows, then two rows for the I85 enhancement.
// This fits a section with dilute and initial-density counts of 0, since rows of those blocks
// would come first.
double VS0_WATER_FORM(int icomp, double t, double d) {
  const ViscosityModelData& v = viscosity_model_data;
  const double tr = t / v.residual_reducing_temperature[icomp];
  const double dr = d / v.residual_reducing_density[icomp];
  constexpr double kSmall = 1e-12;
  double x = 1.0 / tr - 1.0, y = dr - 1.0;
  // A base of exactly 0 would become infinite under a negative exponent, so a state on the
  // reducing temperature or density is moved off it by 1e-12.
  if (std::abs(x) < kSmall) x = kSmall;
  if (std::abs(y) < kSmall) y = kSmall;
  const int n1 = rows_from(v.close_packed_count[icomp], 0);
  const int n2 = rows_from(v.residual_power_count[icomp], n1);
  double s0 = 0.0;
  for (int k = 1; k <= n1; ++k) s0 += cell(icomp, k, 1) / std::pow(tr, cell(icomp, k, 2));
  double s1 = 0.0;
  // x is negative above the reducing temperature and y below the reducing density. A negative base
  // has a real power for whole exponents only, hence the truncation.
  for (int k = n1 + 1; k <= n1 + n2; ++k)
    s1 += cell(icomp, k, 1) * std::pow(x, std::trunc(cell(icomp, k, 2))) *
          std::pow(y, std::trunc(cell(icomp, k, 3)));

  double fc = 1.0;
  const ModelCode& enhancement = transport_model_codes.viscosity_enhancement_code[icomp];
  const int r = n1 + n2 + 1;
  // The I85 factor applies in a narrow window around the reducing point and from a threshold on
  // chi, read from column 3 of the second enhancement row. Outside either, or with another code,
  // fc stays 1.
  if (enhancement == "I85") {
    if (v.residual_numerator_count[icomp] > 0 && r + 1 <= kViscosityMaxRows && 0.997 < tr &&
        tr < 1.0082 && 0.755 < dr && dr < 1.29) {
      double dpdd = 0.0;
      DP_DRHO_COMPONENT(icomp, t, d, dpdd);
      const double chi = dr * cell(icomp, r, 1) / (dpdd * v.residual_reducing_density[icomp]);
      if (chi >= cell(icomp, r + 1, 3))
        fc = cell(icomp, r + 1, 1) * std::pow(chi, cell(icomp, r + 1, 2));
    }
  } else if (enhancement == "I08" && d > kSmall) {
    const double xi = WATER_CORRELATION_LENGTH(t, d, icomp);
    if (xi > 0.0) fc = WATER_ENHANCEMENT_FACTOR(xi);
  }
  return std::sqrt(tr) / s0 * std::exp(dr * s1) * fc * v.residual_reducing_viscosity[icomp];
}

double WATER_CORRELATION_LENGTH(double t, double d, int icomp) {
  const double rho = 18.015268 * d / 322.0;
  // From 970.644 K on t_ref equals t and the two zeta terms below cancel, so no enhancement is
  // left. At 650 K the reference term is weighted by 970.644 / 650, about 1.493.
  const double t_ref = std::max(t, 970.644);
  const auto zeta = [icomp, d](double tt) {
    double dpdd = 0.0;
    DP_DRHO_COMPONENT(icomp, tt, d, dpdd);
    return 1000.0 / (d * dpdd);
  };
  const double dchi = 22.064 * rho * rho * (zeta(t) - zeta(t_ref) * t_ref / t);
  // Also 0 where the susceptibility has no value (zero density, a failed derivative).
  if (!(dchi >= 0.0) || !std::isfinite(dchi)) return 0.0;
  // At dchi = 0.06 the length is 1.3e-10 m, and it grows a little faster than the square root of
  // dchi.
  return 1.3e-10 * std::pow(dchi / 0.06, 0.5084745762711864);
}

double WATER_ENHANCEMENT_FACTOR(double xi) {
  if (!(xi > 0.0)) return 1.0;
  const double q = 526315789.4736842 * xi, p = 909090909.0909091 * xi;
  double y = 0.0;
  // Small lengths use a series, because the closed form divides nearly cancelling terms by q^3. At
  // xi = 1e-10, q is 0.0526 and p 0.0909, y is about 6e-8 and the factor differs from 1 by about
  // 4e-9.
  if (xi <= 3.734351887e-10) {
    y = (1.0 - q + q * q - 1.5178571428571428 * p * p) * q * std::pow(p, 5) / 5.0;
  } else {
    const double psi = std::acos(1.0 / std::sqrt(1.0 + p * p));
    const double w = std::sqrt(std::abs((q - 1.0) / (q + 1.0))) * std::tan(psi / 2.0);
    // The logarithm holds for q > 1 and the arctangent below. At q = 1 w is 0 and so is the power
    // of q2 - 1 that multiplies l, so the branches meet.
    const double l = q > 1.0 ? std::log((1.0 + w) / (1.0 - w)) : 2.0 * std::atan(std::abs(w));
    const double q2 = q * q;
    y = std::sin(3.0 * psi) / 12.0 - std::sin(2.0 * psi) / (2105263157.8947368 * xi) +
        (1.0 - 1.25 * q2) / q2 * std::sin(psi) -
        (psi * (1.0 - 1.5 * q2) - l * std::pow(std::abs(q2 - 1.0), 1.5)) / (q2 * q);
  }
  return std::exp(0.068 * y);
}

double VS0_HYDROGEN_FORM(int icomp, double t, double d) {
  const double rho = 2.0159 * d / 1000.0;
  double delta = 0.0;
  if (rho > 0.0) {
    const double r = rho / 0.07;
    const double a = std::exp(5.7694 + std::log(rho) - 6e-6 * std::exp(127.2 * rho) +
                              65.0 * std::pow(rho, 1.5));
    // The temperature is capped at 100 K, so above it the density term depends on density alone.
    // At rho = 0.07 (r = 1) and 300 K the bracket is about 10 and b about exp(0.1) = 1.105.
    const double b = std::exp((10.0 - 17.63 * std::exp(-58.75 * r * r * r) +
                               7.2 * (std::pow(r, 6) - std::pow(r, 1.5))) /
                              std::min(t, 100.0));
    delta = 0.1 * a * b;
  }
  return hydrogen_dilute(icomp, t) + delta;
}

// Needs rows 10 to 17 of the slot as well as the nine dilute rows. Both density terms are taken at
// t2, so equal densities leave the dilute difference alone.
double HYDROGEN_VISCOSITY_DIFFERENCE(int icomp, double d1, double t1, double d2, double t2) {
  return hydrogen_dilute(icomp, t1) - hydrogen_dilute(icomp, t2) +
         0.1 * (hydrogen_density_term(icomp, d1, t2) - hydrogen_density_term(icomp, d2, t2));
}

// Works on a copy of the slot and stores it last, so a failed read leaves the previous model
// intact. An invalid slot returns with no error set.
void READ_VS0_BLOCK(int nread, int icomp, const CasNumber& hcasno, int& ierr, ErrorText& herr) {
  SectionReader r("READ_VS0_BLOCK", nread, hcasno, ierr, herr);
  if (!r.usable() || !SlotArray<int>::valid(icomp)) return;
  ViscositySlot s = ViscositySlot::load(icomp);
  ModelCode fluid;
  int n = 0;
  std::array<int, 7> c{};  // initial density, then the six residual counts
  if (!r.limits(s.tmin, s.tmax, s.pmax, s.dmax) || !r.code(fluid) ||
      !r.values(n, c[0], c[1], c[2], c[3], c[4], c[5], c[6]))
    return;
  int rows = 0;
  // Each count is checked before the sum is: 45 and -10 would add up to 35 and pass a test of the
  // total.
  for (int k : c) {
    if (!r.count(k, kViscosityMaxRows, "terms")) return;
    rows += k;
  }
  if (!r.count(n, kViscosityMaxRows, "terms") ||
      !r.count(n + rows, kViscosityMaxRows, "terms") || !read_dilute_block(r, s, n))
    return;
  // The initial-density rows are read in the same four-column run as the residual rows; this count
  // just marks how many come first.
  s.initial_density_term_count = c[0];
  std::copy(c.begin() + 1, c.end(), s.residual_counts.begin());
  s.dilute_extra_counts = {};
  // The reducing values and four-column rows are present in the section only for a nonzero total.
  // The rows go in behind the n dilute rows.
  if (rows > 0 &&
      (!r.values(s.residual_reducing_temperature, s.residual_reducing_density,
                 s.residual_reducing_viscosity) ||
       !read_viscosity_rows(r, s.terms, n, rows, 4, &s.term_ints)))
    return;
  if (!r.code(s.enhancement_code)) return;
  s.store(icomp);
  transport_model_codes.vs0_fluid_code[icomp] = fluid;
}

// The model registers one function for the whole viscosity. The R23 form also needs the VS1
// entries installed.
void install_viscosity_vs0() {
  installed::setup_services.viscosity[0] = READ_VS0_BLOCK;
  installed::transport_term_table.vs0_whole = ETA0HC;
}

}  // namespace vapron
