// The texts that describe a template's audio to the user.
#pragma once

// Such as "128 Kbps, 44,100 Hz, 16 Bit, Stereo."
void FormatTemplateAudioText(int bitrate, wchar_t* buffer, int capacity, int channels, int sampleRate, int bits);
