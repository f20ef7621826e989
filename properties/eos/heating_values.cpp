// Heating values and heats of formation from the gross heating values of the fluid files,
// with the sensible enthalpies of the fuel, the oxygen and the combustion products between
// 298.15 K and the temperature asked for.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "properties/eos/api.h"
#include "properties/setup/api.h"
#include "properties/storage.h"

namespace vapron {
namespace {

constexpr double kStandardTemperature = 298.15;
constexpr double kWaterCriticalTemperature = 647.096;

enum Species : int { liquid_water, water_vapour, oxygen, carbon_dioxide, nitrogen, sulfur_dioxide };

// cp0/R = sum of c T^e + sum of v (theta/T)^2 e^(theta/T) / (e^(theta/T) - 1)^2, with the
// species' own gas constant and the integration constant of its enthalpy reference.
struct IdealGasSpecies {
  double r;
  std::array<double, 4> c, e;
  int power_terms;
  std::array<double, 5> v, theta;
  int planck_terms;
  double d;
};

// clang-format off
constexpr IdealGasSpecies kGases[] = {
    {8.314371357587, {4.00632}, {0}, 1,
     {0.012436, 0.97315, 1.2795, 0.96956, 0.24873}, {833, 2289, 5009, 5982, 17800}, 5,
     -5112.429679950898},
    {8.31434, {3.51808732}, {0}, 1,
     {1.02323928, 0.784357918, 0.00337183363, -0.0170864084, 0.0463751562},
     {2246.3244, 11259.9763, 1201.26209, 69.0089445, 5328.05445}, 5, -5691.883187231004},
    {8.31451, {3.5}, {0}, 1,
     {1.99427042, 0.621052475, 0.411952928, 1.04028922, 0.0832767753},
     {958.49956, 1858.80115, 2061.10114, 3443.89908, 8238.20035}, 5, -2536.05233543559},
    {8.31451, {3.5, 3.066469e-6, 4.70124e-9, -3.987984e-13}, {0, 1, 2, 3}, 4,
     {1.012941}, {3364.011}, 1, -1704.7618841081542},
    {8.314472, {4, 7.2453e-5}, {0, 1}, 2, {1.062, 1.9401}, {775, 1851}, 2, -278.76916278736854},
};
// clang-format on

// h/R up to the constant: the integral of cp0/R.
double reduced_enthalpy(const IdealGasSpecies& g, double t) {
  double h = 0.0;
  for (int k = 0; k < g.power_terms; ++k) h += g.c[k] * std::pow(t, g.e[k] + 1.0) / (g.e[k] + 1.0);
  // (theta/2) (e^x + 1) / (e^x - 1) with x = theta/T, written in e^-x so that it tends to
  // theta/2 instead of overflowing at low temperatures.
  for (int m = 0; m < g.planck_terms; ++m) {
    const double q = std::exp(-g.theta[m] / t);
    h += g.v[m] * 0.5 * g.theta[m] * (1.0 + q) / (1.0 - q);
  }
  return h;
}

// J/mol, zero at the triple point.
double liquid_water_enthalpy(double t) {
  static constexpr std::array<double, 6> a = {89432.72,  -61382.39, -44152.42,
                                              -10920.92, 67030.65,  -176306.3};
  static constexpr std::array<double, 6> b = {0.032, 0.078, 0.825, 4, 9, 12};
  const double w = 1.0 - t / kWaterCriticalTemperature;
  double h = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) h += a[k] * std::pow(w, b[k]);
  return h;
}

struct Atoms {
  double c = 0, h = 0, o = 0, n = 0, s = 0;
};

// The atoms of component i, or false with the formula parser's error pair.
bool atoms_of(int i, Atoms& a, int& ierr, ErrorText& herr) {
  double he = 0, ar = 0, cl = 0, f = 0;
  SPECIES(i, "", a.c, a.h, a.o, a.n, a.s, he, ar, cl, f, ierr, herr);
  return ierr <= 0;
}

bool heating_value_missing(int i) {
  return std::abs(component_header_texts.heat_of_formation[i] + 1.0) < 1e-12;
}

void missing_heating_value(const char* routine, int& ierr, ErrorText& herr) {
  ierr = 2;
  herr.assign(std::string("[") + routine +
              " error 2] Heating values are not available for all species in the mixture" +
              message_characters.null_char);
}

// The component that the composition stands for alone, or 0.
int pure_component(const double* x) {
  const ComponentSelection& s = component_selection;
  if (s.nc == 1) return 1;
  if (s.preset_pure_index >= 1) return s.preset_pure_index;
  for (int i = 1; i <= s.nc && i <= kMaxComponents; ++i)
    if (std::abs(x[i - 1] - 1.0) < 1e-12) return i;
  return 0;
}

double sensible(int species, double t) {
  double h = 0.0;
  COMBUSTION_PRODUCT_ENTHALPY(species, t, kStandardTemperature, h);
  return h;
}

double on_own_reference(int species, double t) {
  double h = 0.0;
  COMBUSTION_PRODUCT_ENTHALPY(species, t, -1.0, h);
  return h;
}

}  // namespace

