#include "StockhamTransform.h"
#include "RealFFTTables.h"

// Each pass is one loop over contiguous floats (or pairs of them), every array it touches
// a __restrict parameter of its own: what the vectoriser needs to make SSE2 code of it
// without checking for overlaps at run time. The passes stay out of line: inlined into
// forward(), which picks them, some lost that and were left scalar. Vectorising changes how many points one instruction works
// on, never which operations a point goes through nor their order (no reassociation
// without -ffast-math, no fused multiply-add under -ffp-contract=off): every build of
// this file, vectorised or not, rounds alike.
#if defined(__GNUC__)
 #define FFTCONVOLVER_PASS __attribute__ ((noinline))
#else
 #define FFTCONVOLVER_PASS
#endif

namespace fftconvolver
{

namespace
{
    struct Point
    {
        float re, im;
    };

    /** The four outputs of a four-point DFT before their twiddles. */
    struct Butterfly
    {
        Point y0, y1, y2, y3;
    };

    inline Butterfly butterfly (Point a, Point b, Point c, Point d)
    {
        const float sumAcR = a.re + c.re, sumAcI = a.im + c.im;
        const float difAcR = a.re - c.re, difAcI = a.im - c.im;
        const float sumBdR = b.re + d.re, sumBdI = b.im + d.im;
        const float difBdR = b.re - d.re, difBdI = b.im - d.im;

        return { { sumAcR + sumBdR, sumAcI + sumBdI },
                 { difAcR + difBdI, difAcI - difBdR },
                 { sumAcR - sumBdR, sumAcI - sumBdI },
                 { difAcR - difBdI, difAcI + difBdR } };
    }

    inline Point times (Point p, float wr, float wi)
    {
        return { p.re * wr - p.im * wi, p.re * wi + p.im * wr };
    }

    template <bool fromPairs>
    inline Point load (const float* re, const float* im, std::size_t i)
    {
        if constexpr (fromPairs)
            return { re[2 * i], re[2 * i + 1] };
        else
            return { re[i], im[i] };
    }

    template <bool toPairs>
    inline void store (float* re, float* im, std::size_t i, Point p)
    {
        if constexpr (toPairs)
        {
            re[2 * i] = p.im;
            re[2 * i + 1] = p.re;
        }
        else
        {
            re[i] = p.re;
            im[i] = p.im;
        }
    }

    /** The first pass of a transform of 4 * quarter points (stride 1): butterfly p takes
        points p + j * quarter and writes 4 p + j, twiddled by W^(j p). Vectorised over p,
        the four outputs interleaved on the way out. */
    template <bool fromPairs>
    FFTCONVOLVER_PASS void firstPass (const float* __restrict inRe, const float* __restrict inIm,
                                      float* __restrict outRe, float* __restrict outIm,
                                      const float* __restrict w1r, const float* __restrict w1i,
                                      const float* __restrict w2r, const float* __restrict w2i,
                                      const float* __restrict w3r, const float* __restrict w3i,
                                      std::size_t quarter)
    {
        for (std::size_t p = 0; p < quarter; ++p)
        {
            const auto b = butterfly (load<fromPairs> (inRe, inIm, p),
                                      load<fromPairs> (inRe, inIm, p + quarter),
                                      load<fromPairs> (inRe, inIm, p + 2 * quarter),
                                      load<fromPairs> (inRe, inIm, p + 3 * quarter));

            store<false> (outRe, outIm, 4 * p, b.y0);
            store<false> (outRe, outIm, 4 * p + 1, times (b.y1, w1r[p], w1i[p]));
            store<false> (outRe, outIm, 4 * p + 2, times (b.y2, w2r[p], w2i[p]));
            store<false> (outRe, outIm, 4 * p + 3, times (b.y3, w3r[p], w3i[p]));
        }
    }

