// Fuzz target: property calls with special values. The first byte chooses a fluid of a small
// set, or a blend (set up afresh for every input, so that an input replays alone); then each
// call takes a byte for its routine and a few for each input. A value leans to the special
// ones (NaN, infinities, signed zeros, the smallest subnormal, the ends of the double range)
// and to the fluid's landmarks (critical and triple point, range limits), as a dictionary
// would. A blend's calls are the mixture routines (fugacities, chemical potentials,
// activities, excess properties), each with a composition of its own.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/property_checks.h"

namespace {

using namespace vapron::fuzz;

constexpr std::array<std::string_view, 8> kFluids = {"r134a.fld",  "co2.fld",   "water.fld",
                                                     "propane.fld", "oxygen.fld", "r113.fld",
                                                     "r143a.fld",  "r124.fld"};
// After the fluids, so that the fluid bytes 0..7 keep their meaning.
struct Blend {
  std::array<std::string_view, 3> files;
  int nc;
  Composition x;
};
constexpr std::array<Blend, 3> kBlends = {{
    {{"r32.fld", "r125.fld"}, 2, {0.697614, 0.302386}},                          // R410A
    {{"r32.fld", "r125.fld", "r134a.fld"}, 3, {0.381109, 0.179559, 0.439332}},  // R407C
    {{"r32.fld"}, 1, {1.0}},  // one component, through the mixture routines
}};
constexpr std::size_t kChoices = kFluids.size() + kBlends.size();
constexpr int kMaxCalls = 12;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                               kInf,
                               -kInf,
                               0.0,
                               -0.0,
                               5e-324,
                               -5e-324,
                               1e-300,
                               -1e-300,
                               1e308,
                               -1e308,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(),
                               1.0,
                               -1.0,
                               1e-8,
                               1e-14,
                               1e5,
                               -1e5,
                               1e10};

enum class Kind { temperature, pressure, density, enthalpy, entropy, energy, quality };

double pick(std::initializer_list<double> values, unsigned k) {
  return values.begin()[k % values.size()];
}

// The fluid's own landmarks for a value of this kind.
double landmark(Kind kind, const FluidFacts& f, unsigned k) {
  switch (kind) {
    case Kind::temperature:
      return pick({f.tc, f.ttrp, f.tmin, f.tmax, f.tnbp, 0.5 * (f.ttrp + f.tc), -f.tc,
                   1.5 * f.tmax},
                  k);
    case Kind::pressure:
      return pick({f.pc, f.ptrp, f.pmax, 101.325, 1e-8, 1e-7, 2.0 * f.pmax}, k);
    case Kind::density:
      return pick({f.dc, f.dmax, f.dltrp, f.dvtrp, 1e-14, 1e-8, 1.5 * f.dmax}, k);
    case Kind::enthalpy:
      return pick({f.hmin, f.hmax, 0.5 * (f.hmin + f.hmax), 0.0}, k);
    case Kind::entropy:
      return pick({f.smin, f.smax, 0.5 * (f.smin + f.smax), 0.0}, k);
    case Kind::energy:
      return pick({f.emin, f.emax, 0.5 * (f.emin + f.emax), 0.0}, k);
    case Kind::quality:
      return pick({0.0, 1.0, 0.5, 1e-8, 1.0 - 1e-8, -1e-8, 1.0 + 1e-8}, k);
  }
  return 0.0;
}

// A value in the working range of the kind, u in [0, 1].
double within(Kind kind, const FluidFacts& f, double u) {
  const auto span = [u](double lo, double hi) { return lo + u * (hi - lo); };
  switch (kind) {
    case Kind::temperature:
      return span(0.5 * f.tmin, 1.5 * f.tmax);
    case Kind::pressure:
      return std::exp(span(std::log(1e-6), std::log(2.0 * f.pmax + 1.0)));
    case Kind::density:
      return span(0.0, 1.1 * f.dmax);
    case Kind::enthalpy:
      return span(f.hmin - 0.1 * (f.hmax - f.hmin), f.hmax + 0.1 * (f.hmax - f.hmin));
    case Kind::entropy:
      return span(f.smin - 0.1 * (f.smax - f.smin), f.smax + 0.1 * (f.smax - f.smin));
    case Kind::energy:
      return span(f.emin - 0.1 * (f.emax - f.emin), f.emax + 0.1 * (f.emax - f.emin));
    case Kind::quality:
      return span(-0.2, 1.2);
  }
  return 0.0;
}

