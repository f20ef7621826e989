// Helpers of the viscosity model tests: check-table rows compared through TRNPRP, and the
// refusals of a section reader.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "properties/api.h"
#include "properties/storage.h"
#include "properties/transport/viscosity_model_data.h"
#include "tests/properties/transport/interfacial_test_support.h"

namespace vapron::viscosity_test {

// Rows of a check table for a fluid set up from a fixture file whose viscosity section has the
// given model code.
struct CheckRow {
  const char* state;
  double t, d, eta;  // K, mol/L, uPa s
};

inline void expect_check_rows(const std::string& fixture, std::string_view code,
                              std::span<const CheckRow> rows, double tolerance) {
  ASSERT_TRUE(interfacial_test::set_up({interfacial_test::data_file(fixture)}));
  ASSERT_EQ(viscosity_codes.code[1], code);
  const interfacial_test::Composition x = {1.0};
  for (const CheckRow& r : rows) {
    SCOPED_TRACE(std::string(r.state) + " " + std::to_string(r.t));
    double eta = 0.0, tcx = 0.0;
    int ierr = -1;
    ErrorText herr;
    TRNPRP(r.t, r.d, x.data(), eta, tcx, ierr, herr);
    EXPECT_LE(ierr, 0) << herr.message();
    EXPECT_NEAR(eta, r.eta, tolerance * r.eta);
  }
}

using SectionReader = void (*)(int nread, int icomp, const CasNumber& hcasno, int& ierr,
                               ErrorText& herr);

// A section the reader refuses: a fixture file, or none for the nread given.
struct Refusal {
  const char* file;
  int nread;
  int ierr;
  std::string text;  // before the tidy
};

// Each refusal gives its error and message and stores nothing (the dilute count stays).
inline void expect_refusals(SectionReader reader, int slot, const CasNumber& cas,
                            std::span<const Refusal> cases) {
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    viscosity_model_data.dilute_term_count[slot] = 7;
    int ierr = 0;
    ErrorText herr;
    if (c.file == nullptr) {
      reader(c.nread, slot, cas, ierr, herr);
    } else {
      interfacial_test::SectionFile f(c.file);
      reader(f.unit(), slot, cas, ierr, herr);
    }
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(std::string(herr.message()), interfacial_test::tidied(c.ierr, c.text));
    EXPECT_EQ(viscosity_model_data.dilute_term_count[slot], 7);
  }
}

}  // namespace vapron::viscosity_test
