// The inner loops are written for the compiler to vectorize (this file is
// built with -O3, see CMakeLists.txt).
#include "Scaler.h"
#include "WorkPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace interface_private
{

namespace
{

// Weights are fixed point with 14 fraction bits, so kOne, 16384, stands for 1.0. It still fits an
// int16, which WeighRow and AddRow rely on.
constexpr int kWeightBits = 14;
constexpr int32 kOne = 1 << kWeightBits;

// Zero means that ScaleThreads() asks ParallelThreads(). Atomic, so it may be set while another
// thread reads it.
std::atomic<int32> gThreads{0};

// The filter taps of one axis: for each produced pixel, a run of source
// pixels starting at first[i] with count[i] weights from weights[offset[i]].
struct Taps {
    std::vector<int32> first;
    std::vector<int32> count;
    std::vector<int32> offset;
    // The runs of all produced pixels lie in this one array. The weights a run uses sum to kOne,
    // so a flat colour keeps its value.
    std::vector<int32> weights;
};

// Builds the taps of pixels [from, to) of a destination of dstLen pixels
// that shows the source span [srcStart, srcStart + srcLen) of a line of
// srcPixels pixels.
Taps MakeTaps(double srcStart, double srcLen, int32 dstLen, int32 from, int32 to, int32 srcPixels)
{
    Taps t;
    int32 n = std::max(to - from, 0);
    t.first.resize(n);
    t.count.resize(n);
    t.offset.resize(n);
    // Source pixels per destination pixel: above 1 the image shrinks and is averaged, otherwise it
    // is interpolated.
    double scale = srcLen / dstLen;
    // Sampling never reaches outside the source span's pixels.
    int32 lo = std::clamp(static_cast<int32>(std::floor(srcStart)), 0, srcPixels - 1);
    // The end is an edge, so the last pixel is one before its ceiling: a span of 2.5 .. 4.5 gives
    // lo 2 and hi 4.
    int32 hi = std::clamp(static_cast<int32>(std::ceil(srcStart + srcLen)) - 1, lo, srcPixels - 1);
    std::vector<double> w;
    for (int32 i = 0; i < n; i++) {
        // Counted from the start of the whole destination, not of the clipped part, so a pixel
        // gets the same taps however the output is clipped.
        int32 d = from + i;
        int32 first;
        w.clear();
        if (scale > 1.0) {
            // Each weight is the length of source pixel k that lies within [a, b). Shrinking 10
            // pixels to 4 has scale 2.5; pixel 1 covers 2.5 .. 5 and so takes pixels 2, 3 and 4
            // with weights 0.5, 1 and 1.
            double a = srcStart + d * scale;
            double b = a + scale;
            first = static_cast<int32>(std::floor(a));
            int32 last = static_cast<int32>(std::ceil(b)) - 1;
            for (int32 k = first; k <= last; k++)
                w.push_back(std::min(b, k + 1.0) - std::max(a, double(k)));
        } else {
            // The halves convert between edges and pixel centres. Enlarging 4 pixels to 8, pixel 3
            // lands at 3.5 * 0.5 - 0.5 = 1.25, which is 0.75 of pixel 1 and 0.25 of pixel 2. At
            // scale 1 with a whole start f is 0, which leaves a single tap.
            double c = srcStart + (d + 0.5) * scale - 0.5;
            first = static_cast<int32>(std::floor(c));
            double f = c - first;
            w.push_back(1.0 - f);
            w.push_back(f);
        }
        // Fold taps outside [lo, hi] onto the edge pixels.
        int32 last = first + static_cast<int32>(w.size()) - 1;
        int32 base = std::clamp(first, lo, hi);
        std::vector<double> folded(std::clamp(last, lo, hi) - base + 1, 0.0);
        int32 minK = hi;
        int32 maxK = lo;
        // In the same enlargement pixel 0 lands at -0.25, with weight 0.25 on pixel -1 and 0.75 on
        // pixel 0; both fold onto pixel 0, which then weighs 1.
        for (size_t j = 0; j < w.size(); j++) {
            if (w[j] <= 0)
                continue;
            int32 k = std::clamp(first + static_cast<int32>(j), lo, hi);
            folded[k - base] += w[j];
            minK = std::min(minK, k);
            maxK = std::max(maxK, k);
        }
        // minK still above maxK means that no tap had a positive weight; the base pixel then takes
        // the whole weight.
        if (minK > maxK) {
            minK = maxK = base;
            folded[0] = 1.0;
        }
        int32 lo2 = base;
        double total = 0;
        for (int32 k = minK; k <= maxK; k++)
            total += folded[k - lo2];
        t.first[i] = minK;
        t.offset[i] = static_cast<int32>(t.weights.size());
        int32 sum = 0;
        size_t biggest = t.weights.size();
        for (int32 k = minK; k <= maxK; k++) {
            int32 q = static_cast<int32>(std::lround(folded[k - lo2] / total * kOne));
            if (biggest == t.weights.size() || q > t.weights[biggest])
                biggest = t.weights.size();
            t.weights.push_back(q);
            sum += q;
        }
        // Rounding can miss kOne by a little, and the largest weight absorbs the difference.
        // Weights 0.5, 1, 1 become 3277, 6554, 6554, which sum to 16385, so the first 6554 drops
        // to 6553.
        t.weights[biggest] += kOne - sum;
        // Drop zero weights at the ends.
        int32 cnt = maxK - minK + 1;
        // offset and first move together so that each weight still faces its own pixel. The
        // dropped weights stay in the array, unused. A run cut to one tap can take the short paths
        // in ScaleRows.
        while (cnt > 1 && t.weights[t.offset[i]] == 0) {
            t.offset[i]++;
            t.first[i]++;
            cnt--;
        }
        while (cnt > 1 && t.weights[t.offset[i] + cnt - 1] == 0)
            cnt--;
        t.count[i] = cnt;
    }
    return t;
}

// The vertical pass: rows weighted into 32-bit sums, byte by byte. The
// products are of 16-bit values (weights are 14 bits), which SSE2 multiplies
// eight at a time.
void WeighRow(uint32* __restrict acc, const uint8* __restrict row, size_t n, int16 w)
{
    for (size_t b = 0; b < n; b++)
        acc[b] = static_cast<uint32>(static_cast<int16>(row[b]) * w);
}

void AddRow(uint32* __restrict acc, const uint8* __restrict row, size_t n, int16 w)
{
    for (size_t b = 0; b < n; b++)
        acc[b] += static_cast<uint32>(static_cast<int16>(row[b]) * w);
}

// Produces destination rows rowFrom up to, but not including, rowTo: source rows are first
// combined into acc as 8.8 fixed point, then acc is combined across into bytes. The sums are local
// and each call writes just its own rows, so calls for separate ranges can run side by side.
void ScaleRows(const ScaleJob& job, const Taps& xt, const Taps& yt, int32 rowFrom, int32 rowTo)
{
    int32 cols = job.outRight - job.outLeft;
    if (cols <= 0)
        return;
    // Only source columns cx0 to cx1 - 1 are weighed. Taps move right along with the output
    // pixels, so the first run starts leftmost.
    int32 cx0 = xt.first[0];
    int32 cx1 = cx0;
    for (int32 i = 0; i < cols; i++)
        cx1 = std::max(cx1, xt.first[i] + xt.count[i]);
    size_t spanBytes = static_cast<size_t>(cx1 - cx0) * 4;
    std::vector<uint32> acc(spanBytes);
#if defined(__SSE2__)
    std::vector<float> facc(spanBytes);
    std::vector<float> wxf(xt.weights.size());
    for (size_t k = 0; k < wxf.size(); k++)
        wxf[k] = static_cast<float>(xt.weights[k]) / kOne;
#endif
    // True when output pixel i is exactly source pixel cx0 + i, as for an unscaled width from a
    // whole start; the horizontal pass is then skipped.
    bool xIdentity = true;
    for (int32 i = 0; i < cols && xIdentity; i++)
        xIdentity = xt.count[i] == 1 && xt.first[i] == cx0 + i;

    for (int32 r = rowFrom; r < rowTo; r++) {
        int32 yi = r - job.outTop;
        const int32* wy = &yt.weights[yt.offset[yi]];
        int32 ny = yt.count[yi];
        uint8* out = job.out + static_cast<size_t>(r - job.outTop) * job.outBytesPerRow;
        const uint8* row0 =
            job.source.bits + static_cast<size_t>(yt.first[yi]) * job.source.bytesPerRow + cx0 * 4;
        if (ny == 1) {
            if (xIdentity) {
                memcpy(out, row0, static_cast<size_t>(cols) * 4);
                continue;
            }
            // A lone row has the full weight, so a shift gives the same 8.8 format as the weighted
            // path: 255 becomes 65280.
            for (size_t b = 0; b < spanBytes; b++)
                acc[b] = uint32(row0[b]) << 8;
        } else {
            // In strips that stay in the first-level cache.
            constexpr int shift = kWeightBits - 8;
            constexpr size_t kStrip = 4096;
            // A strip passes through all its source rows before the next one starts. Two rows of
            // 100 and 200 weighted 8192 each sum to 2457600, and the shift by 6 below leaves
            // 38400, which is 150 in 8.8.
            for (size_t s0 = 0; s0 < spanBytes; s0 += kStrip) {
                size_t n = std::min(kStrip, spanBytes - s0);
                uint32* a = acc.data() + s0;
                WeighRow(a, row0 + s0, n, static_cast<int16>(wy[0]));
                for (int32 k = 1; k < ny; k++) {
                    AddRow(a, row0 + static_cast<size_t>(k) * job.source.bytesPerRow + s0, n,
                           static_cast<int16>(wy[k]));
                }
                // Down to 8.8 fixed point so the horizontal sums stay in 32 bits.
                for (size_t b = 0; b < n; b++)
                    a[b] = (a[b] + (1u << (shift - 1))) >> shift;
            }
        }
        if (xIdentity) {
            for (size_t b = 0; b < static_cast<size_t>(cols) * 4; b++)
                out[b] = static_cast<uint8>(std::min<uint32>((acc[b] + 128) >> 8, 255));
            continue;
        }
#if defined(__SSE2__)
        // The horizontal pass on four channels at once, in floats.
        for (size_t b = 0; b < spanBytes; b += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&acc[b]));
            _mm_storeu_ps(&facc[b], _mm_cvtepi32_ps(v));
        }
        const __m128 scale = _mm_set1_ps(1.0f / 256.0f);
        for (int32 i = 0; i < cols; i++) {
            const float* p = &facc[static_cast<size_t>(xt.first[i] - cx0) * 4];
            const float* wx = &wxf[xt.offset[i]];
            __m128 sum = _mm_setzero_ps();
            for (int32 k = 0; k < xt.count[i]; k++)
                sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(p + k * 4), _mm_set1_ps(wx[k])));
            // The conversion rounds to the nearest integer and the two packs clamp to 0 .. 255,
            // leaving the four channels in the low 32 bits in source order.
            __m128i q = _mm_cvtps_epi32(_mm_mul_ps(sum, scale));
            q = _mm_packs_epi32(q, q);
            q = _mm_packus_epi16(q, q);
            int32 px = _mm_cvtsi128_si32(q);
            memcpy(out + i * 4, &px, 4);
        }
