/*
 * Tests CrossoverFilter, which splits each Float4 sample into low and high bands through prepare,
 * setFrequency and split. Helpers record lane 0 of each band's impulse response and sum it into a
 * complex frequency response, so the band sum and the crossover point can be measured against
 * ideal values. Other cases check the coefficients against reference designs, when setFrequency
 * redesigns, how a redesign or a reset treats the filter state, and that equal lanes stay equal.
 * Every case calls prepare before setFrequency.
 */
#include "processor/CrossoverFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    struct ImpulseResponses
    {
        std::vector<float> low, high;
    };

    // Feeds a unit impulse into all four lanes and records lane 0 of each band for length samples.
    ImpulseResponses impulseResponses (double sampleRate, float hz, int length)
    {
        CrossoverFilter filter;
        filter.prepare (sampleRate);
        filter.setFrequency (hz);

        ImpulseResponses h;
        for (int n = 0; n < length; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            Float4 low, high;
            filter.split (Float4 (x, x, x, x), low, high);
            h.low.push_back (low[0]);
            h.high.push_back (high[0]);
        }
        return h;
    }

    // Evaluates the discrete-time Fourier transform of the recorded response at one frequency, as
    // the sum of h[n]·e^(−j2πfn/rate).
    std::complex<double> response (const std::vector<float>& h, double hz, double sampleRate)
    {
        std::complex<double> sum;
        for (size_t n = 0; n < h.size(); ++n)
            sum += static_cast<double> (h[n]) * std::polar (1.0, -2.0 * pi * hz * static_cast<double> (n) / sampleRate);
        return sum;
    }
}

TEST (Crossover, CoefficientsMatchTheReferenceDesigns)
{
    struct Case
    {
        double rate;
        float hz;
        CrossoverFilter::Coefficients low, high;
    };
    const Case cases[] = {
        { 44100.0, 220.0f, { 0.0002403f, 0.0004806f, 0.0002403f, -1.95568f, 0.95664f }, { 0.97808f, -1.95616f, 0.97808f, -1.95568f, 0.95664f } },
        { 48000.0, 1000.0f, { 0.003916f, 0.007832f, 0.003916f, -1.81534f, 0.83101f }, { 0.91159f, -1.82317f, 0.91159f, -1.81534f, 0.83101f } },
    };

    // The reference figures carry four to six significant digits.
    auto expectClose = [] (float actual, float expected, const char* what) {
        // The tolerance is 2e-4 relative plus 1e-7 absolute. For a tiny coefficient such as
        // 0.0002403 that gives 4.8e-8 + 1e-7 ≈ 1.5e-7, instead of a bound of almost nothing.
        EXPECT_NEAR (actual, expected, std::abs (expected) * 2.0e-4f + 1.0e-7f) << what;
    };

    for (const auto& c : cases)
    {
        CrossoverFilter filter;
        filter.prepare (c.rate);
        filter.setFrequency (c.hz);
        SCOPED_TRACE (c.hz);

        const auto& lp = filter.lowPassCoefficients();
        const auto& hp = filter.highPassCoefficients();
        expectClose (lp.b0, c.low.b0, "low b0");
        expectClose (lp.b1, c.low.b1, "low b1");
        expectClose (lp.b2, c.low.b2, "low b2");
        expectClose (lp.a1, c.low.a1, "low a1");
        expectClose (lp.a2, c.low.a2, "low a2");
        expectClose (hp.b0, c.high.b0, "high b0");
        expectClose (hp.b1, c.high.b1, "high b1");
        expectClose (hp.b2, c.high.b2, "high b2");
        expectClose (hp.a1, c.high.a1, "high a1");
        expectClose (hp.a2, c.high.a2, "high a2");
    }
}

TEST (Crossover, BandSumIsFlatAndEachBandIsSixDbDownInPhaseAtTheCrossover)
{
    const double rate = 48000.0;
    const float crossoverHz = 1000.0f;
    // 32768 samples of impulse response feed the frequency sums.
    const auto h = impulseResponses (rate, crossoverHz, 1 << 15);

    for (double hz : { 20.0, 100.0, 500.0, 900.0, 1000.0, 1100.0, 3000.0, 10000.0, 20000.0 })
    {
        const auto low = response (h.low, hz, rate);
        const auto high = response (h.high, hz, rate);
        // The complex sum of the two bands must have magnitude 1 at every frequency listed, both
        // far from the crossover and close to it.
        EXPECT_NEAR (std::abs (low + high), 1.0, 1.0e-4) << hz << " Hz";
    }

    const auto low = response (h.low, crossoverHz, rate);
    const auto high = response (h.high, crossoverHz, rate);
    // −6.0206 dB is 20·log10(0.5): each band carries half the amplitude at the crossover.
    EXPECT_NEAR (20.0 * std::log10 (std::abs (low)), -6.0206, 1.0e-3);
    EXPECT_NEAR (20.0 * std::log10 (std::abs (high)), -6.0206, 1.0e-3);
    // A zero phase angle of low/high means the two halves add in phase, giving the flat sum above.
    EXPECT_NEAR (std::arg (low / high), 0.0, 1.0e-4);
}

