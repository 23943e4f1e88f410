// The page's usage-statistics switch.
#include "processor/TalvekProcessor.h"
#include "state/ServiceSchedule.h"

void TalvekProcessor::setStatsOn(bool on)
{
    // The flag first: the view shows the switch even when the file cannot be written.
    servicesOff = !on;
    // Through the file's one writer, which re-reads it under its lock: a service thread that
    // finishes later sets only its own keys and cannot undo the switch. A failure is silent.
    talvek::storeStatsOn(dataFolder, on);
}