#else
        for (int32 i = 0; i < cols; i++) {
            const uint32* p = &acc[static_cast<size_t>(xt.first[i] - cx0) * 4];
            const int32* wx = &xt.weights[xt.offset[i]];
            uint32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (int32 k = 0; k < xt.count[i]; k++) {
                uint32 w = static_cast<uint32>(wx[k]);
                s0 += p[0] * w;
                s1 += p[1] * w;
                s2 += p[2] * w;
                s3 += p[3] * w;
                p += 4;
            }
            // 8 fraction bits from acc and 14 from the weight make 22 to remove. The largest
            // regular sum, 65280 * 16384 = 1069547520, fits in 32 bits with half added.
            constexpr int shift = kWeightBits + 8;
            constexpr uint32 half = 1u << (shift - 1);
            out[i * 4 + 0] = static_cast<uint8>(std::min<uint32>((s0 + half) >> shift, 255));
            out[i * 4 + 1] = static_cast<uint8>(std::min<uint32>((s1 + half) >> shift, 255));
            out[i * 4 + 2] = static_cast<uint8>(std::min<uint32>((s2 + half) >> shift, 255));
            out[i * 4 + 3] = static_cast<uint8>(std::min<uint32>((s3 + half) >> shift, 255));
        }
#endif
    }
}

} // namespace