// v moved by a relative 1e-1 .. 1e-16 either way, or by one step of the doubles.
double perturbed(double v, std::uint8_t b) {
  if (b < 32) return v;
  if (b == 255) return std::nextafter(v, kInf);
  if (b == 254) return std::nextafter(v, -kInf);
  const double rel = std::pow(10.0, -1.0 - static_cast<double>((b >> 1) % 16));
  return v * (1.0 + ((b & 1) != 0 ? -rel : rel));
}

double draw(Bytes& in, Kind kind, const FluidFacts& f) {
  const std::uint8_t tag = in.byte();
  switch (tag % 4) {
    case 0:
      return kSpecial[(tag / 4) % std::size(kSpecial)];
    case 1: {
      const double v = landmark(kind, f, tag / 4);
      return perturbed(v, in.byte());
    }
    case 2:
      return within(kind, f, in.fraction());
    default:
      return in.raw<double>();
  }
}

// A code from the usual set, or now and then any small integer.
int code(Bytes& in, std::initializer_list<int> usual) {
  const std::uint8_t b = in.byte();
  if (b < 224) return usual.begin()[b % usual.size()];
  return static_cast<std::int8_t>(in.byte());
}

void one_call(Bytes& in, const FluidFacts& f) {
  using K = Kind;
  const auto T = [&] { return draw(in, K::temperature, f); };
  const auto P = [&] { return draw(in, K::pressure, f); };
  const auto D = [&] { return draw(in, K::density, f); };
  const auto H = [&] { return draw(in, K::enthalpy, f); };
  const auto S = [&] { return draw(in, K::entropy, f); };
  const auto E = [&] { return draw(in, K::energy, f); };
  const auto Q = [&] { return draw(in, K::quality, f); };
  // Arguments are drawn in order, one statement each, so an input means the same call on
  // every compiler.
  switch (in.byte() % 23) {
    case 0: { const double t = T(), p = P(); tp_flash(f, t, p); break; }
    case 1: {
      const double t = T(), p = P();
      const int kph = code(in, {1, 2, -1, -2, 0, 3});
      const int kguess = code(in, {0, 1, 2});
      const double d0 = D();
      tp_density(f, t, p, kph, kguess, d0);
      break;
    }
    case 2: { const double t = T(); sat_t(f, t, code(in, {1, 2, 3, 4, 0, 5})); break; }
    case 3: { const double p = P(); sat_p(f, p, code(in, {1, 2, 3, 4, 0, 5})); break; }
    case 4: { const double d = D(); sat_d(f, d, code(in, {0, 1, 2, -1, 3})); break; }
    case 5: { const double p = P(), h = H(); ph_flash(f, p, h); break; }
    case 6: { const double p = P(), s = S(); ps_flash(f, p, s); break; }
    case 7: { const double p = P(), e = E(); pe_flash(f, p, e); break; }
    case 8: { const double t = T(), q = Q(); tq_flash(f, t, q, code(in, {1, 2})); break; }
    case 9: { const double p = P(), q = Q(); pq_flash(f, p, q, code(in, {1, 2})); break; }
    case 10: { const double t = T(), d = D(); td_flash(f, t, d); break; }
    case 11: { const double p = P(), d = D(); pd_flash(f, p, d); break; }
    case 12: { const double d = D(), h = H(); dh_flash(f, d, h); break; }
    case 13: { const double d = D(), s = S(); ds_flash(f, d, s); break; }
    case 14: { const double d = D(), e = E(); de_flash(f, d, e); break; }
    case 15: { const double t = T(), h = H(); th_flash(f, t, h, code(in, {1, 2})); break; }
    case 16: { const double t = T(), s = S(); ts_flash(f, t, s, code(in, {1, 2})); break; }
    case 17: { const double t = T(), e = E(); te_flash(f, t, e, code(in, {1, 2})); break; }
    case 18: { const double h = H(), s = S(); hs_flash(f, h, s); break; }
    case 19: { const double t = T(), d = D(); transport(f, t, d); break; }
    case 20: { surface_tension(f, T()); break; }
    case 21: { const double t = T(), p = P(); tp_round_trip(f, t, p); break; }
    default: { virial_coefficients(f, T()); break; }
  }
}

