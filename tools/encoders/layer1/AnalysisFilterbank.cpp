#include "AnalysisFilterbank.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace layer1 {

namespace {

constexpr int kSums = 64;

// The matrixing multiplies sum i by cos((2k+1)(i-16)pi/64). With n = i-16 in
// -16..47, cos is even in n and cos((2k+1)(64-n)pi/64) = -cos((2k+1)n pi/64),
// so each sum lands on one of the angles n = 0..32 with a sign; n = 32 gives
// cos((2k+1)pi/2) = 0 and drops out.
struct Fold {
    int angle;
    float sign;
};

Fold FoldOf(int i)
{
    int n = i - 16;
    if (n < 0)
        n = -n;
    if (n > 32)
        return {64 - n, -1.0f};
    return {n, 1.0f};
}

} // namespace

AnalysisFilterbank::AnalysisFilterbank()
{
    for (int k = 0; k < kSubbands; ++k)
        for (int n = 0; n < kSubbands; ++n)
            matrix_[k][n] = float(std::cos((2 * k + 1) * n * std::numbers::pi / 64.0));
}

void AnalysisFilterbank::analyse(const float *input, float *subbands)
{
    std::memmove(history_.data() + kSubbands, history_.data(), (kWindowLength - kSubbands) * sizeof(float));
    for (int n = 0; n < kSubbands; ++n)
        history_[kSubbands - 1 - n] = input[n];

    const std::array<float, kWindowLength> &window = AnalysisWindow();
    float sums[kSums];
    for (int i = 0; i < kSums; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < kWindowLength / kSums; ++j)
            sum += window[size_t(i + kSums * j)] * history_[i + kSums * j];
        sums[i] = sum;
    }
    float folded[kSubbands + 1] = {};
    for (int i = 0; i < kSums; ++i) {
        const Fold fold = FoldOf(i);
        folded[fold.angle] += fold.sign * sums[i];
    }
    for (int k = 0; k < kSubbands; ++k) {
        float sample = 0.0f;
        for (int n = 0; n < kSubbands; ++n)
            sample += matrix_[k][n] * folded[n];
        subbands[k] = sample;
    }
}

} // namespace layer1
