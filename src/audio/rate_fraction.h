// Turns a ratio of two sample rates back into a fraction, so that the resampler can step without drifting.
#pragma once

#include <cstdint>

// The closest fraction whose larger term is at most `maxTerm`, and `error` = ratio - num / den. With `useTable` a ratio
// of two standard rates gives those rates, whatever their size. False when no fraction comes near.
bool FindRateFraction(double ratio, int32_t maxTerm, bool useTable, int32_t& num, int32_t& den, double& error);

// The lowest pair of standard rates that has exactly this ratio, not reduced.
bool FindStandardRatio(double ratio, int32_t& num, int32_t& den);
