/*
 * Reads and writes the standalone program's settings file through juce::PropertiesFile, opened
 * with the same options each time, so that what the tests write the program loads and what the
 * program stores the tests can read. fileIn gives the path under a home folder; writeJackChoice
 * stores an XML device set-up that picks JACK, the input-muting flag and the processor state as
 * base64 text. processorState and deviceType read those values back and give empty results when
 * they are absent. Each call opens its own PropertiesFile, so calls share no state and can come in
 * any order.
 */
#include "StandaloneSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace StandaloneSettings
{
    namespace
    {
        // The options the framework's standalone application opens its settings with.
        juce::PropertiesFile::Options programOptions()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "Quenlow";
            options.filenameSuffix = ".settings";
            options.folderName = "~/.config";
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            // A negative delay turns off timed saving, so the file is written when save() is
            // called and its result is what writeJackChoice returns.
            options.millisecondsBeforeSaving = -1;
            return options;
        }
    }

    juce::File fileIn (const juce::File& home)
    {
        // Matches folderName plus applicationName and filenameSuffix above, with home standing in
        // for "~".
        return home.getChildFile (".config").getChildFile ("Quenlow.settings");
    }

    bool writeJackChoice (const juce::File& file, const juce::MemoryBlock& processorState)
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioOutputDeviceName", "system");
        setup.setAttribute ("audioInputDeviceName", "system");
        // Channel sets are stored as a binary mask with one bit per channel, so "11" turns on the
        // first two.
        setup.setAttribute ("audioDeviceInChans", "11");
        setup.setAttribute ("audioDeviceOutChans", "11");

        // The PropertiesFile cannot save into a .config folder that a fresh home folder does not
        // have yet.
        file.getParentDirectory().createDirectory();
        juce::PropertiesFile settings (file, programOptions());
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("shouldMuteInput", false);
        settings.setValue ("filterState", processorState.toBase64Encoding());
        return settings.save();
    }

    juce::MemoryBlock processorState (const juce::File& file)
    {
        juce::PropertiesFile settings (file, programOptions());
        juce::MemoryBlock state;
        // When the stored text is not valid base64 the block is cleared, so callers test isEmpty()
        // instead of getting a partial decode.
        if (! state.fromBase64Encoding (settings.getValue ("filterState")))
            state.reset();
        return state;
    }

    juce::String deviceType (const juce::File& file)
    {
        juce::PropertiesFile settings (file, programOptions());
        // getXmlValue gives null when the key is missing or its text does not parse, and that case
        // falls through to the empty result.
        if (const auto setup = settings.getXmlValue ("audioSetup"))
            return setup->getStringAttribute ("deviceType");
        return {};
    }
}
