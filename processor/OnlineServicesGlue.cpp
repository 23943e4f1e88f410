// The online services of one instance: what ping.json holds is read at construction, the due
// services start at the timer's first tick and a finished update check is picked up by later
// ones. Not at construction: the LV2 bundle's description is written by the build itself,
// through an instance that is made and destroyed without a message loop, and a build must never
// go online (nor write the builder's ping.json); a host's quick scan is spared the same way.
#include "processor/ServiceSettings.h"
#include "processor/TalvekProcessor.h"

void TalvekProcessor::makeServices()
{
    const auto settings = talvek::serviceSettingsFor(wrapperType, juce::PluginHostType::getPluginLoadedAs(),
                                                     talvek::builtServiceSettings());
    services = std::make_unique<talvek::OnlineServices>(talvek::OnlineServices::Config {
        dataFolder, settings, TALVEK_VERSION, talvek::pingFormat(wrapperType), {} });
    services->readStored();
    servicesOff = services->servicesOff();
    updateInfo = services->updateInfo();
}

void TalvekProcessor::runServices()
{
    if (services == nullptr)
        return;
    if (!servicesStarted)
    {
        servicesStarted = true;
        // The switch as the page may have set it since construction (start() reads the file
        // again too); the offer stays as construction made it.
        if (!servicesOff)
            services->start();
    }
    else if (services->pickUpUpdate())
        updateInfo = services->updateInfo();
}
