/*
 * Checks the reader that turns "name = value" text into a Request holding option words, input
 * numbers and texts. The first tests follow accepted text into the fields and the host's flat word
 * layout, the later ones check that a refusal carries the right code, line and message. Most cases
 * go through read_request_text; the file cases write temporary files and call read_request_file,
 * which adds the refusals for unreadable paths. Line numbers count from 1, and 0 means that no
 * single line is to blame.
 */
#include "host/request_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vapron {
namespace {

// A raw string, so the backslashes of base_directory reach the reader as written. The sample mixes
// a comment, a blank line, an indented name, an explicit plus sign, missing blanks around the
// equals sign, exponents, and the first and last index of several arrays.
constexpr const char* kComplete = R"(# single-stage R134a
unit_system = 2
cycle_type=1
adjust_efficiency_from_design = -1

  reserved_8 = +7
mass_fraction[1] = 0.25
mass_fraction[5] = 7.5e-1
compressor_isentropic_efficiency = 0.7
condenser_circuits = -3.5
compressor_data[1] = 1e3
compressor_data[50] = -2.25
capacity_map_coefficient[10] = 0.125
power_map_coefficient[1] = 12
fluid_file[1] = r134a.fld
fluid_file[5] = "  padded name  "
name_length[1] = 9
reference_state = DEF
compressor_description = scroll, 3 kW
refrigerant_label = R134a
note_text = a note = with an equals sign
base_directory = C:\runs\one
report_title = Test run
)";

TEST(RequestFile, CompleteRequestSetsEveryFieldKind) {
  const Request r = read_request_text(kComplete);
  ASSERT_EQ(r.ierr, kRequestOk) << r.herr.view();
  EXPECT_EQ(r.line, 0);
  EXPECT_EQ(r.options.unit_system, 2);
  EXPECT_EQ(r.options.cycle_type, 1);
  EXPECT_EQ(r.options.reserved_8, 7);
  EXPECT_EQ(r.options.adjust_efficiency_from_design, -1);
  EXPECT_EQ(r.options.run_mode, 0);  // not named: stays zero
  // Indices in the text count from 1 and the arrays from 0, so mass_fraction[1] is element 0 and
  // mass_fraction[5] is element 4. Element 1 was not named and stays zero.
  EXPECT_EQ(r.inputs.mass_fraction[0], 0.25);
  EXPECT_EQ(r.inputs.mass_fraction[4], 0.75);
  EXPECT_EQ(r.inputs.mass_fraction[1], 0.0);
  EXPECT_EQ(r.inputs.compressor_isentropic_efficiency, 0.7);
  EXPECT_EQ(r.inputs.condenser_circuits, -3.5);
  EXPECT_EQ(r.inputs.compressor_data[0], 1000.0);
  EXPECT_EQ(r.inputs.compressor_data[49], -2.25);
  EXPECT_EQ(r.inputs.capacity_map_coefficient[9], 0.125);
  EXPECT_EQ(r.inputs.power_map_coefficient[0], 12.0);
  EXPECT_EQ(r.texts.fluid_files[0], "r134a.fld");
  // The quotes are dropped and the blanks inside them kept; an unquoted value loses the blanks
  // around it.
  EXPECT_EQ(r.texts.fluid_files[4], "  padded name  ");
  EXPECT_EQ(r.texts.name_lengths[0], 9);
  EXPECT_EQ(r.texts.reference_state, "DEF");
  EXPECT_EQ(r.texts.compressor_description, "scroll, 3 kW");
  // Only the first equals sign separates name from value.
  EXPECT_EQ(r.texts.note_text, "a note = with an equals sign");
  EXPECT_EQ(r.texts.base_directory, "C:\\runs\\one");

  // The view handed to the host must show the same texts and lengths as the request's own fields.
  const CycleHostTexts t = r.texts.host_texts();
  EXPECT_EQ(t.component_file_names[0], "r134a.fld");
  EXPECT_EQ(t.name_lengths[0], 9);
  EXPECT_EQ(t.reference_state_text, "DEF");
  EXPECT_EQ(t.refrigerant_label, "R134a");
  EXPECT_EQ(t.report_title, "Test run");
}

// Names land in the host's word positions (int32[30], double[120]) and nowhere else.
TEST(RequestFile, NamesLandInTheirHostWords) {
  const Request full = read_request_text(
      "unit_system = 1\nevaporating_temperature = 2\ncompressor_data[50] = 3\n"
      "stage_motor_efficiency_3 = 4\nreport_title_length = 5\n");
  ASSERT_EQ(full.ierr, kRequestOk) << full.herr.view();
  // Reads the two structs as plain arrays, the way the host passes them, so a field that is moved,
  // added or resized changes a position and fails here.
  const auto* words = reinterpret_cast<const std::int32_t*>(&full.options);
  const auto* numbers = reinterpret_cast<const double*>(&full.inputs);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[28], 5);
  EXPECT_EQ(numbers[9], 2.0);
  // compressor_data[50] at word 99 means that the array begins at word 50.
  EXPECT_EQ(numbers[99], 3.0);
  EXPECT_EQ(numbers[31], 4.0);
  // The three numbers set are 2, 3 and 4, so a total of 9 over all 120 words shows that nothing
  // was written elsewhere.
  double sum = 0.0;
  for (int i = 0; i < 120; ++i) sum += numbers[i];
  EXPECT_EQ(sum, 9.0);
}

// One text the reader must refuse, with the code and the line it must report.
struct Refusal {
  std::string text;
  int ierr;
  int line;
};

