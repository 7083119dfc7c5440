// The hosts' private values of WAVEFORMATEX::wFormatTag, for layouts that Windows has no tag for.
#pragma once

#include <windows.h>

// 24-bit samples, sign-extended to 32-bit words.
inline constexpr WORD WAVE_FORMAT_PCM_UNPACKED = 0xFE00;
// As WAVE_FORMAT_PCM, but 8-bit samples are signed too.
inline constexpr WORD WAVE_FORMAT_PCM_SIGNED = 0xFE01;
inline constexpr WORD WAVE_FORMAT_PCM_BIG_ENDIAN = 0xFE02;
inline constexpr WORD WAVE_FORMAT_PCM_UNKNOWN = 0xFE03;
