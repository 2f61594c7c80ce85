#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/band_table.h"

// The written form of one band, WIDTH:COLOUR: WIDTH 2 to 50 pixels in
// decimal (leading zeros allowed, as the dialog shows "05 px"), COLOUR six
// hex digits red first, with or without '#', in either case. Every place
// that reads or writes bands as text goes through here, so that the command
// line and the page's links can never disagree.

constexpr int kMinBandWidth = 2;
constexpr int kMaxBandWidth = 50;
constexpr int kMinBands = 2;
constexpr int kMaxBands = kBandSlots;

enum class BandTextError {
  kNotABand,   // no ':'
  kBadWidth,   // not a whole number from 2 to 50
  kBadColour,  // not six hex digits after an optional '#'
};

std::variant<Band, BandTextError> ReadBandText(std::string_view text);

// COLOUR alone, as a band's colour is written (six hex digits red first, '#'
// optional, either case); nothing when the text is not one.
std::optional<COLORREF> ReadBandColour(std::string_view text);

// "10:C82850": the width without leading zeros, the colour in capitals
// without '#', which ReadBandText reads back as the same band.
std::string BandText(const Band& band);

// Where a list of bands went wrong: a band that cannot be read (numbered
// from 1) with the reason, or a number of bands outside 2 to 7 (band 0).
struct BandListError {
  int band;
  BandTextError error;  // meaningless when band is 0
};

// 2 to 7 bands separated by `separator`, from the top.
std::variant<std::vector<Band>, BandListError> ReadBandList(std::string_view text, char separator);