TEST(RequestFile, RefusalsNameTheirLine) {
  // Blank and comment lines count towards the line number, so the first case reports 4. A repeat
  // is recognised by field and index, not by spelling: [2] and [ 2 ] are the same element.
  // 3000000000 is refused because it exceeds a 32-bit integer, and 1e999 because it exceeds a
  // double.
  const Refusal cases[] = {
      {"unit_system = 1\n\n# c\nno_such_field = 3\n", kRequestUnknownName, 4},
      {"unit_system = 1\r\nunit_system = 2\r\n", kRequestRepeatedName, 2},
      {"mass_fraction[2] = 0.1\nmass_fraction[ 2 ] = 0.2\n", kRequestRepeatedName, 2},
      {"cycle_type\n", kRequestNoEquals, 1},
      {"cycle_type = 1.5\n", kRequestBadValue, 1},
      {"cycle_type = 3000000000\n", kRequestBadValue, 1},
      {"cycle_type =\n", kRequestBadValue, 1},
      {"# a\nevaporator_superheat = 5 K\n", kRequestBadValue, 2},
      {"evaporator_superheat = nan\n", kRequestBadValue, 1},
      {"evaporator_superheat = inf\n", kRequestBadValue, 1},
      {"evaporator_superheat = 1e999\n", kRequestBadValue, 1},
      {"mass_fraction[0] = 1\n", kRequestBadIndex, 1},
      {"mass_fraction[6] = 1\n", kRequestBadIndex, 1},
      {"mass_fraction = 1\n", kRequestBadIndex, 1},
      {"mass_fraction[-1] = 1\n", kRequestBadIndex, 1},
      {"mass_fraction[1 = 1\n", kRequestBadIndex, 1},
      {"compressor_data[51] = 1\n", kRequestBadIndex, 1},
      {"cycle_type[1] = 1\n", kRequestBadIndex, 1},
      {"fluid_file[6] = a.fld\n", kRequestBadIndex, 1},
      {"name_length[1] = x\n", kRequestBadValue, 1},
      {"report_title = " + std::string(81, 'x') + "\n", kRequestBadValue, 1},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    const Request r = read_request_text(c.text);
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.line, c.line);
    // The message repeats the number held in the line field, so a user sees it without reading the
    // code.
    EXPECT_TRUE(r.herr.view().starts_with("line " + std::to_string(c.line) + ": "))
        << r.herr.view();
  }
}

TEST(RequestFile, LongestTextsAreKept) {
  // 240 and 80 characters are accepted in full; the 81 characters for report_title in the refusals
  // above are one too many.
  const std::string note(240, 'n');
  const Request r = read_request_text("note_text = " + note + "\nfluid_file[2] = " +
                                      std::string(80, 'f'));  // no final newline
  ASSERT_EQ(r.ierr, kRequestOk) << r.herr.view();
  EXPECT_EQ(r.texts.note_text, note);
  EXPECT_EQ(r.texts.fluid_files[1].size(), 80u);
}

TEST(RequestFile, ReadsFileAndRefusesMissingOne) {
  const std::string path = ::testing::TempDir() + "request_file_test.req";
  {
    // The inner block closes the stream, so the content is on disk before the file is read.
    std::ofstream out(path, std::ios::binary);
    out << kComplete;
  }
  const Request r = read_request_file(path);
  // Removed before the first fatal check, so a failure leaves no file behind; the same path then
  // serves as the missing file below.
  std::remove(path.c_str());
  ASSERT_EQ(r.ierr, kRequestOk) << r.herr.view();
  EXPECT_EQ(r.texts.report_title, "Test run");

  const Request missing = read_request_file(path);
  EXPECT_EQ(missing.ierr, kRequestUnreadable);
  EXPECT_EQ(missing.line, 0);
  EXPECT_NE(missing.herr.view().find(path), std::string_view::npos);
}

TEST(RequestFile, FoldersAndFilesWithoutFieldsAreRefusedByName) {
  // The folder's name ends in .req, so it is the kind of path that must be refused, not the
  // extension.
  const std::string folder = ::testing::TempDir() + "request_file_test_folder.req";
  std::filesystem::create_directories(folder);
  const std::string file = ::testing::TempDir() + "request_file_test_bare.req";
  struct Case {
    const char* what;
    // Points at one of the two strings above, which outlive the table.
    const std::string* path;
    const char* content;  // written to file; none for the folder
    int ierr;
    const char* message;
  };
  const Case cases[] = {
      {"folder", &folder, nullptr, kRequestUnreadable, "is a folder"},
      {"empty file", &file, "", kRequestEmpty, "is empty"},
      {"blank lines", &file, "\n  \r\n\t\n", kRequestEmpty, "sets no field"},
      {"comments", &file, "# a request\n  # unit_system = 2\n", kRequestEmpty, "sets no field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement and replaces the former content, so
    // each case reads only its own text.
    if (c.content != nullptr) std::ofstream(file, std::ios::binary) << c.content;
    const Request r = read_request_file(*c.path);
    EXPECT_EQ(r.ierr, c.ierr);
    EXPECT_EQ(r.line, 0);
    // The message must give the path in quotes as well as the reason.
    EXPECT_NE(r.herr.view().find("\"" + *c.path + "\""), std::string_view::npos) << r.herr.view();
    EXPECT_NE(r.herr.view().find(c.message), std::string_view::npos) << r.herr.view();
  }
  // Text without a file behind it gets the same code as an empty file.
  EXPECT_EQ(read_request_text("").ierr, kRequestEmpty);
  EXPECT_EQ(read_request_text("unit_system = 0\n").ierr, kRequestOk) << "a zero is a value";
  std::filesystem::remove(folder);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vapron
