// The pictures and waves the window's start-up reads before its first frame, decoded on a
// second thread while SDL's video starts: the first loads of those files then take the
// results instead of decoding them again. A file the start-up never asks for is dropped with
// the rest when the start-up is over.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/image_io.h"
#include "platform/wave_file.h"

namespace v6 {

// Starts decoding the pictures and the waves (converted to `wave_rate`) named by path, in
// that order, on a thread of its own. Replaces what an earlier call left.
void DecodeEarly(std::vector<std::string> pictures, std::vector<std::string> waves, int wave_rate);
// The picture's result when DecodeEarly was asked for `path` and it has not been taken yet
// (waiting for it while it is being decoded); nothing otherwise, and nothing when the thread
// has not begun it yet: the file is then left to the caller to read.
std::optional<ImageResult> TakeEarlyPicture(const std::string& path);
// The wave's result (a copy: start-up opens the same wave several times) when DecodeEarly
// was asked for `path` at `rate`; nothing otherwise, and as for a picture.
std::optional<bool> EarlyWave(const std::string& path, int rate, PcmWave* out, std::string* error);
// Waits until the thread has been through every file; the results stay.
void FinishEarlyFiles();
// Waits for the thread and lets every result go.
void ForgetEarlyFiles();

}  // namespace v6
