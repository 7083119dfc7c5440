// What tests of reading share: MP3 files that ffmpeg and lame make, and what mpg123 hears in them.
#pragma once

#include "host/opened_file.h"
#include "tests/support/listening.h"
#include "tests/support/mp3_frames.h"
#include "tests/support/tools.h"

namespace test {

struct Mp3Recipe {
    int sampleRate = 44100;
    int channels = 2;
    int kilobits = 128;  // 0: a variable bit rate.
    double seconds = 2;
    bool xing = false;  // At a constant bit rate ffmpeg names that frame "Info".
    bool reservoir = true;
    int cutoff = 0;  // In Hz; 0 leaves it to the encoder.
};

// Sweeps over noise, so that no two stretches are alike. No tags.
Bytes MakeMp3(const Mp3Recipe& recipe);
// The same sound, encoded by lame with its own defaults and these options, after `quietSeconds` of
// silence. No tags.
Bytes MakeLameMp3(std::vector<Word> options, int sampleRate = 44100, int channels = 2, double seconds = 10,
                  double quietSeconds = 0);

// The same sound, encoded by GStreamer's LAME element and headed by its Xing muxer, where GStreamer is
// installed.
bool HasXingMuxer();
Bytes MakeXingMuxedMp3(int sampleRate = 44100, int channels = 2, double seconds = 10);
// Frames that GStreamer parses and heads anew with its Xing muxer, as it does with joined files.
Bytes HeadedByXingMuxer(const Bytes& file);

// A file as the repair tools that users run over their collections leave it.
Bytes RebuiltByVbrfix(const Bytes& file);
Bytes RebuiltByMp3val(const Bytes& file);
// Files joined by ffmpeg's concat demuxer without decoding, which heads them with one Xing frame unless
// told not to.
Bytes JoinedByFfmpeg(const std::vector<Bytes>& pieces, bool xing = true);
// A file copied frame by frame by ffmpeg, which heads it with a Xing frame of its own.
Bytes RemuxedByFfmpeg(const Bytes& file);

// Every sample of every audio frame, interleaved: mpg123 without gapless trimming. Other encoders' files
// are judged by it.
Pcm DecodeWithMpg123(const Path& path);

// Small reads all over a file, the end and the start included, give what one large read gave.
void ExpectRandomReadsMatch(const host::OpenedFile& file, const Pcm& straight);
// The length that a host is told, the samples that it gets and those that mpg123 plays of `judged` are
// the same, at any position, also for a host that opens the file and reads just before its end at once.
// `judged` is the file itself, or where the file changes its rate or channels, the part before that: the
// length ends there, and mpg123 plays on.
void ExpectToPlayAsMpg123Does(const host::PluginLibrary& library, const Path& path, const Path& judged,
                              const std::string& what);

}  // namespace test
