/*
 * Tests the band table, whose state persists across calls. It holds a count and seven slots that
 * GetBand addresses from 1, each with a colour and a width. Each test first calls ResetBandTable,
 * which gives count 2 and every slot 0x808080 with width 5. The second test checks that each
 * setter changes only what it names.
 */
#include "core/band_table.h"

#include <gtest/gtest.h>

namespace {

// The state ResetBandTable must give, checked across all seven slots.
void ExpectDefaults() {
  EXPECT_EQ(GetBandCount(), 2);
  for (int slot = 1; slot <= 7; ++slot) {
    EXPECT_EQ(GetBand(slot).color, 0x808080u) << "slot " << slot;
    EXPECT_EQ(GetBand(slot).width, 5) << "slot " << slot;
  }
}

TEST(BandTable, ResetGivesDefaultsWhateverWasStored) {
  ResetBandTable();
  ExpectDefaults();
  for (int slot = 1; slot <= 7; ++slot) {
    SetBandWidth(slot, static_cast<std::int16_t>(slot * 7));
    // Each slot gets a distinct value, such as 0x00030609 for slot 3, so a reset that missed any
    // slot would show.
    SetBandColor(slot, 0x00010203u * slot);
  }
  SetBandCount(6);
  ResetBandTable();
  ExpectDefaults();
}

TEST(BandTable, StoresWhatItIsGivenAndTouchesNothingElse) {
  ResetBandTable();
  SetBandCount(7);
  SetBandWidth(6, 40);
  SetBandCount(3);
  SetBandCount(7);
  EXPECT_EQ(GetBand(6).width, 40) << "lowering the count clears nothing";

  SetBandColor(2, 0x0000FF);
  EXPECT_EQ(GetBand(2).width, 5) << "a colour leaves the width";
  SetBandWidth(2, 0);
  EXPECT_EQ(GetBand(2).color, 0x0000FFu) << "a width leaves the colour";
  EXPECT_EQ(GetBand(2).width, 0) << "0 is stored, not refused";
  SetBandCount(0);
  EXPECT_EQ(GetBandCount(), 0);
  for (int slot : {1, 3, 4, 5, 7}) EXPECT_EQ(GetBand(slot).color, 0x808080u) << "slot " << slot;
  // slot[] counts from 0 while GetBand counts from 1, so band 6 is slot[5].
  EXPECT_EQ(GetBandTable().slot[5].width, 40) << "the table view shows band 6 in its slot";

  const Band pattern[] = {{0x0000FF, 10}, {0xFF0000, 2}, {0x00FF00, 50}};
  // Writes bands 1 to 3 and sets the count to 3.
  SetBandPattern(pattern, 3);
  EXPECT_EQ(GetBandCount(), 3);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(GetBand(slot).color, pattern[slot - 1].color) << "slot " << slot;
    EXPECT_EQ(GetBand(slot).width, pattern[slot - 1].width) << "slot " << slot;
  }
  EXPECT_EQ(GetBand(6).width, 40) << "a pattern leaves the slots after it";
}

}  // namespace
