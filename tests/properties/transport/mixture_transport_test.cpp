// Viscosity, thermal conductivity and surface tension of blends set up from our fluid files
// with our mixing-parameter file: the extended-corresponding-states mixture model against
// mixing rules applied to the components' own values, the refused mixtures, and the pure
// composition of a blend.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "properties/api.h"
#include "properties/saturation/mixture_saturation_services.h"
#include "properties/storage.h"
#include "properties/transport/ecs_model.h"
#include "properties/transport/transport_pair_parameters.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron {
namespace {

using Composition = std::array<double, kMaxComponents>;

constexpr double kNotComputed = -9999990.0;

std::string hmx() { return std::string(VAPRON_FLUIDS) + "/HMX.bnc"; }

bool set_up(std::initializer_list<std::string_view> fluids) {
  const mixture_test::Result r = mixture_test::setup(fluids, hmx());
  EXPECT_EQ(r.ierr, 0) << r.herr;
  return r.ierr == 0;
}

struct Transport {
  double eta = 0.0, tcx = 0.0;
  int ierr = 0;
  std::string herr;
};

Transport trnprp(double t, double d, const Composition& x) {
  Transport r;
  ErrorText herr;
  TRNPRP(t, d, x.data(), r.eta, r.tcx, r.ierr, herr);
  r.herr = std::string(herr.message());
  return r;
}

Composition unit(int i) {
  Composition u{};
  u[static_cast<std::size_t>(i - 1)] = 1.0;
  return u;
}

double molar_mass(int i) { return component_constants.wmas[i]; }

// The density of composition x at (t, p) in phase kph (1 liquid, 2 vapour). A component slightly
// past its own saturation pressure is taken on its metastable branch: Newton steps on the
// pressure from the ideal gas (vapour) or from the saturated liquid, kept where dp/dD > 0.
double density_at(double t, double p, const Composition& x, int kph) {
  double d = 0.0;
  int ierr = 0;
  ErrorText herr;
  TPRHO(t, p, x.data(), kph, 0, d, ierr, herr);
  if (ierr == 0) return d;
  double r = 0.0;
  MIXTURE_GAS_CONSTANT(x.data(), r);
  d = p / (r * t);
  if (kph == 1) {
    double ps = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    SATT(t, x.data(), 1, ps, dl, dv, xl.data(), xv.data(), ierr, herr);
    d = dl;
  }
  for (int pass = 0; pass < 100; ++pass) {
    double pd = 0.0, dpdd = 0.0;
    PRESSURE_TDX(t, d, x.data(), pd);
    DP_DRHO_TDX(t, d, x.data(), dpdd);
    if (!(dpdd > 0.0)) return 0.0;
    const double step = (pd - p) / dpdd;
    d -= step;
    if (std::abs(step) < 1e-12 * d) return d;
  }
  return 0.0;
}

// The components' values at t and density d, or (d = 0) at (t, p) in the phase kph.
struct Components {
  std::vector<double> x, m, eta, tcx;
};
Components components_at(double t, double p, double d, const Composition& z, int kph) {
  Components c;
  for (int i = 1; i <= component_selection.nc; ++i) {
    const double di = d > 0.0 ? d : density_at(t, p, unit(i), kph);
    EXPECT_GT(di, 0.0) << "component " << i << " at " << t << " K, " << p << " kPa";
    const Transport v = trnprp(t, di, unit(i));
    EXPECT_EQ(v.ierr, 0) << v.herr;
    c.x.push_back(z[static_cast<std::size_t>(i - 1)]);
    c.m.push_back(molar_mass(i));
    c.eta.push_back(v.eta);
    c.tcx.push_back(v.tcx);
  }
  return c;
}

// Liquid viscosity by the ideal Grunberg-Nissan rule: ln eta = sum x ln eta_i.
double liquid_viscosity(const Components& c) {
  double s = 0.0;
  for (std::size_t i = 0; i < c.x.size(); ++i) s += c.x[i] * std::log(c.eta[i]);
  return std::exp(s);
}

// Liquid conductivity as the mass-fraction mean of the components'.
double liquid_conductivity(const Components& c) {
  double m = 0.0, s = 0.0;
  for (std::size_t i = 0; i < c.x.size(); ++i) m += c.x[i] * c.m[i];
  for (std::size_t i = 0; i < c.x.size(); ++i) s += c.x[i] * c.m[i] / m * c.tcx[i];
  return s;
}

// Wilke's rule for the vapour viscosity, and with its factors Mason and Saxena's for the
// conductivity (`values` the components' viscosities or conductivities).
double wilke(const Components& c, const std::vector<double>& values) {
  double s = 0.0;
  for (std::size_t i = 0; i < c.x.size(); ++i) {
    double den = 0.0;
    for (std::size_t j = 0; j < c.x.size(); ++j) {
      const double root =
          1.0 + std::sqrt(c.eta[i] / c.eta[j]) * std::pow(c.m[j] / c.m[i], 0.25);
      den += c.x[j] * root * root / std::sqrt(8.0 * (1.0 + c.m[i] / c.m[j]));
    }
    s += c.x[i] * values[i] / den;
  }
  return s;
}

struct SaturatedPhase {
  double p = 0.0, d = 0.0;
  int ierr = 0;
};
SaturatedPhase saturated(double t, const Composition& z, int kph) {
  SaturatedPhase s;
  double dl = 0.0, dv = 0.0;
  Composition xl{}, xv{};
  ErrorText herr;
  SATT(t, z.data(), kph, s.p, dl, dv, xl.data(), xv.data(), s.ierr, herr);
  s.d = kph == 1 ? dl : dv;
  return s;
}

const Composition kR410A = {0.6976146994, 0.3023853006};

// R410A at its bubble point (liquid of the blend's composition) and dew point (vapour of it)
// from 250 to 320 K, within 5 % of mixing rules applied to R32 and R125: the liquid against
// the components at the same temperature and pressure; the vapour against them at the same
// temperature and molar density, as R125 at the dew pressure is a supersaturated vapour near
// its spinodal there (no vapour root at 320 K).
TEST(BlendTransport, R410ASaturatedPhasesMatchMixingRulesOfTheComponents) {
  ASSERT_TRUE(set_up({"r32", "r125"}));
  for (double t = 250.0; t <= 320.0 + 1e-9; t += 10.0) {
    for (int kph : {1, 2}) {
      SCOPED_TRACE(std::to_string(t) + " K, " + (kph == 1 ? "bubble liquid" : "dew vapour"));
      const SaturatedPhase s = saturated(t, kR410A, kph);
      ASSERT_EQ(s.ierr, 0);
      const Transport blend = trnprp(t, s.d, kR410A);
      EXPECT_EQ(blend.ierr, 0) << blend.herr;
      const Components c = components_at(t, s.p, kph == 1 ? 0.0 : s.d, kR410A, kph);
      const double eta = kph == 1 ? liquid_viscosity(c) : wilke(c, c.eta);
      const double tcx = kph == 1 ? liquid_conductivity(c) : wilke(c, c.tcx);
      EXPECT_NEAR(blend.eta / eta, 1.0, 0.05) << blend.eta << " against " << eta;
      EXPECT_NEAR(blend.tcx / tcx, 1.0, 0.05) << blend.tcx << " against " << tcx;
    }
  }
}

struct Blend {
  const char* name;
  std::vector<std::string_view> fluids;
  Composition z;
};
const std::vector<Blend>& blends() {
  static const std::vector<Blend> b = {
      {"r410a", {"r32", "r125"}, kR410A},
      {"r407c", {"r32", "r125", "r134a"}, {0.38110942, 0.1795588887, 0.4393316914}},
      {"r404a", {"r125", "r143a", "r134a"}, {0.357816784, 0.6039192209, 0.03826399504}},
  };
  return b;
}

// Single-phase states of each blend, where every component is in the same phase at (t, p):
// finite values with ierr 0 that lie within the components' spread (widened by 10 %, as a
// mixture of gases may lie a little above each of its components).
TEST(BlendTransport, SinglePhaseStatesLieWithinTheComponentsValues) {
  struct State {
    double t, p;
    int kph;
  };
  const State states[] = {{300.0, 100.0, 2}, {350.0, 1000.0, 2}, {400.0, 6000.0, 2},
                          {230.0, 3000.0, 1}, {260.0, 5000.0, 1}};
  for (const Blend& b : blends()) {
    const mixture_test::Result r = mixture_test::setup(b.fluids, hmx());
    ASSERT_EQ(r.ierr, 0) << r.herr;
    for (const State& s : states) {
      SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(s.t) + " K, " +
                   std::to_string(s.p) + " kPa");
      const double d = density_at(s.t, s.p, b.z, s.kph);
      ASSERT_GT(d, 0.0);
      const Transport v = trnprp(s.t, d, b.z);
      EXPECT_EQ(v.ierr, 0) << v.herr;
      const Components c = components_at(s.t, s.p, 0.0, b.z, s.kph);
      const auto within = [](double value, const std::vector<double>& of) {
        double lo = of.front(), hi = of.front();
        for (double o : of) lo = std::min(lo, o), hi = std::max(hi, o);
        return std::isfinite(value) && value >= 0.9 * lo && value <= 1.1 * hi;
      };
      EXPECT_TRUE(within(v.eta, c.eta)) << v.eta;
      EXPECT_TRUE(within(v.tcx, c.tcx)) << v.tcx;
    }
  }
}


