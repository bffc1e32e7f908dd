// The packed form of a block: one byte saying how its two channels are made from left and
// right and each one's predictor, then, channel after channel, its samples in partitions of
// kPartition: each partition a 5-bit Rice parameter k and then each sample's residual (what
// the predictor missed), zigzagged to u, written as u >> k in unary (that many 0 bits and a
// 1) followed by the low k bits of u. A residual whose unary part would reach kEscape is
// written as kEscape 0 bits, a 1 and u in kEscapeBits bits. Bits go most significant first.
#include "platform/packed_pcm.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace v6 {

namespace {

constexpr int kPartition = 256;
constexpr int kEscape = 32;
// A residual's zigzag of a predictor of order 3 over the difference channel (17 bits) stays
// below 2^20.
constexpr int kEscapeBits = 20;
constexpr int kMaxRice = 23;
constexpr int kOrders = 4;

// The channels a block may be made of: left, right, their mean (rounded down) and their
// difference (left minus right). The block's pair is one of these.
enum Channel { kLeft, kRight, kMean, kDifference };
constexpr std::array<std::array<Channel, 2>, 4> kPairs = {{
    {kLeft, kRight},
    {kLeft, kDifference},
    {kRight, kDifference},
    {kMean, kDifference},
}};

// Predicts x[i] from the samples before it (those before the block taken as 0).
inline int32_t Predict(int order, const int32_t* x, int i) {
  const int32_t a = i >= 1 ? x[i - 1] : 0;
  const int32_t b = i >= 2 ? x[i - 2] : 0;
  const int32_t c = i >= 3 ? x[i - 3] : 0;
  switch (order) {
    case 0:
      return 0;
    case 1:
      return a;
    case 2:
      return 2 * a - b;
    default:
      return 3 * a - 3 * b + c;
  }
}

inline uint32_t Zigzag(int32_t r) { return (uint32_t(r) << 1) ^ uint32_t(r >> 31); }
inline int32_t Unzigzag(uint32_t u) { return int32_t(u >> 1) ^ -int32_t(u & 1); }

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  // n <= 32
  void Put(uint32_t value, int n) {
    if (n == 0) return;
    acc_ = (acc_ << n) | (value & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1));
    bits_ += n;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_->push_back(uint8_t(acc_ >> bits_));
    }
  }
  void Flush() {
    if (bits_ > 0) out_->push_back(uint8_t(acc_ << (8 - bits_)));
    bits_ = 0;
  }

 private:
  std::vector<uint8_t>* out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

// The bits it has not yet given, left-aligned in `buf_`: the first `count_` of them (at least
// 56 after a refill, unless the data ends first) are the data's; past them lie either the
// data's next bits or, at its end, zeros.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  void Refill() {
    if (count_ >= 56) return;
    if (size_ - pos_ >= 8) {
      uint64_t next = 0;
      std::memcpy(&next, data_ + pos_, 8);
      if constexpr (std::endian::native == std::endian::little) next = __builtin_bswap64(next);
      buf_ |= next >> count_;
      const int bytes = (63 - count_) >> 3;
      pos_ += size_t(bytes);
      count_ += 8 * bytes;
      return;
    }
    while (count_ <= 56 && pos_ < size_) {
      buf_ |= uint64_t(data_[pos_++]) << (56 - count_);
      count_ += 8;
    }
  }
  // One residual with Rice parameter k (at most kMaxRice); false when the data ends first or
  // is no residual. (Its longest code, 56 bits, fits in what a refill leaves.)
  bool Residual(int k, uint32_t* u) {
    Refill();
    const int zeros = buf_ == 0 ? 64 : __builtin_clzll(buf_);
    if (zeros > kEscape) return false;
    const int value_bits = zeros == kEscape ? kEscapeBits : k;
    const int need = zeros + 1 + value_bits;
    if (need > count_) return false;
    const uint64_t rest = buf_ << (zeros + 1);
    const uint32_t low = value_bits == 0 ? 0 : uint32_t(rest >> (64 - value_bits));
    *u = zeros == kEscape ? low : (uint32_t(zeros) << k) | low;
    buf_ = need == 64 ? 0 : buf_ << need;
    count_ -= need;
    return true;
  }
  bool Bits(int n, uint32_t* v) {
    Refill();
    if (n > count_) return false;
    *v = uint32_t(buf_ >> (64 - n));
    buf_ <<= n;
    count_ -= n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint64_t buf_ = 0;
  int count_ = 0;
};

// Unpacks n samples of a channel into s[0..n), s[-3..-1] holding the three before them; false
// at a residual that does not read or a sample outside -limit..limit.
template <int kOrder>
bool UnpackRun(BitReader& bits, int k, int32_t limit, int32_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t u = 0;
    if (!bits.Residual(k, &u)) return false;
    int32_t v = Unzigzag(u);
    if constexpr (kOrder == 1) v += s[i - 1];
    if constexpr (kOrder == 2) v += 2 * s[i - 1] - s[i - 2];
    if constexpr (kOrder == 3) v += 3 * (s[i - 1] - s[i - 2]) + s[i - 3];
    if (uint32_t(v + limit) > uint32_t(2 * limit)) return false;
    s[i] = v;
  }
  return true;
}

// The bits partition u[0..n) takes with Rice parameter k.
int64_t RiceCost(const uint32_t* u, int n, int k) {
  int64_t bits = 5;
  for (int i = 0; i < n; ++i) {
    const uint32_t q = u[i] >> k;
    bits += q < kEscape ? int64_t(q) + 1 + k : kEscape + 1 + kEscapeBits;
  }
  return bits;
}