void SetScaleThreads(int32 count)
{
    gThreads = std::max<int32>(count, 0);
}

int32 ScaleThreads()
{
    // Read once, so the value tested is the value returned even if it is changed meanwhile.
    int32 n = gThreads;
    if (n > 0)
        return n;
    return ParallelThreads();
}

void Scale(const ScaleJob& job)
{
    // Written as !(x > 0) so that a NaN size is rejected too.
    if (job.dstWidth <= 0 || job.dstHeight <= 0 || job.source.width <= 0 ||
        job.source.height <= 0 || job.outRight <= job.outLeft || job.outBottom <= job.outTop ||
        !(job.srcWidth > 0) || !(job.srcHeight > 0))
        return;
    Taps xt = MakeTaps(job.srcLeft, job.srcWidth, job.dstWidth, job.outLeft, job.outRight,
                       job.source.width);
    Taps yt = MakeTaps(job.srcTop, job.srcHeight, job.dstHeight, job.outTop, job.outBottom,
                       job.source.height);
    int32 rows = job.outBottom - job.outTop;
    // Work is about the source pixels read; split only when it is large.
    double work = double(job.outRight - job.outLeft) * rows *
                  std::max(1.0, job.srcWidth / job.dstWidth) *
                  std::max(1.0, job.srcHeight / job.dstHeight);
    // About 16 rows or more per thread: 750 rows allow at most 46.
    int32 threads = std::min(ScaleThreads(), std::max<int32>(rows / 16, 1));
    if (work < 1 << 20)
        threads = 1;
    // The ranges count from 0, so outTop is added back. The taps are built once and only read
    // here; being captured by reference, they must outlive the work on each range.
    ParallelFor(rows, threads, [&](int32 from, int32 to) {
        ScaleRows(job, xt, yt, job.outTop + from, job.outTop + to);
    });
}

} // namespace interface_private