// A pure composition in a blend's setup gives exactly the values of that fluid set up alone,
// also when the other fraction is within 1e-12 of zero.
TEST(BlendTransport, PureCompositionGivesThePureFluidsValues) {
  struct Case {
    const char* fluid;
    int slot;  // in the setup of r32 and r125
    double t, d;
  };
  const Case cases[] = {{"r32", 1, 300.0, 18.0}, {"r32", 1, 320.0, 0.5},
                        {"r125", 2, 250.0, 11.0}, {"r125", 2, 300.0, 0.3}};
  std::vector<Transport> alone;
  for (const Case& c : cases) {
    ASSERT_TRUE(set_up({c.fluid}));
    alone.push_back(trnprp(c.t, c.d, unit(1)));
    ASSERT_EQ(alone.back().ierr, 0) << alone.back().herr;
  }
  ASSERT_TRUE(set_up({"r32", "r125"}));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(std::string(c.fluid) + " at " + std::to_string(c.t) + " K");
    Composition nearly = unit(c.slot);
    nearly[static_cast<std::size_t>(2 - c.slot)] = 1e-13;
    nearly[static_cast<std::size_t>(c.slot - 1)] = 1.0 - 1e-13;
    for (const Composition& x : {unit(c.slot), nearly}) {
      const Transport v = trnprp(c.t, c.d, x);
      EXPECT_EQ(v.ierr, 0) << v.herr;
      EXPECT_EQ(v.eta, alone[k].eta);
      EXPECT_EQ(v.tcx, alone[k].tcx);
    }
  }
}

