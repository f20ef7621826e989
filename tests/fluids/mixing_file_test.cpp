// Our mixing-parameter file, HMX.bnc: the column rules its readers rely on, a pair for every
// pair of our blends, and reducing values against the independent check values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vapron {
namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

const std::vector<std::string>& mixing_file() {
  static const std::vector<std::string> lines = lines_of(std::string(VAPRON_FLUIDS) + "/HMX.bnc");
  return lines;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string column(const std::string& line, std::size_t first, std::size_t count) {
  return first - 1 < line.size() ? line.substr(first - 1, count) : "";
}

// The free-format numbers of a text, up to a "!" comment; false when a word is no number.
bool numbers(const std::string& text, std::vector<double>& values) {
  values.clear();
  std::istringstream words(text.substr(0, text.find('!')));
  for (std::string word; words >> word;) {
    char* end = nullptr;
    values.push_back(std::strtod(word.c_str(), &end));
    if (*end != '\0') return false;
  }
  return true;
}

struct OurFluid {
  std::string cas;
  double t_red = 0.0;  // K
  double d_red = 0.0;  // mol/L
};

// CAS number (line 2) and the equation of state's reducing temperature and density.
OurFluid our_fluid(const std::string& name) {
  const std::vector<std::string> lines =
      lines_of(std::string(VAPRON_FLUIDS) + "/" + name + ".fld");
  OurFluid f;
  if (lines.size() < 2) return f;
  f.cas = trimmed(lines[1].substr(0, lines[1].find('!')));
  bool in_eos = false;
  for (const std::string& line : lines) {
    if (line.rfind("#EOS", 0) == 0) in_eos = true;
    if (in_eos && line.find("!reducing temperature") != std::string::npos) {
      std::vector<double> v;
      if (numbers(line, v) && v.size() == 2) f = {f.cas, v[0], v[1]};
      break;
    }
  }
  return f;
}

struct Pair {
  std::string cas1, cas2, code;
  std::vector<double> values;
};

struct Departure {
  int ordinary = 0, ordinary_values = 0, special = 0, special_values = 0;
  std::vector<std::vector<double>> terms;
};

// The file read as its readers read it; every breach of a column rule is a test failure.
struct MixingFile {
  std::vector<Pair> pairs;
  std::map<std::string, Departure> departures;
  std::size_t pair_section_end = 0;  // line index of the line that ends the pair section
};

bool is_code_line(const std::string& line) {
  return !line.empty() && line[0] != '?' && line[0] != '!' && trimmed(column(line, 27, 2)) != "";
}

MixingFile parse(const std::vector<std::string>& lines) {
  MixingFile file;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind("#BNC", 0) != 0) {
    EXPECT_FALSE(!lines[i].empty() && (lines[i][0] == '#' || lines[i][0] == '@'))
        << "a marker before the pair section: " << lines[i];
    ++i;
  }
  EXPECT_LT(i + 2, lines.size()) << "no pair section";
  if (i + 2 >= lines.size()) return file;
  EXPECT_EQ(column(lines[++i], 1, 3), "BNC");
  for (++i; i < lines.size() && !lines[i].empty() && lines[i][0] == '?';) ++i;
  // The line after the comments is skipped whatever it holds: a pair there would be lost.
  EXPECT_FALSE(is_code_line(lines[i])) << "pair on the skipped line: " << lines[i];
  ++i;
  Pair pair;
  bool in_block = false;
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '?') continue;
    if (!line.empty() && line[0] == '!') {
      EXPECT_TRUE(in_block) << "an empty block at line " << i + 1;
      file.pairs.push_back(pair);
      in_block = false;
      continue;
    }
    if (!is_code_line(line)) break;
    SCOPED_TRACE(line);
    const std::string cas_pair = column(line, 1, 26);
    const auto slash = cas_pair.find('/');
    EXPECT_FALSE(in_block) << "a second code line in one block";
    if (slash == std::string::npos) {
      ADD_FAILURE() << "no CAS pair in columns 1-26";
      break;
    }
    pair.cas1 = trimmed(cas_pair.substr(0, slash));
    pair.cas2 = trimmed(cas_pair.substr(slash + 1));
    pair.code = column(line, 27, 3);
    EXPECT_EQ(pair.code.substr(0, 2), "KW");
    EXPECT_TRUE(numbers(column(line, 30, 226), pair.values));
    EXPECT_EQ(pair.values.size(), 6u);
    in_block = true;
  }
  EXPECT_FALSE(in_block) << "the pair section ends inside a block";
  file.pair_section_end = i;
  // The pair section ends on a blank line or a marker, never on "@END".
  EXPECT_TRUE(i < lines.size() && (trimmed(lines[i]).empty() || lines[i].rfind("#MXM", 0) == 0))
      << "pair section ended by: " << (i < lines.size() ? lines[i] : "end of file");

  for (; i < lines.size(); ++i) {
    if (lines[i].rfind("#MXM", 0) != 0) continue;
    const std::string code = column(lines[++i], 1, 3);
    SCOPED_TRACE(code);
    EXPECT_EQ(file.departures.count(code), 0u) << "two blocks of one code";
    for (++i; i < lines.size() && !lines[i].empty() && lines[i][0] == '?';) ++i;
    ++i;  // the skipped line
    Departure d;
    std::vector<double> v;
    if (i + 2 >= lines.size()) break;
    const std::string& labels = lines[i];
    for (std::size_t gap : {9, 18, 27, 36, 45})
      EXPECT_TRUE(gap > labels.size() || labels[gap - 1] == ' ') << "label gap " << gap;
    EXPECT_TRUE(numbers(lines[++i], v) && v.size() == 6) << lines[i];
    EXPECT_TRUE(numbers(lines[++i], v) && v.size() == 5) << lines[i];
    if (v.size() != 5) continue;
    d = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[3]),
         static_cast<int>(v[4]), {}};
    EXPECT_EQ(v[2], 0.0) << "the flag";
    EXPECT_LE(d.ordinary + d.special, 15);
    EXPECT_LE(d.ordinary_values, 7);
    EXPECT_LE(d.special_values, 7);
    for (int k = 0; k < d.ordinary + d.special && i + 1 < lines.size(); ++k) {
      EXPECT_TRUE(numbers(lines[++i], v)) << lines[i];
      EXPECT_EQ(static_cast<int>(v.size()), k < d.ordinary ? d.ordinary_values : d.special_values)
          << lines[i];
      d.terms.push_back(v);
    }
    file.departures[code] = d;
  }
  return file;
}

