#pragma once

// A run of audio through the plug-in as the test host played it: rate, layout and block sizes,
// every parameter value it set (before preparing and between blocks), and the input and output
// samples. The host writes one per render; the in-process comparison in the unit tests reads it
// and plays the same run through the processor. Header-only, since the two programs share no
// library: the host never links the product's code.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

struct RenderRecord
{
    /** A parameter value the host set, by the name hosts list, normalised (0 to 1). Block 0's
        settings come before preparing; block b's (b > 0) between blocks b - 1 and b. */
    struct Setting
    {
        int beforeBlock = 0;
        juce::String parameterName;
        float normalisedValue = 0.0f;
    };

    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    std::vector<int> blockSizes;
    std::vector<Setting> settings;
    juce::AudioBuffer<float> input, output; // channels x (sum of blockSizes)

    bool writeTo (const juce::File& file) const
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;

        out.writeInt (magic);
        out.writeDouble (sampleRate);
        out.writeInt (maximumBlockSize);
        out.writeInt (input.getNumChannels());

        out.writeInt ((int) blockSizes.size());
        for (const int size : blockSizes)
            out.writeInt (size);

        out.writeInt ((int) settings.size());
        for (const auto& setting : settings)
        {
            out.writeInt (setting.beforeBlock);
            out.writeString (setting.parameterName);
            out.writeFloat (setting.normalisedValue);
        }

        for (const auto* buffer : { &input, &output })
            for (int c = 0; c < buffer->getNumChannels(); ++c)
                for (int i = 0; i < buffer->getNumSamples(); ++i)
                    out.writeFloat (buffer->getSample (c, i));

        out.flush();
        return out.getStatus().wasOk();
    }

    /** The record in the file, or nothing when the file is missing, truncated or inconsistent. */
    static std::optional<RenderRecord> readFrom (const juce::File& file)
    {
        juce::FileInputStream fileStream (file);
        if (! fileStream.openedOk())
            return std::nullopt;

        juce::BufferedInputStream in (fileStream, 1 << 16); // the file stream reads unbuffered
        if (in.readInt() != magic)
            return std::nullopt;

        RenderRecord record;
        record.sampleRate = in.readDouble();
        record.maximumBlockSize = in.readInt();
        const int channels = in.readInt();
        const int numBlocks = in.readInt();

        if (! (record.sampleRate > 0.0) || record.maximumBlockSize <= 0 || channels < 1 || channels > 2
            || numBlocks < 0 || numBlocks > maximumCount)
            return std::nullopt;

        juce::int64 totalSamples = 0;
        for (int b = 0; b < numBlocks; ++b)
        {
            const int size = in.readInt();
            if (size <= 0 || size > record.maximumBlockSize)
                return std::nullopt;
            record.blockSizes.push_back (size);
            totalSamples += size;
        }

        const int numSettings = in.readInt();
        if (numSettings < 0 || numSettings > maximumCount || totalSamples > maximumCount)
            return std::nullopt;

        for (int s = 0; s < numSettings; ++s)
        {
            Setting setting;
            setting.beforeBlock = in.readInt();
            setting.parameterName = in.readString();
            setting.normalisedValue = in.readFloat();
            if (setting.beforeBlock < 0 || setting.beforeBlock >= juce::jmax (1, numBlocks))
                return std::nullopt;
            record.settings.push_back (setting);
        }

        const int numSamples = (int) totalSamples;
        if (in.getNumBytesRemaining() != (juce::int64) 2 * channels * numSamples * (juce::int64) sizeof (float))
            return std::nullopt;

        for (auto* buffer : { &record.input, &record.output })
        {
            buffer->setSize (channels, numSamples);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    buffer->setSample (c, i, in.readFloat());
        }

        return record;
    }

private:
    static constexpr int magic = 0x52526e51; // "QnRR"
    static constexpr int maximumCount = 1 << 24;
};