// A blend with water and no transport data for its pairs is refused above 5 % water; at 5 %,
// or with data for the pair, it goes to the mixture model.
TEST(BlendTransport, WaterBlendWithoutPairDataIsRefused) {
  ASSERT_TRUE(set_up({"methane", "water"}));
  const std::string refused =
      "[TRNPRP error 50] transport equations are not available for mixtures with water at "
      "molar concentrations greater than 5%";
  struct Case {
    double water;
    bool pair_data;
    bool refused;
  };
  const Case cases[] = {{0.1, false, true}, {0.05, false, false}, {0.1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("water " + std::to_string(c.water) + (c.pair_data ? " with pair data" : ""));
    transport_pair_parameters.sigma_kij[0][1] = transport_pair_parameters.sigma_kij[1][0] =
        c.pair_data ? 0.01 : 0.0;
    const Transport v = trnprp(600.0, 0.2, {1.0 - c.water, c.water});
    if (c.refused) {
      EXPECT_EQ(v.ierr, 50);
      EXPECT_EQ(v.herr, refused);
      EXPECT_EQ(v.eta, kNotComputed);
      EXPECT_EQ(v.tcx, kNotComputed);
    } else {
      EXPECT_EQ(v.ierr, 0) << v.herr;
      EXPECT_GT(v.eta, 0.0);
      EXPECT_GT(v.tcx, 0.0);
    }
  }
  transport_pair_parameters.sigma_kij[0][1] = transport_pair_parameters.sigma_kij[1][0] = 0.0;
}

// The surface tension of a blend needs the critical point of its traced phase envelope: with
// no envelope service it is error 125; a failing trace passes its error on; with an envelope
// service (here one that leaves the critical-point estimate in place) the value is finite
// and positive at the bubble point. Above the blend's critical temperature it is error 121.
TEST(BlendTransport, SurfaceTensionOfBlendsAtSaturation) {
  void (*const saved)(const double*, int&, ErrorText&) =
      mixture_saturation_services().trace_envelope;
  struct Case {
    const char* what;
    void (*trace)(const double*, int&, ErrorText&);
    int ierr;
    const char* message;
  };
  const Case cases[] = {
      {"no envelope service", nullptr, 125,
       "[STN error 125] the phase envelope of the mixture cannot be traced in this build; its "
       "critical point is not known"},
      {"failing trace",
       [](const double*, int& ierr, ErrorText& herr) {
         ierr = 7;
         herr.assign("trace stand-in failed");
       },
       7, "trace stand-in failed"},
      {"envelope service",
       [](const double*, int& ierr, ErrorText& herr) {
         ierr = 0;
         herr.blank();
       },
       0, ""},
  };
  for (const Blend& b : blends()) {
    const mixture_test::Result r = mixture_test::setup(b.fluids, hmx());
    ASSERT_EQ(r.ierr, 0) << r.herr;
    double p = 0.0, dl = 0.0, dv = 0.0;
    Composition xl{}, xv{};
    int ierr = 0;
    ErrorText herr;
    SATT(280.0, b.z.data(), 1, p, dl, dv, xl.data(), xv.data(), ierr, herr);
    ASSERT_EQ(ierr, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(b.name) + ", " + c.what);
      mixture_saturation_services().trace_envelope = c.trace;
      double sigma = 1.0;
      STN(280.0, dl, dv, b.z.data(), xv.data(), sigma, ierr, herr);
      EXPECT_EQ(ierr, c.ierr);
      EXPECT_EQ(herr.message(), c.message);
      if (c.ierr == 0)
        EXPECT_TRUE(std::isfinite(sigma) && sigma > 0.0) << sigma;
      else
        EXPECT_EQ(sigma, kNotComputed);
    }
    double tc = 0.0, pc = 0.0, dc = 0.0, sigma = 1.0;
    CRITICAL_PARAMETERS(b.z.data(), tc, pc, dc, ierr, herr);
    STN(tc + 1.0, dc, dc, b.z.data(), b.z.data(), sigma, ierr, herr);
    EXPECT_EQ(ierr, 121);
    EXPECT_EQ(sigma, 0.0);
  }
  mixture_saturation_services().trace_envelope = saved;
}

}  // namespace
}  // namespace vapron
