// The start-up's early decoding: a file decoded ahead gives what reading it then would have
// given (a picture, a wave, or the same error), once for a picture and at the asked rate
// only for a wave, and nothing is served for a file that was not asked for.
#include "platform/early_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kCg = std::string(V6_BUILD_DIR) + "/cg/";
const std::string kDat = std::string(V6_BUILD_DIR) + "/dat/";

class EarlyFiles : public ::testing::Test {
 protected:
  void TearDown() override { v6::ForgetEarlyFiles(); }
};

TEST_F(EarlyFiles, APictureDecodedAheadIsTheFileOnceThenReadAgain) {
  const std::vector<std::string> paths = {kCg + "r1.jpg", kCg + "e0.bmp", kCg + "missing.jpg"};
  v6::DecodeEarly(paths, {}, 44100);
  v6::FinishEarlyFiles();
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const v6::ImageResult read = v6::LoadImageFile(path);
    const std::optional<v6::ImageResult> early = v6::TakeEarlyPicture(path);
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->ok, read.ok);
    EXPECT_EQ(early->error, read.error);
    EXPECT_EQ(early->bitmap.Width(), read.bitmap.Width());
    EXPECT_EQ(early->bitmap.Height(), read.bitmap.Height());
    EXPECT_TRUE(early->bitmap.Pixels() == read.bitmap.Pixels());
    EXPECT_FALSE(v6::TakeEarlyPicture(path).has_value()) << "a second load reads the file";
  }
  EXPECT_FALSE(v6::TakeEarlyPicture(kCg + "r2.jpg").has_value()) << "never asked for";
}

TEST_F(EarlyFiles, AWaveDecodedAheadIsServedAtItsRateEachTimeUntilForgotten) {
  const std::string wave = kDat + "1.wav", missing = kDat + "missing.wav";
  v6::DecodeEarly({}, {wave, missing}, 44100);
  v6::FinishEarlyFiles();
  v6::PcmWave read;
  ASSERT_TRUE(v6::LoadWaveFile(wave, 44100, &read, nullptr));
  for (int time = 0; time < 2; ++time) {
    v6::PcmWave early;
    const std::optional<bool> ok = v6::EarlyWave(wave, 44100, &early, nullptr);
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);
    EXPECT_EQ(early.samples, read.samples);
  }
  std::string error, read_error;
  v6::PcmWave none;
  EXPECT_EQ(v6::EarlyWave(missing, 44100, &none, &error), std::optional<bool>(false));
  EXPECT_FALSE(v6::LoadWaveFile(missing, 44100, &none, &read_error));
  EXPECT_EQ(error, read_error);
  EXPECT_FALSE(v6::EarlyWave(wave, 22050, &none, nullptr).has_value()) << "another rate";
  v6::ForgetEarlyFiles();
  EXPECT_FALSE(v6::EarlyWave(wave, 44100, &none, nullptr).has_value()) << "forgotten";
}

}  // namespace