TEST (Crossover, RedesignsOnlyOnceTheFrequencyHasMovedAMillihertz)
{
    CrossoverFilter filter;
    filter.prepare (44100.0);
    // −1 is what the test expects before any frequency has been set.
    EXPECT_EQ (filter.designedFrequency(), -1.0f);

    filter.setFrequency (220.0f);
    EXPECT_EQ (filter.designedFrequency(), 220.0f);

    filter.setFrequency (220.0005f); // half a millihertz: keeps the design
    EXPECT_EQ (filter.designedFrequency(), 220.0f);

    // 220.001 is one millihertz from the designed 220 Hz. It is not measured from the last request
    // of 220.0005, so small steps cannot creep the frequency along without a redesign.
    filter.setFrequency (220.001f); // another half, measured from the designed frequency
    EXPECT_EQ (filter.designedFrequency(), 220.001f);

    filter.prepare (44100.0); // a new rate always designs again
    filter.setFrequency (220.001f);
    EXPECT_EQ (filter.designedFrequency(), 220.001f);
}

TEST (Crossover, ChangingTheFrequencyKeepsTheFilterState)
{
    // A constant input runs into both filters; after a redesign the output continues from
    // the settled state instead of starting over from silence.
    CrossoverFilter swept, fresh;
    swept.prepare (48000.0);
    fresh.prepare (48000.0);
    swept.setFrequency (200.0f);
    fresh.setFrequency (400.0f);

    Float4 low, high;
    // 4800 samples at 48 kHz, a tenth of a second, to let the 200 Hz design settle on the constant
    // input.
    for (int n = 0; n < 4800; ++n)
        swept.split (Float4 (0.5f), low, high);
    swept.setFrequency (400.0f);
    swept.split (Float4 (0.5f), low, high);
    // A constant passes the low band, so a settled state gives about 0.5 straight after the
    // redesign.
    EXPECT_NEAR (low[0], 0.5f, 1.0e-3f);

    fresh.split (Float4 (0.5f), low, high);
    // A filter starting from zero state gives almost nothing on its first sample.
    EXPECT_LT (low[0], 0.01f);
}

TEST (Crossover, ResetClearsStateButKeepsTheDesign)
{
    CrossoverFilter filter;
    filter.prepare (48000.0);
    filter.setFrequency (300.0f);
    Float4 low, high;
    for (int n = 0; n < 100; ++n)
        filter.split (Float4 (0.25f), low, high);

    filter.reset();
    EXPECT_EQ (filter.designedFrequency(), 300.0f);

    CrossoverFilter fresh;
    fresh.prepare (48000.0);
    fresh.setFrequency (300.0f);
    Float4 freshLow, freshHigh;
    filter.split (Float4 (1.0f), low, high);
    fresh.split (Float4 (1.0f), freshLow, freshHigh);
    // Exact equality with a freshly designed filter shows that reset cleared every state value and
    // left the coefficients as they were.
    EXPECT_EQ (low[0], freshLow[0]);
    EXPECT_EQ (high[0], freshHigh[0]);
}

TEST (Crossover, MonoInBothLanesGivesIdenticalLanes)
{
    CrossoverFilter filter;
    filter.prepare (44100.0);
    filter.setFrequency (220.0f);

    for (int n = 0; n < 2000; ++n)
    {
        // A sine with a spike on every seventh sample, so the lanes see both smooth and abrupt
        // changes.
        const float x = std::sin (0.05f * static_cast<float> (n)) + (n % 7 == 0 ? 0.3f : 0.0f);
        Float4 low, high;
        filter.split (Float4 (x, x, x, x), low, high);
        // Bit-exact equality between lanes: identical input must take identical arithmetic in each
        // lane.
        ASSERT_EQ (low[0], low[1]);
        ASSERT_EQ (high[0], high[1]);
    }
}
