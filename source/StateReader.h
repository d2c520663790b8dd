#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reads the parameter state the processor stores: screened (StateScreen), parsed, and
    with every value that is not a finite number dropped. */
class StateReader
{
public:
    /** The state tree in the blob, or an invalid tree when the blob is refused or holds
        no state. */
    static juce::ValueTree read (const void* data, int size);
};
