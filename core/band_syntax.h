#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/band_table.h"

// The written form of one band, WIDTH:COLOUR: WIDTH 2 to 50 pixels in
// decimal (leading zeros allowed, as the dialog shows "05 px"), COLOUR six
// hex digits red first, or three standing for six as in CSS (C85 is
// CC8855), with or without '#', in either case. Blanks (ASCII white space
// and the no-break space) around the band and around its ':' are ignored, as
// text pasted from a document carries them.
// Every place that reads or writes bands as text goes through here, so that
// the command line and the page's links can never disagree.

constexpr int kMinBandWidth = 2;
constexpr int kMaxBandWidth = 50;
constexpr int kMinBands = 2;
constexpr int kMaxBands = kBandSlots;

enum class BandTextError {
  kNotABand,      // no ':' after the width
  kBadWidth,      // not a whole number from 2 to 50
  kBadColour,     // not six or three hex digits after an optional '#'
  kJoinedBands,   // a good band runs into another one with no comma or blank between
};

// One band; a comma after it is allowed, as a list split by a shell leaves
// one ("10:C82850," "12:2060A0"). A second band in the text is kJoinedBands.
std::variant<Band, BandTextError> ReadBandText(std::string_view text);

// COLOUR alone, as a band's colour is written, blanks around it ignored;
// nothing when the text is not one.
std::optional<COLORREF> ReadBandColour(std::string_view text);

// "10:C82850": the width without leading zeros, the colour as six capitals
// without '#', which ReadBandText reads back as the same band.
std::string BandText(const Band& band);

// Where a list of bands went wrong: a band that cannot be read (numbered
// from 1) with the reason, or a number of bands outside 2 to 7 (band 0).
struct BandListError {
  int band;
  BandTextError error;  // meaningless when band is 0
};

// 2 to 7 bands from the top, as a link carries them: separated by commas,
// blanks or both (the command's form, "10:C82850 12:2060A0", pasted into a
// link). One comma or '/' at the end, and a tail from the first '&' or '?'
// on (what mail and chat programs append), are ignored.
std::variant<std::vector<Band>, BandListError> ReadBandList(std::string_view text);