TEST(MixingFile, FollowsTheColumnRulesOfItsReaders) {
  const std::vector<std::string>& lines = mixing_file();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(column(lines[0], 1, 3), "HMX");
  EXPECT_GE(std::atoi(column(lines[1], 1, 2).c_str()), 3);
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_LE(lines[i].size(), 255u);
    // The departure-block scan stops at any "END" in columns 2-4.
    if (column(lines[i], 2, 3) == "END") {
      EXPECT_EQ(end, 0u) << "a second end line";
      end = i;
    }
  }
  ASSERT_GT(end, 0u);
  EXPECT_EQ(lines[end], "@END");
  // A blank line before "@END", so that no pair look-up runs into it from a pair block.
  EXPECT_EQ(trimmed(lines[end - 1]), "");

  const MixingFile file = parse(lines);
  EXPECT_GT(file.pairs.size(), 200u);
  EXPECT_LE(file.departures.size(), 40u);
  ASSERT_EQ(file.departures.count("KW0"), 1u);
  EXPECT_EQ(file.departures.at("KW0").terms.size(), 0u);
  for (const auto& [code, d] : file.departures) {
    EXPECT_EQ(code.substr(0, 2), "KW");
    // Third characters from "0" to "\": departure indices 11 to 55.
    EXPECT_TRUE(code[2] >= '0' && code[2] <= '\\') << code;
  }
  std::set<std::string> seen;
  for (const Pair& p : file.pairs) {
    SCOPED_TRACE(p.cas1 + "/" + p.cas2);
    EXPECT_EQ(file.departures.count(p.code), 1u) << "no block for " << p.code;
    EXPECT_TRUE(seen.insert(p.cas1 + "/" + p.cas2).second) << "pair given twice";
    EXPECT_EQ(seen.count(p.cas2 + "/" + p.cas1), 0u) << "pair given in both orders";
    if (p.values.size() != 6) continue;
    // F = 0 exactly for the pairs without a departure function.
    EXPECT_EQ(p.values[4] == 0.0, p.code == "KW0");
    for (double v : p.values) EXPECT_TRUE(std::isfinite(v));
  }
}

const Pair* find_pair(const MixingFile& file, const std::string& cas1, const std::string& cas2) {
  for (const Pair& p : file.pairs)
    if (p.cas1 == cas1 && p.cas2 == cas2) return &p;
  return nullptr;
}