    /** One group of a pass between the first and the last: four runs of `run` points, a
        quarter of the buffer apart, go to four consecutive runs, twiddled by the same
        three factors. Vectorised along the runs. */
    inline void twiddledGroup (const float* __restrict x0r, const float* __restrict x0i,
                               const float* __restrict x1r, const float* __restrict x1i,
                               const float* __restrict x2r, const float* __restrict x2i,
                               const float* __restrict x3r, const float* __restrict x3i,
                               float* __restrict y0r, float* __restrict y0i,
                               float* __restrict y1r, float* __restrict y1i,
                               float* __restrict y2r, float* __restrict y2i,
                               float* __restrict y3r, float* __restrict y3i,
                               const float* w, std::size_t run)
    {
        const float w1r = w[0], w1i = w[1], w2r = w[2], w2i = w[3], w3r = w[4], w3i = w[5];

        for (std::size_t q = 0; q < run; ++q)
        {
            const auto b = butterfly ({ x0r[q], x0i[q] }, { x1r[q], x1i[q] }, { x2r[q], x2i[q] }, { x3r[q], x3i[q] });
            const auto y1 = times (b.y1, w1r, w1i);
            const auto y2 = times (b.y2, w2r, w2i);
            const auto y3 = times (b.y3, w3r, w3i);

            y0r[q] = b.y0.re;
            y0i[q] = b.y0.im;
            y1r[q] = y1.re;
            y1i[q] = y1.im;
            y2r[q] = y2.re;
            y2i[q] = y2.im;
            y3r[q] = y3.re;
            y3i[q] = y3.im;
        }
    }

    /** A pass of stride s over a transform of 4 * quarter * s points. */
    FFTCONVOLVER_PASS void middlePass (SplitBuffer in, SplitBuffer out, const float* twiddles, std::size_t quarter, std::size_t s)
    {
        const auto span = quarter * s;

        for (std::size_t p = 0; p < quarter; ++p)
        {
            const auto i = p * s, o = 4 * p * s;
            twiddledGroup (in.re + i, in.im + i, in.re + i + span, in.im + i + span,
                           in.re + i + 2 * span, in.im + i + 2 * span, in.re + i + 3 * span, in.im + i + 3 * span,
                           out.re + o, out.im + o, out.re + o + s, out.im + o + s,
                           out.re + o + 2 * s, out.im + o + 2 * s, out.re + o + 3 * s, out.im + o + 3 * s,
                           twiddles + 6 * p, s);
        }
    }

    /** The last pass: s four-point DFTs side by side, no twiddles. Each of the four runs
        in and out has pointers of its own, or the vectoriser would have to check at run
        time that runs s apart do not overlap. */
    template <bool fromPairs, bool toPairs>
    FFTCONVOLVER_PASS void lastRadix4Runs (const float* __restrict x0r, const float* __restrict x0i,
                                           const float* __restrict x1r, const float* __restrict x1i,
                                           const float* __restrict x2r, const float* __restrict x2i,
                                           const float* __restrict x3r, const float* __restrict x3i,
                                           float* __restrict y0r, float* __restrict y0i,
                                           float* __restrict y1r, float* __restrict y1i,
                                           float* __restrict y2r, float* __restrict y2i,
                                           float* __restrict y3r, float* __restrict y3i, std::size_t s)
    {
        for (std::size_t q = 0; q < s; ++q)
        {
            const auto b = butterfly (load<fromPairs> (x0r, x0i, q), load<fromPairs> (x1r, x1i, q),
                                      load<fromPairs> (x2r, x2i, q), load<fromPairs> (x3r, x3i, q));
            store<toPairs> (y0r, y0i, q, b.y0);
            store<toPairs> (y1r, y1i, q, b.y1);
            store<toPairs> (y2r, y2i, q, b.y2);
            store<toPairs> (y3r, y3i, q, b.y3);
        }
    }

    template <bool fromPairs, bool toPairs>
    void lastRadix4Pass (const float* inRe, const float* inIm, float* outRe, float* outIm, std::size_t s)
    {
        // a run of pairs takes 2 s floats, and has no imaginary array of its own
        const auto inRun = fromPairs ? 2 * s : s, outRun = toPairs ? 2 * s : s;
        auto inImRun = [&] (std::size_t j) { return fromPairs ? nullptr : inIm + j * s; };
        auto outImRun = [&] (std::size_t j) { return toPairs ? nullptr : outIm + j * s; };

        lastRadix4Runs<fromPairs, toPairs> (inRe, inImRun (0), inRe + inRun, inImRun (1),
                                            inRe + 2 * inRun, inImRun (2), inRe + 3 * inRun, inImRun (3),
                                            outRe, outImRun (0), outRe + outRun, outImRun (1),
                                            outRe + 2 * outRun, outImRun (2), outRe + 3 * outRun, outImRun (3), s);
    }