int BestRice(const uint32_t* u, int n) {
  uint64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += u[i];
  const uint64_t mean = sum / uint64_t(n);
  int guess = 0;
  while (guess < kMaxRice && (uint64_t(1) << (guess + 1)) <= mean) ++guess;
  int best = guess;
  int64_t best_bits = RiceCost(u, n, guess);
  for (int k : {guess - 1, guess + 1}) {
    if (k < 0 || k > kMaxRice) continue;
    const int64_t bits = RiceCost(u, n, k);
    if (bits < best_bits) best_bits = bits, best = k;
  }
  return best;
}

}  // namespace

void PackBlock(const int16_t* in, int frames, std::vector<uint8_t>* out) {
  out->clear();
  frames = std::clamp(frames, 0, kPackedBlockFrames);
  if (frames == 0) return;
  std::array<std::array<int32_t, kPackedBlockFrames>, 4> x;  // on the stack: 64 KB
  for (int i = 0; i < frames; ++i) {
    const int32_t l = in[2 * i], r = in[2 * i + 1];
    x[kLeft][i] = l;
    x[kRight][i] = r;
    x[kMean][i] = (l + r) >> 1;
    x[kDifference][i] = l - r;
  }
  // Each channel's best predictor, by the sum of what it misses.
  std::array<int, 4> order{};
  std::array<int64_t, 4> cost{};
  for (int ch = 0; ch < 4; ++ch) {
    cost[ch] = INT64_MAX;
    for (int p = 0; p < kOrders; ++p) {
      int64_t sum = 0;
      for (int i = 0; i < frames; ++i) sum += std::abs(x[ch][i] - Predict(p, x[ch].data(), i));
      if (sum < cost[ch]) cost[ch] = sum, order[ch] = p;
    }
  }
  int pair = 0;
  for (int p = 1; p < int(kPairs.size()); ++p) {
    if (cost[kPairs[p][0]] + cost[kPairs[p][1]] < cost[kPairs[pair][0]] + cost[kPairs[pair][1]]) {
      pair = p;
    }
  }
  BitWriter bits(out);
  bits.Put(uint32_t(pair | order[kPairs[pair][0]] << 2 | order[kPairs[pair][1]] << 4), 8);
  std::array<uint32_t, kPackedBlockFrames> u;
  for (Channel ch : kPairs[pair]) {
    const int32_t* s = x[ch].data();
    for (int i = 0; i < frames; ++i) u[i] = Zigzag(s[i] - Predict(order[ch], s, i));
    for (int at = 0; at < frames; at += kPartition) {
      const int n = std::min(kPartition, frames - at);
      const int k = BestRice(u.data() + at, n);
      bits.Put(uint32_t(k), 5);
      for (int i = at; i < at + n; ++i) {
        const uint32_t q = u[i] >> k;
        if (q < kEscape) {
          bits.Put(1, int(q) + 1);
          bits.Put(u[i], k);
        } else {
          bits.Put(0, kEscape);
          bits.Put(1, 1);
          bits.Put(u[i], kEscapeBits);
        }
      }
    }
  }
  bits.Flush();
}

bool UnpackBlock(const uint8_t* data, size_t size, int frames, int16_t* out) {
  if (frames <= 0 || frames > kPackedBlockFrames) return false;
  BitReader bits(data, size);
  uint32_t head = 0;
  if (!bits.Bits(8, &head) || head >> 6 != 0) return false;
  const std::array<Channel, 2> chans = kPairs[head & 3];
  const int orders[2] = {int(head >> 2 & 3), int(head >> 4 & 3)};
  // Each channel after three zeros, the samples before the block its predictor sees.
  int32_t x[2][kPackedBlockFrames + 3];
  for (int c = 0; c < 2; ++c) {
    // What each channel can hold; a sample outside it is damage.
    const int32_t limit = chans[c] == kDifference ? 65535 : 32768;
    x[c][0] = x[c][1] = x[c][2] = 0;
    int32_t* s = x[c] + 3;
    const int order = orders[c];
    for (int at = 0; at < frames; at += kPartition) {
      const int n = std::min(kPartition, frames - at);
      uint32_t k = 0;
      if (!bits.Bits(5, &k) || k > kMaxRice) return false;
      bool whole = false;
      switch (order) {
        case 0:
          whole = UnpackRun<0>(bits, int(k), limit, s + at, n);
          break;
        case 1:
          whole = UnpackRun<1>(bits, int(k), limit, s + at, n);
          break;
        case 2:
          whole = UnpackRun<2>(bits, int(k), limit, s + at, n);
          break;
        default:
          whole = UnpackRun<3>(bits, int(k), limit, s + at, n);
          break;
      }
      if (!whole) return false;
    }
  }
  for (int i = 0; i < frames; ++i) {
    int32_t l = 0, r = 0;
    const int32_t a = x[0][i + 3], b = x[1][i + 3];
    switch (head & 3) {
      case 0:
        l = a, r = b;
        break;
      case 1:
        l = a, r = a - b;
        break;
      case 2:
        r = a, l = a + b;
        break;
      default:
        l = (2 * a + (b & 1) + b) >> 1, r = l - b;
        break;
    }
    if (l < -32768 || l > 32767 || r < -32768 || r > 32767) return false;
    out[2 * i] = int16_t(l);
    out[2 * i + 1] = int16_t(r);
  }
  return true;
}

}  // namespace v6