// Every pair of every blend file has its parameters, so no blend is left to the estimate.
TEST(MixingFile, HoldsEveryPairOfOurBlends) {
  const MixingFile file = parse(mixing_file());
  const std::vector<std::vector<std::string>> blends = {
      {"r32", "r125", "r134a"}, {"r125", "r143a", "r134a"},
      {"r32", "r1234yf"},       {"r32", "r125", "r1234yf", "r134a", "r1234zee"}};
  for (const auto& blend : blends) {
    for (std::size_t a = 0; a < blend.size(); ++a) {
      for (std::size_t b = a + 1; b < blend.size(); ++b) {
        SCOPED_TRACE(blend[a] + "/" + blend[b]);
        const std::string c1 = our_fluid(blend[a]).cas, c2 = our_fluid(blend[b]).cas;
        ASSERT_FALSE(c1.empty() || c2.empty());
        EXPECT_TRUE(find_pair(file, c1, c2) != nullptr || find_pair(file, c2, c1) != nullptr);
      }
    }
  }
}

// The KW reducing functions of a binary from the file's pair line and the fluid files'
// reducing values, against the check values computed independently from the published
// parameters; the r32/r125 row is published as xi/zeta and tests its conversion.
TEST(MixingFile, ReducingValuesMatchTheCheckValues) {
  const MixingFile file = parse(mixing_file());
  const struct {
    const char* fluid1;
    const char* fluid2;
    double x1;
    double t_r;  // K
    double d_r;  // mol/L
  } cases[] = {
      {"r32", "r125", 0.5, 352.4515, 6.080082413},
      {"methane", "nitrogen", 0.5, 155.1182913, 10.56651003},
      {"co2", "water", 0.5, 421.4869858, 14.21349165},
      {"methane", "isobutane", 0.8, 243.0828592, 7.755085965},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fluid1) + "/" + c.fluid2);
    const OurFluid f1 = our_fluid(c.fluid1), f2 = our_fluid(c.fluid2);
    const Pair* p = find_pair(file, f1.cas, f2.cas);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->values.size(), 6u);
    const double bt = p->values[0], gt = p->values[1], bv = p->values[2], gv = p->values[3];
    const double x1 = c.x1, x2 = 1.0 - c.x1;
    const double t_r = x1 * x1 * f1.t_red + x2 * x2 * f2.t_red +
                       2.0 * x1 * x2 * bt * gt * std::sqrt(f1.t_red * f2.t_red) * (x1 + x2) /
                           (bt * bt * x1 + x2);
    const double v1 = 1.0 / f1.d_red, v2 = 1.0 / f2.d_red;
    const double c12 = std::pow(std::cbrt(v1) + std::cbrt(v2), 3) / 8.0;
    const double v_r = x1 * x1 * v1 + x2 * x2 * v2 +
                       2.0 * x1 * x2 * bv * gv * c12 * (x1 + x2) / (bv * bv * x1 + x2);
    EXPECT_NEAR(t_r, c.t_r, 1e-9 * c.t_r);
    EXPECT_NEAR(1.0 / v_r, c.d_r, 1e-9 * c.d_r);
  }
}

// Departure blocks against the published functions: term counts, the split into power and
// Gaussian terms, and one coefficient, so that no term is lost or moved to another column.
TEST(MixingFile, DepartureBlocksHoldThePublishedTerms) {
  const MixingFile file = parse(mixing_file());
  const struct {
    const char* fluid1;
    const char* fluid2;
    double f;
    int ordinary, special;
    std::vector<double> last_term;
  } cases[] = {
      // Methane/ethane (2012): two power terms, ten special terms.
      {"methane", "ethane", 1.0, 2, 10, {1.0630185306388, 1.95, 3.0, 0.0, 0.5, 3.0, 0.5}},
      // Generalized alkane function with F = 0.771035405688.
      {"methane", "isobutane", 0.771035405688, 10, 0, {}},
      // R32/R125 (2004): eight exponential terms.
      {"r32", "r125", 1.0, 8, 0, {-0.064429, 4.5, 6.0, 3.0}},
      // CO2/water (2013): all eight terms ordinary.
      {"co2", "water", 1.0, 8, 0, {0.03961217, 1.0, 5.0, 2.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fluid1) + "/" + c.fluid2);
    const Pair* p = find_pair(file, our_fluid(c.fluid1).cas, our_fluid(c.fluid2).cas);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->values[4], c.f);
    ASSERT_EQ(file.departures.count(p->code), 1u);
    const Departure& d = file.departures.at(p->code);
    EXPECT_EQ(d.ordinary, c.ordinary);
    EXPECT_EQ(d.special, c.special);
    if (!c.last_term.empty() && !d.terms.empty()) {
      EXPECT_EQ(d.terms.back(), c.last_term);
    }
  }
}

}  // namespace
}  // namespace vapron
