/*
 * Pins down the storage layer that the other routines build on: the start values of the global
 * records, the slot index range, the not-available markers and the fixed-length text type. Only
 * the first test reads global records; the rest work on local objects or static functions, so they
 * cannot disturb those start values.
 */
#include <gtest/gtest.h>

#include "properties/storage.h"

namespace vapron {
namespace {

// The state of the records when the library is loaded, before any setup: this program runs no
// other routine first.
TEST(Storage, InitialValues) {
  EXPECT_EQ(component_selection.nc, 0);
  EXPECT_EQ(current_gas_constant.r, 0.0);
  EXPECT_EQ(eos_model_codes.heos, ModelCode::zeros());
  EXPECT_EQ(eos_model_codes.aux_mixture_code, ModelCode::zeros());
  for (int slot = kMinSlot; slot <= kMaxSlot; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(eos_model_codes.eos_code[slot], "KDV");
    EXPECT_EQ(eos_model_codes.cp0_code[slot], ModelCode::zeros());
    EXPECT_EQ(viscosity_codes.code[slot], ModelCode::zeros());
    EXPECT_EQ(component_cas_numbers.cas_number[slot], CasNumber::zeros());
    EXPECT_EQ(component_constants.tcrit[slot], 0.0);
  }
  EXPECT_EQ(ps_ancillary_codes.mixture_code, ModelCode::zeros());
  // A code never assigned is therefore distinguishable from one set to blanks.
  EXPECT_NE(ModelCode::zeros(), "   ") << "zero characters are not blanks";
  EXPECT_EQ(setup_control.setmod_defaults_pending, kTrue);
  EXPECT_EQ(setup_control.models_requested, kFalse);
  EXPECT_EQ(setup_control.setup_first_call, kTrue);
  EXPECT_TRUE(fluid_folder_path.fluid_folder.is_blank());
  EXPECT_EQ(error_print_switch, 0);
  EXPECT_EQ(model_descriptions[DescriptionKind::dv][kMinSlot], LongText::zeros());
}

TEST(Storage, SlotsRunFromMinusThirtyToTwenty) {
  SlotArray<int> a;
  for (int s = kMinSlot; s <= kMaxSlot; ++s) a[s] = s;
  EXPECT_EQ(a[-30], -30);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[20], 20);
  // Both ends and slot 0 count: 30 + 1 + 20 = 51.
  EXPECT_EQ(kSlotCount, 51);
  EXPECT_FALSE(SlotArray<int>::valid(21));
  EXPECT_FALSE(SlotArray<int>::valid(-31));
}

TEST(Storage, NotAvailableMarkers) {
  // Marker n is -(9999900 + 10 n), so n = 6 gives -9999960.
  EXPECT_EQ(NotAvailableValues::nth(1), -9999910.0);
  EXPECT_EQ(NotAvailableValues::nth(6), -9999960.0);
  EXPECT_EQ(NotAvailableValues::nth(9), -9999990.0);
}

TEST(FixedText, BlankPaddingAndComparison) {
  ModelCode pr("PR");
  EXPECT_EQ(pr, "PR ");
  EXPECT_EQ(pr, "PR");
  EXPECT_NE(pr, "PRX");
  // Characters beyond the stored length still count unless blank: the X in fifth place makes the
  // texts differ.
  EXPECT_NE(pr, "PR  X");
  EXPECT_EQ(pr.view(), "PR");
  EXPECT_EQ(FixedText<5>("abcdefg").full(), "abcde");
  EXPECT_TRUE(FixedText<3>::fits("ab    "));
  EXPECT_FALSE(FixedText<3>::fits("abcd"));
  // The explicit length of 21 keeps the NUL and the four blanks after it, which a plain literal
  // would lose; message() must stop at that NUL.
  ErrorText e(std::string_view("[X error 1] text\0    ", 21));
  EXPECT_EQ(e.message(), "[X error 1] text");
}

}  // namespace
}  // namespace vapron