// A composition of the blend: its own, a pure or absent component, fractions near 0 or 1,
// fractions from the input, or entries that are no fractions at all.
Composition draw_composition(Bytes& in, const Blend& b) {
  Composition x = b.x;
  const std::uint8_t tag = in.byte();
  const int k = in.byte() % b.nc;
  const auto share_rest = [&](double xk) {
    double rest = 0.0;
    for (int i = 0; i < b.nc; ++i)
      if (i != k) rest += b.x[i];
    for (int i = 0; i < b.nc; ++i)
      x[i] = i == k ? xk : (rest > 0.0 ? b.x[i] * (1.0 - xk) / rest : 0.0);
  };
  switch (tag % 8) {
    case 0:
      break;
    case 1:
      share_rest(1.0);
      break;
    case 2:
      share_rest(0.0);
      break;
    case 3:
      share_rest(pick({5e-5, 1e-4, 1e-10, 1e-300, 5e-324, 1e-12}, in.byte()));
      break;
    case 4:
      share_rest(1.0 - pick({5e-5, 1e-4, 1e-10, 1e-12, 1e-13, 1e-16}, in.byte()));
      break;
    case 5: {
      double sum = 0.0;
      for (int i = 0; i < b.nc; ++i) sum += x[i] = in.fraction();
      for (int i = 0; i < b.nc; ++i) x[i] = sum > 0.0 ? x[i] / sum : 0.0;
      break;
    }
    case 6:
      x[k] = kSpecial[in.byte() % std::size(kSpecial)];
      break;
    default:
      for (int i = 0; i < b.nc; ++i) x[i] = in.byte() < 128 ? in.fraction() * 1.5 - 0.25
                                                            : in.raw<double>();
      break;
  }
  return x;
}

void one_mixture_call(Bytes& in, const FluidFacts& f, const Blend& b) {
  using K = Kind;
  const auto T = [&] { return draw(in, K::temperature, f); };
  const auto P = [&] { return draw(in, K::pressure, f); };
  const auto D = [&] { return draw(in, K::density, f); };
  const auto X = [&] { return draw_composition(in, b); };
  switch (in.byte() % 6) {
    case 0: { const double t = T(), d = D(); fugacities(f, t, d, X()); break; }
    case 1: { const double t = T(), d = D(); numerical_fugacities(f, t, d, X()); break; }
    case 2: { const double t = T(), d = D(); fugacity_coefficients(f, t, d, X()); break; }
    case 3: { const double t = T(), d = D(); chemical_potentials(f, t, d, X()); break; }
    case 4: { const double t = T(), d = D(); activities(f, t, d, X()); break; }
    default: {
      const double t = T(), p = P();
      const Composition x = X();
      const int kph = code(in, {0, 1, 2, -1, 3});
      const double d = D();
      const bool start = (in.byte() & 1) != 0;  // a negative density is a starting value
      excess_properties(f, t, p, x, kph, start ? -d : d);
      break;
    }
  }
}

struct Engine {
  LibraryFluids fluids;
  std::array<FluidFacts, kChoices> facts{};
  std::array<bool, kChoices> known{};

  void set_up(std::size_t k) {
    if (k < kFluids.size()) {
      fluids.setup(kFluids[k]);
      return;
    }
    const Blend& b = kBlends[k - kFluids.size()];
    fluids.setup(std::span(b.files.data(), static_cast<std::size_t>(b.nc)));
  }

  // The fluid or blend set up afresh; its facts come from a setup of their own, so that the
  // calls of an input meet the engine as a fresh setup leaves it.
  const FluidFacts& setup(std::size_t k) {
    if (!known[k]) {
      set_up(k);
      facts[k] = k < kFluids.size() ? fluid_facts() : blend_facts(kBlends[k - kFluids.size()].x);
      known[k] = true;
    }
    set_up(k);
    return facts[k];
  }
};

int run_input(const std::uint8_t* data, std::size_t size) {
  static Engine engine;
  Bytes in(data, size);
  const std::size_t k = in.byte() % kChoices;
  const FluidFacts& f = engine.setup(k);
  for (int n = 0; n < kMaxCalls && !in.empty(); ++n) {
    if (k < kFluids.size()) {
      one_call(in, f);
    } else {
      one_mixture_call(in, f, kBlends[k - kFluids.size()]);
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vapron::fuzz::fuzz_entry(run_input, data, size);
}
