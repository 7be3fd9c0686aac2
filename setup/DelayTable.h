// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 35 delays a call can take to come in: the label the picker shows and its value in seconds.
// The labels are exact texts: rows 10 to 27 and 29 to 32 have two spaces before the unit word.
#include <array>
#include <string_view>

struct Delay {
  std::string_view label;
  std::string_view value;
};

inline constexpr std::array<Delay, 35> kDelayTable{{
    {"5 sec", "5"},          {"10 sec", "10"},        {"15 sec", "15"},        {"20 sec", "20"},
    {"25 sec", "25"},        {"30 sec", "30"},        {"35 sec", "35"},        {"40 sec", "40"},
    {"45 sec", "45"},        {"50 sec", "50"},        {"1:00  min", "60"},     {"1:30  min", "90"},
    {"2:00  mins", "120"},   {"2:30  mins", "150"},   {"3:00  mins", "180"},   {"3:30  mins", "210"},
    {"4:00  mins", "240"},   {"4:30  mins", "270"},   {"5:00  mins", "300"},   {"5:30  mins", "330"},
    {"6:00  mins", "360"},   {"6:30  mins", "390"},   {"7:00  mins", "420"},   {"7:30  mins", "450"},
    {"8:00  mins", "480"},   {"8:30  mins", "510"},   {"9:00  mins", "540"},   {"9:30  mins", "570"},
    {"10:00 mins", "600"},   {"20:00  mins", "1200"}, {"30:00  mins", "1800"}, {"40:00  mins", "2400"},
    {"50:00  mins", "3000"}, {"60:00 mins", "3600"},  {"2:00 Hours", "7200"},
}};