void COMBUSTION_PRODUCT_ENTHALPY(int j, double t1, double t2, double& h) {
  h = 0.0;
  if (j == liquid_water) {
    if (t1 > kWaterCriticalTemperature || t2 > kWaterCriticalTemperature) return;
    h = liquid_water_enthalpy(t1);
    if (t2 >= 0.0) h -= liquid_water_enthalpy(t2);
    return;
  }
  if (j < water_vapour || j > sulfur_dioxide) return;
  const IdealGasSpecies& g = kGases[j - water_vapour];
  current_gas_constant.r = g.r;
  h = g.r * (t2 >= 0.0 ? reduced_enthalpy(g, t1) - reduced_enthalpy(g, t2)
                       : g.d + reduced_enthalpy(g, t1));
}

void HEAT(double t, double /*d*/, const double* x, double& hg, double& hn, int& ierr,
          ErrorText& herr) {
  hg = 0.0;
  hn = 0.0;
  ierr = 0;
  herr.blank();
  const int nc = std::min(component_selection.nc, kMaxComponents);
  if (nc < 1) return;
  const int pure = pure_component(x);
  for (int i = 1; i <= nc; ++i) {
    Atoms a;
    if (!atoms_of(i, a, ierr, herr)) return;
    if (heating_value_missing(i)) {
      missing_heating_value("HEAT", ierr, herr);
      hg = hn = 0.0;
      return;
    }
    const double n_h2o = a.h / 2.0, n_o2 = a.h / 4.0 - a.o / 2.0 + a.c + a.s;
    // The ideal-gas enthalpy of the fuel from 298.15 K to t.
    double h_t = 0.0, h_standard = 0.0;
    ENTHALPY_TDX(t, 0.0, x, h_t);
    ENTHALPY_TDX(kStandardTemperature, 0.0, x, h_standard);
    const double fuel = h_t - h_standard;
    const double g = 1000.0 * component_header_texts.heat_of_formation[i] + fuel -
                     n_h2o * sensible(liquid_water, t) + n_o2 * sensible(oxygen, t) -
                     a.c * sensible(carbon_dioxide, t) - a.n / 2.0 * sensible(nitrogen, t) -
                     a.s * sensible(sulfur_dioxide, t);
    // The water formed leaves as vapour.
    const double n =
        g - n_h2o * (on_own_reference(water_vapour, t) - on_own_reference(liquid_water, t));
    // A composition that stands for one component takes its values alone.
    if (pure == 0) {
      hg += x[i - 1] * g;
      hn += x[i - 1] * n;
    } else if (i == pure) {
      hg = g;
      hn = n;
    }
  }
  ierr = 0;
  herr.blank();
}

void HEATFORM(double /*t*/, double /*d*/, const double* x, double& hf, int& ierr, ErrorText& herr) {
  ierr = 0;
  herr.blank();
  hf = 0.0;
  const int nc = std::min(component_selection.nc, kMaxComponents);
  for (int i = 1; i <= nc; ++i) {
    Atoms a;
    if (!atoms_of(i, a, ierr, herr)) return;
    if (heating_value_missing(i)) {
      missing_heating_value("HEATFORM", ierr, herr);
      hf = 0.0;
      return;
    }
    // Formation enthalpies of the carbon dioxide and the liquid water formed, kJ/mol per atom.
    const double f =
        1000.0 * (component_header_texts.heat_of_formation[i] - 393.511 * a.c - 142.915 * a.h);
    hf = nc == 1 ? f : hf + x[i - 1] * f;
  }
}

}  // namespace vapron
