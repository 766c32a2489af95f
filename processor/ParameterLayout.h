#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "GainComputer.h"
#include "ParameterTable.h"

/** The parameters of parameterTable, added in its order, which is the order hosts see them in. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
