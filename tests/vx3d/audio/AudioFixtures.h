#pragma once

// Sound files made for the audio tests at run time: clean WAVs by sox, MP3s by lame, and
// reference decodes by the mpg123 command-line tool. The tools run with argument
// vectors, never through a shell.

#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"

namespace audiotest {

// Runs the program with its arguments, standard output going to stdoutFile when one is
// named; true when it exited with status 0.
bool runTool(const std::vector<std::string>& argv, const std::string& stdoutFile = "");

// A test sound by sox, undithered: a sine per channel (so channels differ), at the given rate,
// channel count and bits per sample.
void makeWav(const std::string& path, int rate, int channels, int bits, double seconds);

// The sample bytes of a WAV file as sox converts them to raw little-endian PCM.
std::string soxRawSamples(const std::string& wavPath);

// lame encodes wavPath into mp3Path with the extra options (bit rate, VBR, tags).
void makeMp3(const std::string& wavPath, const std::string& mp3Path,
             const std::vector<std::string>& lameOptions);

// What `mpg123 -s` decodes from the file.
std::string mpg123Samples(const std::string& mp3Path);

// Every byte the clip delivers at the cursor, read in steps of the given size.
std::string readAll(audio::AudioClip& clip, audio::AudioClipCursor& cursor, int step);

}  // namespace audiotest
