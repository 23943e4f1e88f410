// The online services of one instance: started once at construction, their result picked up by
// the housekeeping timer.
#include "processor/ServiceSettings.h"
#include "processor/TalvekProcessor.h"

void TalvekProcessor::startServices()
{
    const auto settings = talvek::serviceSettingsFor(wrapperType, juce::PluginHostType::getPluginLoadedAs(),
                                                     talvek::builtServiceSettings());
    services = std::make_unique<talvek::OnlineServices>(talvek::OnlineServices::Config {
        dataFolder, settings, TALVEK_VERSION, talvek::pingFormat(wrapperType), {} });
    services->start();
    servicesOff = services->servicesOff();
    updateInfo = services->updateInfo();
}

void TalvekProcessor::pickUpUpdate()
{
    if (services != nullptr && services->pickUpUpdate())
        updateInfo = services->updateInfo();
}
