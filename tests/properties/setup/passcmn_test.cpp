/*
 * Tests PASSCMN, the exported entry through which a host reads or writes one stored variable by
 * its name. Each test fills a Host, makes the call and compares the host's values with the global
 * tables. A write has to clear results remembered from earlier calculations, while a read or an
 * out-of-bounds call has to leave them; remember and expect_reset check this as a pair. Array
 * lengths follow from stored term counts, so the fixture sets those counts before each test. The
 * last test loads argon and checks that written exponents reach the Helmholtz evaluation.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "exports/exports.h"
#include "properties/api.h"
#include "properties/eos/cpp_model.h"
#include "properties/eos/feq_model.h"
#include "properties/eos/ph0_model.h"
#include "properties/mixtures/pr_data.h"
#include "properties/saturation/saturation_cache.h"
#include "properties/storage.h"
#include "tests/properties/setup_support.h"

namespace vapron {
namespace {

constexpr int kWrite = 1;
constexpr int kRead = 0;
constexpr int kSlot = 17;  // a slot that no other test loads
// This text comes with error number 2, and the one below with error number 1.
constexpr std::string_view kBounds = "[PASSCMN error] inputs out of bounds";
constexpr std::string_view kUnknown = "[PASSCMN error] variable name not recognized";

// The host's side of a call through the exported entry.
struct Host {
  // Both texts are 255 characters long, the length that call passes. The error number and message
  // start with values the entry would not return, so a test notices if they were not written.
  std::string hstr = std::string(255, ' ');
  int ilng = 0;
  double dbl = 0.0;
  std::array<double, 100> arr{};
  int ierr = -99;
  std::string herr = std::string(255, '?');

  // Scalars go by address and the three text lengths follow by value at the end. The name travels
  // with its own length, so it needs no terminator and may even contain a NUL.
  void call(std::string_view name, int iset, int icomp, int jcomp = 0) {
    ::PASSCMN(name.data(), &iset, &icomp, &jcomp, hstr.data(), &ilng, &dbl, arr.data(), &ierr,
              herr.data(), static_cast<int>(name.size()), 255, 255);
  }
  // Strips the blank padding, so an all-blank message becomes "". A message the entry never wrote
  // comes back as question marks and fails such a comparison.
  std::string message() const {
    const std::size_t last = herr.find_last_not_of(' ');
    return last == std::string::npos ? "" : herr.substr(0, last + 1);
  }
};

// Makes every remembered value valid, so that a write can be seen to clear it.
void remember(int icomp) {
  // The temperatures and tau just have to differ from 0, which is their cleared state. The tau is
  // set for kSlot whatever icomp is, so a write to another slot shows that clearing is not limited
  // to the slot it names.
  saturation_call_cache->satt_cache_valid = kTrue;
  component_selection.preset_pure_index = 2;
  ideal_gas_cp_cache->cached_cp_temperature[icomp] = 300.0;
  ideal_gas_helmholtz_cache->cached_phi0_temperature[icomp].fill(300.0);
  feq_evaluation_cache->last_tau[kSlot] = 1.5;
}

// Each line compares "is cleared" with the expected answer. With reset false, a value that was
// cleared by mistake therefore fails as surely as one left standing when reset is true.
void expect_reset(int icomp, bool reset) {
  EXPECT_EQ(saturation_call_cache->satt_cache_valid == kFalse, reset);
  EXPECT_EQ(component_selection.preset_pure_index == 0, reset);
  EXPECT_EQ(ideal_gas_cp_cache->cached_cp_temperature[icomp] == 0.0, reset);
  EXPECT_EQ(ideal_gas_helmholtz_cache->cached_phi0_temperature[icomp][0] == 0.0, reset);
  EXPECT_EQ(feq_evaluation_cache->last_tau[kSlot] == 0.0, reset);
}

class NamedVariables : public testing::Test {
 protected:
  void SetUp() override {
    heos_ = eos_model_codes.heos;
    r_ = current_gas_constant.r;
    FeqModelData& m = feq_model_data;
    // The Helmholtz arrays are as long as these two counts together: 3 + 1 = 4 entries.
    m.ntermf[kSlot] = 3;
    m.ncrt[kSlot] = 1;
    IdealGasCpData& cp = ideal_gas_cp_data;
    // The heat-capacity arrays take their length from the sum of these counts, here 2 + 1 = 3
    // entries.
    cp.ntermc[kSlot] = 2;
    cp.nterme[kSlot] = 1;
    cp.ntermcosh[kSlot] = 0;
    cp.ntermsinh[kSlot] = 0;
  }
  // Puts back what is shared by all slots. Values written to kSlot stay, which is why that slot
  // must not be used by other tests.
  void TearDown() override {
    eos_model_codes.heos = heos_;
    current_gas_constant.r = r_;
    component_selection.preset_pure_index = 0;
  }

 private:
  ModelCode heos_;
  double r_ = 0.0;
};

// Pairs a variable's name with direct access to its storage, so that a write is checked without
// relying on PASSCMN to read it back. The accessor of "r" ignores the slot, as there is one gas
// constant for all.
struct RealCase {
  const char* name;
  double& (*field)(int s);
};

const RealCase kRealCases[] = {
    {"accen", [](int s) -> double& { return component_constants.accen[s]; }},
    {"dcrit", [](int s) -> double& { return component_constants.dcrit[s]; }},
    {"deos", [](int s) -> double& { return component_constants.deos[s]; }},
    {"dipole", [](int s) -> double& { return component_constants.dipole[s]; }},
    {"pcfeq", [](int s) -> double& { return feq_model_data.pcfeq[s]; }},
    {"pcrit", [](int s) -> double& { return component_constants.pcrit[s]; }},
    {"peos", [](int s) -> double& { return component_constants.peos[s]; }},
    {"r", [](int) -> double& { return current_gas_constant.r; }},
    {"rho0feq", [](int s) -> double& { return feq_model_data.rho0feq[s]; }},
    {"rhocfeq", [](int s) -> double& { return feq_model_data.rhocfeq[s]; }},
    {"rhoz", [](int s) -> double& { return reducing_parameters.rhoz[s]; }},
    {"t0feq", [](int s) -> double& { return feq_model_data.t0feq[s]; }},
    {"tcfeq", [](int s) -> double& { return feq_model_data.tcfeq[s]; }},
    {"tcrit", [](int s) -> double& { return component_constants.tcrit[s]; }},
    {"tmeos", [](int s) -> double& { return component_constants.tmeos[s]; }},
    {"tnbp", [](int s) -> double& { return component_constants.tnbp[s]; }},
    {"ttpn", [](int s) -> double& { return component_constants.ttpn[s]; }},
    {"txeos", [](int s) -> double& { return component_constants.txeos[s]; }},
    {"tz", [](int s) -> double& { return reducing_parameters.tz[s]; }},
    {"wmas", [](int s) -> double& { return component_constants.wmas[s]; }},
    {"zcrit", [](int s) -> double& { return component_constants.zcrit[s]; }},
    {"pcpr", [](int s) -> double& { return pr_component_data.pcpr[s]; }},
    {"rhocpr", [](int s) -> double& { return pr_component_data.rhocpr[s]; }},
    {"tcpr", [](int s) -> double& { return pr_component_data.tcpr[s]; }},
    {"acnpr", [](int s) -> double& { return pr_component_data.acnpr[s]; }},
    {"tredcp", [](int s) -> double& { return ideal_gas_cp_data.tredcp[s]; }},
    {"credcp", [](int s) -> double& { return ideal_gas_cp_data.credcp[s]; }},
};

TEST_F(NamedVariables, RealsRoundTripThroughTheirOwnField) {
  double value = 100.0;
  for (const RealCase& c : kRealCases) {
    SCOPED_TRACE(c.name);
    // A new value for each name, 101.25, then 102.5 and so on, keeps a value left from the
    // previous case from passing as this one.
    value += 1.25;
    Host host;
    host.dbl = value;
    remember(kSlot);
    host.call(c.name, kWrite, kSlot);
    EXPECT_EQ(host.ierr, 0);
    EXPECT_EQ(host.message(), "");
    EXPECT_EQ(c.field(kSlot), value);
    expect_reset(kSlot, true);

    Host reader;
    // Outputs that a real variable does not use start with junk; the read must blank the text and
    // zero the integer.
    reader.hstr = std::string(255, 'x');
    reader.ilng = 7;
    // The write above cleared these values, so they are set again to show that a read leaves them
    // alone.
    remember(kSlot);
    reader.call(c.name, kRead, kSlot);
    EXPECT_EQ(reader.ierr, 0);
    EXPECT_EQ(reader.dbl, value);
    EXPECT_EQ(reader.hstr, std::string(255, ' '));
    EXPECT_EQ(reader.ilng, 0);
    expect_reset(kSlot, false);
  }
}

TEST_F(NamedVariables, IntegersAndTextsRoundTrip) {
  struct Case {
    const char* name;
    int value;
    int& (*field)();
  };
  // The rows run in order and each new count is added to those already stored. The sums reach 12 +
  // 1, 12 + 4, 5 + 1 and 5 + 6, which stay within the limits of 56 and 20.
  const Case ints[] = {
      {"ntermf", 12, [] () -> int& { return feq_model_data.ntermf[kSlot]; }},
      {"ncrt", 4, [] () -> int& { return feq_model_data.ncrt[kSlot]; }},
      {"ntermc", 5, [] () -> int& { return ideal_gas_cp_data.ntermc[kSlot]; }},
      {"nterme", 6, [] () -> int& { return ideal_gas_cp_data.nterme[kSlot]; }},
  };
  for (const Case& c : ints) {
    SCOPED_TRACE(c.name);
    Host host;
    host.ilng = c.value;
    remember(kSlot);
    host.call(c.name, kWrite, kSlot);
    EXPECT_EQ(host.ierr, 0);
    EXPECT_EQ(c.field(), c.value);
    expect_reset(kSlot, true);
    Host reader;
    reader.call(c.name, kRead, kSlot);
    EXPECT_EQ(reader.ilng, c.value);
    EXPECT_EQ(reader.dbl, 0.0);
  }

  Host host;
  host.hstr.replace(0, 5, "PRXyz");
  remember(0);
  host.call("heos", kWrite, 0);
  EXPECT_EQ(host.ierr, 0);
  EXPECT_EQ(eos_model_codes.heos, "PRX");  // the first three characters
  expect_reset(0, true);
  Host reader;
  reader.call("heos", kRead, 0);
  // The code is padded with blanks over the full length of the host's text: 3 + 252 = 255
  // characters.
  EXPECT_EQ(reader.hstr, "PRX" + std::string(252, ' '));

  const std::string file = "fluids/some file.fld";
  // The blank inside the name must survive, while the trailing ones are padding and are not
  // stored. The slot is negative here, which is allowed down to -20.
  host.hstr = file + std::string(255 - file.size(), ' ');
  host.call("hinpnme", kWrite, -kSlot);
  EXPECT_EQ(component_header_texts.hinpnme[-kSlot], file);
  reader.call("hinpnme", kRead, -kSlot);
  EXPECT_EQ(reader.hstr, host.hstr);
}

TEST_F(NamedVariables, ArraysRoundTripOverTheirCurrentLength) {
  struct Case {
    const char* name;
    int icomp, jcomp, n;
    double* (*field)(int icomp, int jcomp);
  };
  // The lengths of 4 and 3 come from the counts set in SetUp; prcoef and fprkij have fixed lengths
  // of 20 and 6. The host counts pairs from 1 and the storage from 0, so pair (2, 5) is at [1][4].
  const Case cases[] = {
      {"afeq", kSlot, 0, 4, [](int s, int) { return feq_model_data.afeq[s].data(); }},
      {"tifeq", kSlot, 0, 4, [](int s, int) { return feq_model_data.tifeq[s].data(); }},
      {"difeq", kSlot, 0, 4, [](int s, int) { return feq_model_data.difeq[s].data(); }},
      {"dlif", kSlot, 0, 4, [](int s, int) { return feq_model_data.dlif[s].data(); }},
      {"cpc0", kSlot, 0, 3, [](int s, int) { return ideal_gas_cp_data.cpc0[s].data(); }},
      {"xkc0", kSlot, 0, 3, [](int s, int) { return ideal_gas_cp_data.xkc0[s].data(); }},
      {"prcoef", 0, 0, 20,
       [](int s, int) { return pr_component_data.prcoef[static_cast<std::size_t>(s)].data(); }},
      {"fprkij", 2, 5, 6, [](int i, int j) {
         return pr_binary_parameters.fprkij[static_cast<std::size_t>(i - 1)]
                                           [static_cast<std::size_t>(j - 1)].data();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double* stored = c.field(c.icomp, c.jcomp);
    std::fill(stored, stored + 20, 0.0);
    Host host;
    // Every position gets its own value, so entries in the wrong order show up. All 100 places are
    // filled to prove that those beyond the current length are ignored.
    for (int k = 0; k < 100; ++k) host.arr[static_cast<std::size_t>(k)] = 0.5 + k;
    remember(c.icomp);
    host.call(c.name, kWrite, c.icomp, c.jcomp);
    EXPECT_EQ(host.ierr, 0);
    expect_reset(c.icomp, true);
    for (int k = 0; k < c.n; ++k) EXPECT_EQ(stored[k], 0.5 + k) << k;
    // Only the current length is written.
    if (c.n < 20) {
      EXPECT_EQ(stored[c.n], 0.0);
    }

    Host reader;
    reader.arr.fill(-1.0);
    reader.call(c.name, kRead, c.icomp, c.jcomp);
    EXPECT_EQ(reader.ierr, 0);
    for (int k = 0; k < c.n; ++k) EXPECT_EQ(reader.arr[static_cast<std::size_t>(k)], 0.5 + k);
    // The entry just after the last one read must still hold its -1.
    EXPECT_EQ(reader.arr[static_cast<std::size_t>(c.n)], -1.0);
  }
  // The pair is ordered.
  EXPECT_EQ(pr_binary_parameters.fprkij[4][1][0], 0.0);
  // No terms: the host's array stays as it was.
  feq_model_data.ntermf[kSlot] = 0;
  // The length is the sum of both counts, so each has to be 0 for the array to be empty.
  feq_model_data.ncrt[kSlot] = 0;
  Host reader;
  reader.arr.fill(-1.0);
  reader.call("afeq", kRead, kSlot);
  EXPECT_EQ(reader.ierr, 0);
  EXPECT_EQ(reader.arr[0], -1.0);
}

// Indexes and counts outside the tables are refused before anything is read or written.
TEST_F(NamedVariables, RefusesIndexesAndCountsOutsideItsTables) {
  struct Case {
    const char* what;
    const char* name;
    int iset, icomp, jcomp, ilng;
    void (*prepare)();
  };
  const auto none = [] {};
  // Several cases fail only through a sum with stored counts: ntermf 56 + 1 = 57 exceeds 56,
  // ntermc 20 + 1 = 21 exceeds 20, and nterme 10 + 2 + 9 = 21 does too. The last two cases store a
  // bad count directly, so the array access itself has to check it.
  const Case cases[] = {
      {"slot above 20", "tcrit", kWrite, 21, 0, 0, none},
      {"slot below -20", "tcrit", kRead, -21, 0, 0, none},
      {"second index above 20", "fprkij", kRead, 1, 21, 0, none},
      {"second index 0", "fprkij", kWrite, 1, 0, 0, none},
      {"first index 0", "fprkij", kWrite, 0, 1, 0, none},
      {"negative first index", "fprkij", kRead, -1, 2, 0, none},
      {"negative slot of prcoef", "prcoef", kWrite, -1, 0, 0, none},
      {"term count above 56", "ntermf", kWrite, kSlot, 0, 57, none},
      {"term counts together above 56", "ntermf", kWrite, kSlot, 0, 56, none},
      {"negative term count", "ntermf", kWrite, kSlot, 0, -1, none},
      {"special terms above 20", "ncrt", kWrite, kSlot, 0, 21, none},
      // The largest int must not wrap round to a sum that fits.
      {"largest term count with special terms", "ntermf", kWrite, kSlot, 0, INT_MAX, none},
      {"largest heat-capacity count with other terms", "ntermc", kWrite, kSlot, 0, INT_MAX,
       none},
      {"largest Planck-Einstein count with other terms", "nterme", kWrite, kSlot, 0, INT_MAX,
       none},
      {"heat-capacity terms above 20", "ntermc", kWrite, kSlot, 0, 20, none},
      {"Planck-Einstein terms with hyperbolic ones above 20", "nterme", kWrite, kSlot, 0, 10,
       [] { ideal_gas_cp_data.ntermcosh[kSlot] = 9; }},
      {"stored term count above the table", "afeq", kRead, kSlot, 0, 0,
       [] { feq_model_data.ntermf[kSlot] = 60; }},
      {"stored heat-capacity count above the table", "xkc0", kWrite, kSlot, 0, 0,
       [] { ideal_gas_cp_data.ntermc[kSlot] = 25; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called again for each case to undo the counts that the previous prepare changed. It also
    // saves heos and r anew, which is fine because no case here writes them.
    SetUp();
    c.prepare();
    // Taken after prepare, so a count that prepare has set is itself the value that must stay
    // unchanged.
    const int ntermf = feq_model_data.ntermf[kSlot];
    const int ntermc = ideal_gas_cp_data.ntermc[kSlot];
    const double tcrit = component_constants.tcrit[kSlot];
    Host host;
    host.ilng = c.ilng;
    host.dbl = 1234.5;
    host.arr.fill(-1.0);
    remember(kSlot);
    host.call(c.name, c.iset, c.icomp, c.jcomp);
    EXPECT_EQ(host.ierr, 2);
    EXPECT_EQ(host.message(), kBounds);
    EXPECT_EQ(host.arr[0], -1.0);
    EXPECT_EQ(feq_model_data.ntermf[kSlot], ntermf);
    EXPECT_EQ(ideal_gas_cp_data.ntermc[kSlot], ntermc);
    EXPECT_EQ(component_constants.tcrit[kSlot], tcrit);
    expect_reset(kSlot, false);
  }
  ideal_gas_cp_data.ntermcosh[kSlot] = 0;
}

// The names with a NUL are built with an explicit length, because a plain literal would end there.
// "tcrit\0junk" is 10 characters and matches on the first 5; "\0tcrit" has nothing before the NUL
// and is unknown.
TEST_F(NamedVariables, NamesAreComparedExactlyUpToANul) {
  component_constants.tcrit[3] = 456.5;
  const struct {
    std::string name;
    bool known;
  } cases[] = {
      {"tcrit", true},
      {std::string("tcrit\0junk", 10), true},
      {"tcrit   ", true},  // trailing blanks belong to the padding
      {"TCRIT", false},
      {"tcrit x", false},
      {std::string("\0tcrit", 6), false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host reader;
    reader.call(c.name, kRead, 3);
    EXPECT_EQ(reader.ierr, c.known ? 0 : 1);
    EXPECT_EQ(reader.message(), c.known ? "" : kUnknown);
    EXPECT_EQ(reader.dbl, c.known ? 456.5 : 0.0);
  }
  // A write of an unknown name still clears every remembered value.
  Host host;
  // This differs from an index out of bounds, where a write leaves the remembered values in place.
  remember(3);
  host.call("no_such_name", kWrite, 3);
  EXPECT_EQ(host.ierr, 1);
  expect_reset(3, true);
}

// Lengths the host gives are respected; a missing argument is refused.
TEST_F(NamedVariables, ExportedEntryKeepsWithinTheHostsTexts) {
  component_header_texts.hinpnme[2].assign("a rather long fluid file name.fld");
  // Both buffers are 10 characters longer than the lengths passed below, so any '#' missing from
  // the tail reveals a write past the host's length.
  std::string hstr(20, '#');
  std::string herr(30, '#');
  int iset = kRead, icomp = 2, jcomp = 0, ilng = 0, ierr = 0;
  double dbl = 0.0;
  ::PASSCMN("hinpnme", &iset, &icomp, &jcomp, hstr.data(), &ilng, &dbl, nullptr, &ierr,
            herr.data(), 7, 10, 20);
  EXPECT_EQ(ierr, 0);
  // The stored name is cut to the 10 characters given, with no terminator added. The host's array
  // may be null in this call because a text variable does not use it.
  EXPECT_EQ(hstr, "a rather l##########");
  EXPECT_EQ(herr, std::string(20, ' ') + std::string(10, '#'));

  icomp = 22;
  ::PASSCMN("hinpnme", &iset, &icomp, &jcomp, hstr.data(), &ilng, &dbl, nullptr, &ierr,
            herr.data(), 7, 10, 20);
  EXPECT_EQ(ierr, 2);
  // An error message longer than the host's text is cut in the same way, here to 20 characters.
  EXPECT_EQ(herr, std::string(kBounds.substr(0, 20)) + std::string(10, '#'));

  // An array variable without the host's array, and a real without its place.
  icomp = kSlot;
  ::PASSCMN("afeq", &iset, &icomp, &jcomp, hstr.data(), &ilng, &dbl, nullptr, &ierr,
            herr.data(), 4, 10, 20);
  EXPECT_EQ(ierr, 2);
  ::PASSCMN("tcrit", &iset, &icomp, &jcomp, hstr.data(), &ilng, nullptr, nullptr, &ierr,
            herr.data(), 5, 10, 20);
  EXPECT_EQ(ierr, 2);
}

// A term of the Helmholtz equation written through its exponents takes effect at once; written
// back, the equation is the published one again.
TEST_F(NamedVariables, HelmholtzExponentWritesTakeEffect) {
  // A model request left by an earlier test of the program would apply to this setup.
  setup_test::no_pending_requests();
  ASSERT_EQ(setup_test::setup({setup_test::fluid("argon.fld")}, "NA").ierr, 0);
  Host reader;
  reader.call("tcrit", kRead, 1);
  EXPECT_EQ(reader.dbl, 150.687);  // Tc of argon

  const double tau = 1.3, delta = 0.8;
  // The baseline has to be taken before the first write, as every expected value below is derived
  // from it.
  const double published = FEQ_RESIDUAL_HELMHOLTZ(1, 0, 0, tau, delta);
  // Term 2 of argon: 0.70514805167298 tau^0.25 delta^1, no exponential factor.
  const double a = 0.70514805167298;
  const struct {
    const char* name;
    double changed;
    double term;  // the changed term's value at (tau, delta)
  } cases[] = {
      {"tifeq", 1.75, a * std::pow(tau, 1.75) * delta},
      {"difeq", 5.0, a * std::pow(tau, 0.25) * std::pow(delta, 5.0)},
      {"dlif", 3.0, a * std::pow(tau, 0.25) * delta * std::exp(-std::pow(delta, 3.0))},
  };
  // The expected result swaps this one term for its changed form. For "difeq", delta^1 = 0.8
  // becomes delta^5 = 0.32768; for "dlif", the term gains the factor exp(-0.8^3) = exp(-0.512).
  const double original_term = a * std::pow(tau, 0.25) * delta;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    // A write replaces the array over its whole current length, so the stored values are read
    // first and only entry 1, which is term 2, is altered.
    host.call(c.name, kRead, 1);
    ASSERT_EQ(host.ierr, 0);
    const double original = host.arr[1];
    host.arr[1] = c.changed;
    host.call(c.name, kWrite, 1);
    ASSERT_EQ(host.ierr, 0);
    // tau and delta are the same as in the baseline call, so a result remembered from it would
    // fail here. Exchanging the term by subtraction and addition costs some rounding, hence the
    // wider tolerance than after the write-back.
    EXPECT_NEAR(FEQ_RESIDUAL_HELMHOLTZ(1, 0, 0, tau, delta),
                published - original_term + c.term, 1e-14);
    host.arr[1] = original;
    // Writing the old exponent back also gives the next case the published equation to start from.
    host.call(c.name, kWrite, 1);
    EXPECT_NEAR(FEQ_RESIDUAL_HELMHOLTZ(1, 0, 0, tau, delta), published, 1e-15);
  }
}

}  // namespace
}  // namespace vapron