    /** The last pass for odd powers of two: s two-point DFTs side by side. */
    template <bool fromPairs, bool toPairs>
    FFTCONVOLVER_PASS void lastRadix2Pass (const float* __restrict inRe, const float* __restrict inIm,
                                           float* __restrict outRe, float* __restrict outIm, std::size_t s)
    {
        for (std::size_t q = 0; q < s; ++q)
        {
            const auto a = load<fromPairs> (inRe, inIm, q);
            const auto b = load<fromPairs> (inRe, inIm, q + s);
            store<toPairs> (outRe, outIm, q, { a.re + b.re, a.im + b.im });
            store<toPairs> (outRe, outIm, q + s, { a.re - b.re, a.im - b.im });
        }
    }

    /** Passes: the first, those between (strides 4, 16, ... while the sub-transforms
        still have 8 points or more), and the last. Up to 4 points, one pass does it all. */
    std::size_t passCount (std::size_t points)
    {
        std::size_t count = 1;

        if (points > 4)
            for (std::size_t s = 1; 8 * s <= points; s *= 4)
                ++count;

        return count;
    }

    SplitBuffer passTarget (std::size_t pass, std::size_t count, SplitBuffer out, SplitBuffer spareA, SplitBuffer spareB)
    {
        if (pass + 1 == count)
            return out;

        return (count - 1 - pass) % 2 == 1 ? spareA : spareB;
    }

    template <bool fromPairs, bool toPairs>
    void forward (const RealFFTTables& tables, std::size_t points, SplitBuffer in, SplitBuffer out,
                  SplitBuffer spareA, SplitBuffer spareB)
    {
        if (points == 1)
            return store<toPairs> (out.re, out.im, 0, load<fromPairs> (in.re, in.im, 0));

        if (points == 2)
            return lastRadix2Pass<fromPairs, toPairs> (in.re, in.im, out.re, out.im, 1);

        if (points == 4)
            return lastRadix4Pass<fromPairs, toPairs> (in.re, in.im, out.re, out.im, 1);

        const auto count = passCount (points);
        auto current = passTarget (0, count, out, spareA, spareB);
        firstPass<fromPairs> (in.re, in.im, current.re, current.im,
                              tables.firstRe[0].data(), tables.firstIm[0].data(),
                              tables.firstRe[1].data(), tables.firstIm[1].data(),
                              tables.firstRe[2].data(), tables.firstIm[2].data(), points / 4);

        const float* twiddles = tables.middle.data();
        std::size_t s = 4;

        for (std::size_t pass = 1; pass + 1 < count; ++pass, s *= 4)
        {
            const auto next = passTarget (pass, count, out, spareA, spareB);
            const auto quarter = points / (4 * s);
            middlePass (current, next, twiddles, quarter, s);
            twiddles += 6 * quarter;
            current = next;
        }

        if (2 * s == points)
            lastRadix2Pass<false, toPairs> (current.re, current.im, out.re, out.im, s);
        else
            lastRadix4Pass<false, toPairs> (current.re, current.im, out.re, out.im, s);
    }
} // namespace

void stockhamForwardFromPairs (const RealFFTTables& tables, std::size_t points, const float* pairs,
                               SplitBuffer out, SplitBuffer spareA, SplitBuffer spareB)
{
    // only ever read: the pairs are the caller's samples
    forward<true, false> (tables, points, { const_cast<float*> (pairs), nullptr }, out, spareA, spareB);
}

void stockhamForwardToSwappedPairs (const RealFFTTables& tables, std::size_t points, SplitBuffer in,
                                    float* swappedPairs, SplitBuffer spareA, SplitBuffer spareB)
{
    forward<false, true> (tables, points, in, { swappedPairs, nullptr }, spareA, spareB);
}

SplitBuffer stockhamInputSpare (std::size_t points, SplitBuffer spareA, SplitBuffer spareB)
{
    const auto count = passCount (points);

    if (count == 1)
        return spareA;

    return passTarget (0, count, {}, spareA, spareB).re == spareA.re ? spareB : spareA;
}

} // namespace fftconvolver
