// The mixing-parameter file and the mixture setup: pairs in and out of order, the line kinds,
// the departure blocks, the estimated pairs, and the files that are refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/file_units.h"
#include "properties/mixtures/mixing_file.h"
#include "properties/mixtures/mixture_parameters.h"
#include "properties/mixtures/pr_data.h"
#include "properties/transport/transport_pair_parameters.h"
#include "tests/properties/mixtures/mixture_support.h"

namespace vapron {
namespace {

using mixture_test::at;
using mixture_test::pair_line;
using mixture_test::pairs_file;
using mixture_test::setup;
using mixture_test::TempFile;

using Values = std::array<double, 6>;

// The comparison allows 4 units in the last place, so values that were converted or divided on the
// way still match. A mismatch does not end the test, so one bad pair shows up to six failures,
// numbered from 1 as in the file's line.
void expect_values(const MixingRuleValues& got, const Values& want) {
  for (std::size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(got[k], want[k]) << "value " << k + 1;
}

// A fresh two-component setup is made for each case, and both orders of the pair are then read
// back. The tables are symmetric: (1,2) and (2,1) hold the same parameters and the same reverse
// entries, so a caller need not sort its indices.
TEST(MixtureSetup, PairsOfTheFile) {
  struct Case {
    const char* a;
    const char* b;
    Values parameter, reverse;
    const char* source;
  };
  // r32/r134a is given as r134a/r32: its beta values go to the reverse entries.
  const Case cases[] = {
      {"r32", "r125", {1.0, 0.9, 1.0, 1.1, 0.0, 0.0}, {1, 1, 1, 1, 1, 1}, "first \\second"},
      {"r32", "r134a", {1.0, 1.02, 1.0, 1.03, 0.0, 0.0}, {0.99, 1, 0.98, 1, 1, 1},
       "reverse order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "/" + c.b);
    const mixture_test::Result r = setup({c.a, c.b}, pairs_file());
    ASSERT_EQ(r.ierr, 0) << r.herr;
    const BinaryPairTable& t = binary_pair_table;
    for (const auto& [i, j] : {std::pair{1, 2}, std::pair{2, 1}}) {
      EXPECT_EQ(at(t.mixing_rule, i, j), "KW0");
      expect_values(at(t.pair_parameter, i, j), c.parameter);
      expect_values(at(t.pair_parameter_reverse, i, j), c.reverse);
    }
    EXPECT_EQ(at(t.mixing_rule, 1, 1), "i=j");
    // The source texts count pairs from 0. The file names keep entry 0 for the mixing file as a
    // whole and start the pairs at entry 1, so pair (1,2) is text 0 but file name 1.
    EXPECT_EQ(t.pair_source_text[0].view(), c.source);
    EXPECT_EQ(t.pair_file_name[0].view(), pairs_file());
    EXPECT_EQ(t.pair_file_name[1].view(), pairs_file());
    EXPECT_EQ(t.mixing_file_version, 3);
    // KW0 has a departure block without terms.
    EXPECT_EQ(at(departure_function_table.ordinary_term_count, 1, 2), 0);
  }
}

// The critical lines, Peng-Robinson and transport lines of a pair given in the other order.
TEST(MixtureSetup, LinesOfAReversedPair) {
  ASSERT_EQ(setup({"r32", "r134a"}, pairs_file()).ierr, 0);
  const BinaryPairTable& t = binary_pair_table;
  // Only the first coefficient and the seventh to eleventh are filled from the line; the five
  // between them must read as zero. Both component orders expect the same array, so reversing the
  // pair does not mirror the coefficients.
  const std::array<double, 11> tc = {1, 0, 0, 0, 0, 0, 2, 3, 4, 5, 6};
  const std::array<double, 11> vc = {1.5, 0, 0, 0, 0, 0, 2.5, 3.5, 4.5, 5.5, 6.5};
  for (const auto& [i, j] : {std::pair{1, 2}, std::pair{2, 1}}) {
    EXPECT_EQ(at(t.tc_line_code, i, j), "TC1");
    EXPECT_EQ(at(t.vc_line_code, i, j), "VC1");
    EXPECT_EQ(at(t.pr_parameter_code, i, j), "PR1");
    for (std::size_t k = 0; k < 11; ++k) {
      EXPECT_EQ(at(t.tc_line_coefficient, i, j)[k], tc[k]) << k;
      EXPECT_EQ(at(t.vc_line_coefficient, i, j)[k], vc[k]) << k;
    }
    const auto& f = pr_binary_parameters.fprkij[static_cast<std::size_t>(i - 1)]
                                               [static_cast<std::size_t>(j - 1)];
    EXPECT_EQ(f[0], 0.05);
    EXPECT_EQ(f[5], 0.5);
    const TransportPairParameters& trn = transport_pair_parameters;
    EXPECT_EQ(trn.sigma_kij[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)], 1);
    EXPECT_EQ(trn.visc_b_q[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)], 9);
  }
}

// Pairs the file does not give are estimated; the estimate is rewritten in the KW form.
TEST(MixtureSetup, PairsTheFileLacksAreEstimated) {
  struct Case {
    const char* a;
    const char* b;
    const char* why;
  };
  const Case cases[] = {
      {"r32", "propane", "only on the skipped line after the section head"},
      {"r125", "r134a", "critical lines without a mixing rule"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const mixture_test::Result r = setup({c.a, c.b}, pairs_file());
    // The negative code is a warning: the setup has gone on and filled the pair tables, which is
    // why the checks below can read them. A pair that cannot be estimated gives +117 instead.
    EXPECT_EQ(r.ierr, -117);
    EXPECT_TRUE(r.herr.starts_with("[SETUP warning -117] No mixture data are available")) << r.herr;
    const BinaryPairTable& t = binary_pair_table;
    EXPECT_EQ(t.pair_file_name[1].view(), "estimated by ESTBNC");
    for (const auto& [i, j] : {std::pair{1, 2}, std::pair{2, 1}}) {
      EXPECT_EQ(at(t.mixing_rule, i, j), "KW0");
      EXPECT_EQ(at(t.tc_line_code, i, j), "TC1");
      EXPECT_EQ(at(t.tc_line_coefficient, i, j)[0], 0.0);
      const MixingRuleValues& v = at(t.pair_parameter, i, j);
      // Entries 0 and 2 are the betas and entries 1 and 3 the gammas. An estimate leaves both
      // betas at 1, so its whole effect lies in the gammas.
      EXPECT_EQ(v[0], 1.0);
      EXPECT_EQ(v[2], 1.0);
      EXPECT_TRUE(std::isfinite(v[1]) && std::isfinite(v[3]));
    }
    // gamma_T = 0.5 (k + Tr1 + Tr2) / sqrt(Tr1 Tr2) with the estimate k < 0: below the
    // arithmetic over geometric mean of the reducing temperatures.
    const double t1 = reducing_parameters.tz[1], t2 = reducing_parameters.tz[2];
    // With reducing temperatures of 300 and 400 K, for example, the bound is 350 / 346.41 =
    // 1.0104, which is gamma_T for k = 0. An estimate of k = -10 K would give 345 / 346.41 =
    // 0.9959, so a lost or flipped sign of k fails here.
    EXPECT_LT(at(t.pair_parameter, 1, 2)[1], 0.5 * (t1 + t2) / std::sqrt(t1 * t2));
  }
}

// RDBNC and RDMIX are called directly on an open unit. The setup comes first because the readers
// take component numbers and need the two fluids loaded to know which pair to look for.
TEST(MixtureSetup, TheReaderOnItsOwn) {
  ASSERT_EQ(setup({"r125", "r134a"}, pairs_file()).ierr, -117);
  const int unit = platform::first_free_unit();
  ASSERT_TRUE(platform::open_existing(unit, pairs_file()));
  int ierr = 0;
  ErrorText herr;
  // The setup above turned this same finding into an estimate and the warning -117. The reader
  // alone reports -118: the pair is there, but without a mixing rule.
  RDBNC(unit, 1, 2, 1, ierr, herr);
  EXPECT_EQ(ierr, -118);
  EXPECT_EQ(std::string(herr.message()),
            "[RDBNC error] Binary pair found, but equilibrium interaction parameters are not "
            "available:  354-33-6    811-97-2");
  const BinaryPairTable& t = binary_pair_table;
  // The setup had left the estimated rule in this entry. Reading the pair again blanks it, so
  // whoever calls RDBNC directly has to supply the estimate again. The critical lines are still
  // stored, in both orders.
  EXPECT_EQ(at(t.mixing_rule, 1, 2), "   ");
  EXPECT_EQ(at(t.tc_line_coefficient, 2, 1)[5], 6.0);
  // Unit 0 is refused with code 1, distinct from the 118 for bad component numbers below.
  RDBNC(0, 1, 2, 1, ierr, herr);
  EXPECT_EQ(ierr, 1);
  // Out of the component range: refused, nothing written.
  RDBNC(unit, 0, 21, 1, ierr, herr);
  EXPECT_EQ(ierr, 118);

  // One rule's departure function for one pair.
  DepartureFound found{};
  // The rule is passed in and not taken from the pair table, where this pair has none. The unit is
  // not rewound here after the RDBNC calls, so RDMIX has to cope with the position they left.
  RDMIX(unit, 1, 2, MixingRuleCode("LJ6"), found, ierr, herr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(found[0][1]);
  const DepartureFunctionTable& d = departure_function_table;
  EXPECT_EQ(at(d.ordinary_term_count, 2, 1), 2);
  const DepartureTerms& terms = d.term_value[pair_index(1, 2)];
  // The block has two terms of five values, 1 to 5 and 6 to 10. A row holds seven, so the last two
  // stay zero, and the fifth value of the second row is 10.
  const std::array<double, 7> first = {1, 2, 3, 4, 5, 0, 0};
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(terms[0][k], first[k]) << k;
  EXPECT_EQ(terms[1][4], 10.0);
  platform::close(unit);
}

TEST(MixtureSetup, DepartureBlocksAsModels) {
  ASSERT_EQ(setup({"argon", "nitrogen"}, pairs_file()).ierr, 0);
  const DepartureFunctionTable& d = departure_function_table;
  // The models are numbered from 0 in the order of their blocks. This must hold before the entries
  // below are read, hence the assertion that ends the test.
  ASSERT_EQ(d.model_count, 2);
  EXPECT_EQ(d.model_text[0].view(), "KW0  no departure function");
  EXPECT_EQ(d.model_label[0][0], "BetaT");
  EXPECT_EQ(d.model_label[0][5], "not used");
  EXPECT_EQ(d.model_label[1][3], "a4");
  EXPECT_EQ(d.model_default_value[1][5], 0.6);
  // The LJ6 pair keeps its values (not the estimate's form) and takes the block's terms.
  EXPECT_EQ(at(binary_pair_table.mixing_rule, 1, 2), "LJ6");
  EXPECT_EQ(at(d.ordinary_term_count, 1, 2), 2);
  EXPECT_EQ(at(d.special_term_count, 1, 2), 0);
  EXPECT_EQ(d.term_value[pair_index(1, 2)][1][0], 6.0);
}

// The file's head, the search limits and the table bounds.
TEST(MixtureSetup, FilesThatAreRefused) {
  // The line after the section head is passed over by the reader, so a pair block can only start
  // below it.
  const std::string head = "HMX\n3\n\n#BNC\nBNC\n?\n!skipped\n";
  const std::string pair = pair_line("75-10-5/354-33-6", "KW0", "1 1 1 1 0 0") + "!\n";
  const std::string kw0 = "#MXM\nKW0 none\n?\n!\nl1 l2 l3 l4 l5 l6\n1 1 1 1 0 0\n0 0 0 0 0\n";
  // Builds a departure block with the given number of terms and of values per term, all ones. The
  // counts line always agrees with the rows, so a refusal comes from the size and not from a
  // malformed block.
  auto block = [](int terms, int values) {
    std::string b = "#MXM\nKW0 big\n?\n!\nl1\n1 1 1 1 0 0\n" + std::to_string(terms) + " " +
                    std::to_string(values) + " 0 0 0\n";
    for (int t = 0; t < terms; ++t) {
      for (int v = 0; v < values; ++v) b += "1 ";
      b += "\n";
    }
    return b;
  };
  std::string many_blocks;
  // One block more than the table of 40 models can hold.
  for (int k = 0; k < 41; ++k) many_blocks += kw0;
  std::string filler;
  // The filler alone exceeds the search limit of 20000 lines by one, whatever the lines before it
  // count.
  for (int k = 0; k < 20001; ++k) filler += "filler\n";
  struct Case {
    const char* what;
    std::string text;
    int ierr;
    std::string herr;
    // Most cases find r32/r125. The @END case needs a pair that is missing, so that the look-up
    // runs on beyond the only pair block.
    const char* second = "r125";
  };
  // The rows meant to reach the departure blocks have an empty line after the pair. The full
  // message is compared, which also pins down the routine that refuses: SETHMX for the head, RDBNC
  // for the pair search, RDMIX for the blocks.
  const Case cases[] = {
      {"another model's file", "AGA\n3\n", 1, "[SETHMX error] Mixture file does not match model"},
      {"no version line", "HMX\n", 118,
       "[SETHMX error 118] Error in reading the first two lines of mixture file"},
      // A pair look-up reads past it: a missing pair is a read error, not "not found".
      {"@END right after the last pair block", head + pair + "@END\n", 118,
       "[RDBNC error 118] Error in reading mixture file in RDBNC", "r134a"},
      {"16 terms", head + pair + "\n" + block(16, 3) + "\n@END\n", 118,
       "[RDMIX error 118] departure function KW0 has more than 15 terms"},
      {"8 values per term", head + pair + "\n" + block(2, 8) + "\n@END\n", 118,
       "[RDMIX error 118] departure function KW0 has more than 7 values per term"},
      {"41 blocks", head + pair + "\n" + many_blocks + "\n@END\n", 118,
       "[RDMIX error 118] more than 40 departure functions in the file"},
      {"no pair section within 20000 lines", "HMX\n3\n" + filler, 118,
       "[RDBNC error 118] no end of the pair search within 20000 lines of the mixture file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFile file(std::string("refused_") + std::to_string(&c - cases) + ".bnc", c.text);
    const mixture_test::Result r = setup({"r32", c.second}, file.path());
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.herr, c.herr);
    // A refusal must come before the count passes the table's end, also for the file with 41
    // blocks.
    EXPECT_LE(departure_function_table.model_count, kMaxDepartureModels);
  }
  // The largest blocks that fit are read.
  const TempFile fits("fits.bnc", head + pair + "\n" + block(15, 7) + "\n@END\n");
  const mixture_test::Result r = setup({"r32", "r125"}, fits.path());
  EXPECT_EQ(r.ierr, 0) << r.herr;
  EXPECT_EQ(at(departure_function_table.ordinary_term_count, 1, 2), 15);
}

// Pair numbers of three components: (1,2) as written, (1,3) in the other order, (2,3)
// estimated.
TEST(MixtureSetup, PairNumbersOfThreeComponents) {
  // One estimated pair is enough for the warning, even though the other two come from the file.
  // Pairs are numbered (1,2), (1,3), (2,3).
  const mixture_test::Result r = setup({"r32", "r125", "r134a"}, pairs_file());
  EXPECT_EQ(r.ierr, -117);
  const BinaryPairTable& t = binary_pair_table;
  EXPECT_EQ(t.pair_source_text[0].view(), "first \\second");
  EXPECT_EQ(t.pair_source_text[1].view(), "reverse order");
  EXPECT_EQ(t.pair_file_name[1].view(), pairs_file());
  EXPECT_EQ(t.pair_file_name[2].view(), pairs_file());
  EXPECT_EQ(t.pair_file_name[3].view(), "estimated by ESTBNC");
  EXPECT_EQ(at(t.pair_parameter_reverse, 3, 1)[0], 0.99);
  EXPECT_EQ(at(t.pair_parameter, 2, 3)[0], 1.0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(at(t.mixing_rule, i, i), "i=j");
}

// "GE" blocks give way to a later block of the pair; the ammonia + water rule checks its
// fluids.
TEST(MixtureSetup, RulesWithAMeaningOfTheirOwn) {
  const std::string head = "HMX\n3\n\n#BNC\nBNC\n?\n!skipped\n";
  // There is no block for KW0 or GE1 here. The pair that falls back to the estimate still ends as
  // KW0 with the plain warning, so an estimated pair does not need a block in the file.
  const std::string tail = "\n#MXM\nKW1 none\n?\n!\nl\n1 1 1 1 0 0\n0 0 0 0 0\n"
                           "#MXM\nTR1 none\n?\n!\nl\n1 1 1 1 0 0\n0 0 0 0 0\n\n@END\n";
  // The values differ by block, 2 for GE1 and 3 for KW1, so the first parameter tells which one
  // was taken. An estimate shows as 1.
  const std::string ge = pair_line("75-10-5/354-33-6", "GE1", "2 2 2 2 0 0") + "!\n";
  const std::string kw = pair_line("75-10-5/354-33-6", "KW1", "3 3 3 3 0 0") + "!\n";
  const std::string tr1 = pair_line("7664-41-7/7732-18-5", "TR1", "1 2 3 4 5 6") + "!\n" +
                          pair_line("75-10-5/354-33-6", "TR1", "1 2 3 4 5 6") + "!\n";
  struct Case {
    const char* what;
    std::string text;
    const char* a;
    const char* b;
    int ierr;
    const char* rule;
    double value1;
    // 1 when ammonia is the first component, 2 when water is, and 0 for other mixtures.
    int ammonia_water_order;
  };
  const Case cases[] = {
      {"GE, then KW", head + ge + kw + tail, "r32", "r125", 0, "KW1", 3.0, 0},
      {"GE alone: not found, estimated", head + ge + tail, "r32", "r125", -117, "KW0", 1.0, 0},
      {"ammonia + water", head + tr1 + tail, "ammonia", "water", 0, "TR1", 1.0, 1},
      {"water + ammonia", head + tr1 + tail, "water", "ammonia", 0, "TR1", 1.0, 2},
      {"TR1 on other fluids", head + tr1 + tail, "r32", "r125", 106, "TR1", 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A name of its own: a setup with the same files would stand without reading them.
    const TempFile file(std::string("rules_") + std::to_string(&c - cases) + ".bnc", c.text);
    const mixture_test::Result r = setup({c.a, c.b}, file.path());
    EXPECT_EQ(r.ierr, c.ierr) << r.herr;
    // These hold for the refused case too: with code 106 the rule and its values are already in
    // the tables, so only the code tells that they do not suit the fluids.
    EXPECT_EQ(at(binary_pair_table.mixing_rule, 2, 1), c.rule);
    EXPECT_EQ(at(binary_pair_table.pair_parameter, 1, 2)[0], c.value1);
    EXPECT_EQ(special_mixture_flags->ammonia_water_order, c.ammonia_water_order);
  }
}

// The departure-block scan ends after 20000 lines with an error, not with a silent success.
TEST(MixtureSetup, DepartureScanLimit) {
  std::string text = "HMX\n3\n";
  // The @END line lies beyond the limit, so the scan has to stop on its line count and not on the
  // end marker.
  for (int k = 0; k < 20001; ++k) text += "filler\n";
  const TempFile file("long.bnc", text + "@END\n");
  const int unit = platform::first_free_unit();
  ASSERT_TRUE(platform::open_existing(unit, file.path()));
  DepartureFound found{};
  int ierr = 0;
  ErrorText herr;
  // Component numbers 0, 0 with the rule ALL ask for the blocks without naming a pair.
  RDMIX(unit, 0, 0, MixingRuleCode("ALL"), found, ierr, herr);
  EXPECT_EQ(ierr, 118);
  EXPECT_EQ(std::string(herr.message()),
            "[RDMIX error 118] no end of the departure functions within 20000 lines of the "
            "mixture file");
  platform::close(unit);
}

// A blend needs its mixing-parameter file.
TEST(MixtureSetup, ABlendWithoutItsFileIsAnError) {
  const mixture_test::Result r = setup({"r32", "r125"}, "/nonexistent/HMX.bnc");
  EXPECT_EQ(r.ierr, 111);
  EXPECT_EQ(r.herr, "[SETHMX error] Error in opening mixture file");
  // This name is refused with code 1, not with the 111 of a file that cannot be opened.
  const mixture_test::Result b = setup({"r32", "r125"}, "BDATA");
  EXPECT_EQ(b.ierr, 1);
  // A pure fluid does not read it.
  EXPECT_EQ(setup({"r32"}, "/nonexistent/HMX.bnc").ierr, 0);
}

// A pair the estimate refuses: an error, and the pair stays without parameters.
TEST(MixtureSetup, APairTheEstimateRefusesIsAnError) {
  const mixture_test::Result r = setup({"r32", "water"}, pairs_file());
  EXPECT_EQ(r.ierr, 117);
  EXPECT_TRUE(r.herr.starts_with("[SETUP error 117] Estimation of mixing parameters is not "
                                 "possible"))
      << r.herr;
  // The entry is not blank: it carries the rule LJ6 with six zeros. A rule code alone therefore
  // does not show that a pair has usable parameters.
  EXPECT_EQ(at(binary_pair_table.mixing_rule, 1, 2), "LJ6");
  expect_values(at(binary_pair_table.pair_parameter, 1, 2), {0, 0, 0, 0, 0, 0});
  // The water index is set despite the error.
  EXPECT_EQ(special_mixture_flags->water_index, 2);
}

// The tables are filled with values close to, but different from, the fixed ones, so the checks
// can tell a replacement from no change. The reference temperature of component 2, water, decides:
// 300.0 K replaces them, 300.01 K leaves them alone.
TEST(MixtureSetup, AmmoniaAndWaterReferenceState) {
  struct Case {
    double ref_temperature;
    bool replaced;
  };
  for (const Case c : {Case{300.0, true}, Case{300.01, false}}) {
    SCOPED_TRACE(c.ref_temperature);
    setup({"ammonia", "water"}, pairs_file());
    ASSERT_EQ(component_selection.nc, 2);
    UserDefinedReferenceStates& u = user_defined_reference_states;
    reference_states.ref_temperature[2] = c.ref_temperature;
    u.h0[2] = 45957.3;
    u.s0[2] = 164.2;
    u.h0[1] = 28945.1;
    u.s0[1] = 159.4;
    // Read after the setup in each pass, so the unreplaced case is compared with what that setup
    // left.
    const double r_before = component_constants.gas_constant[2];
    AMMONIA_WATER_REFERENCE_STATE();
    // Exact comparison is right here, because the replacements are fixed constants and not
    // computed results.
    EXPECT_EQ(u.h0[2], c.replaced ? 45957.74401972 : 45957.3);
    EXPECT_EQ(u.s0[1], c.replaced ? 159.336684302313 : 159.4);
    EXPECT_EQ(component_constants.gas_constant[2], c.replaced ? 8.314471 : r_before);
  }
}

}  // namespace
}  // namespace vapron
