#include "RenderSettings.h"
#include "CliError.h"
#include "ParameterText.h"
#include "PluginProcessor.h"
#include "PresetList.h"
#include "RenderCommandLine.h"
#include "StateFile.h"

namespace render
{

RenderSettings::RenderSettings (const RenderJob& job) : settings (job.settings)
{
    if (job.preset.has_value())
        program = PresetList::programFor (*job.preset);
    if (job.stateFile.has_value())
    {
        state = StateFile::load (*job.stateFile);
        stateName = job.stateFile->getFullPathName();
    }
}

void RenderSettings::applyTo (VcaProcessor& processor) const
{
    if (state.has_value())
    {
        // The processor adopts a state it accepts as a new parameter tree and leaves a
        // refused one alone, as it must for a host; so a tree still the same is a refusal.
        const auto before = processor.apvts.state;
        processor.setStateInformation (state->getData(), (int) state->getSize());
        if (processor.apvts.state == before || ! processor.apvts.state.hasType (before.getType()))
            throw fileError ("--state: " + stateName.toStdString() + " is not a Kelvane state (its contents are damaged"
                             " or belong to another plug-in)");
    }
    if (program.has_value())
        processor.setCurrentProgram (*program);
    const ParameterText parameters (processor.apvts);
    for (const auto& setting : settings)
        parameters.apply (setting);
}

} // namespace render
