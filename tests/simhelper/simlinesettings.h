#ifndef SIMLINESETTINGS_H
#define SIMLINESETTINGS_H

#include "hart_serial.h"

// The link's settings for the simulated transmitter's line: 1200 baud, odd parity, 8 data bits,
// one stop bit (the tool's first-start choices), with the given reply timeout and retry indexes.
inline SerialSettings simLineSettings(const QString &portName, int timeoutIndex, int retryIndex)
{
    SerialSettings settings;
    settings.portName = portName;
    settings.baudIndex = 0;
    settings.parityIndex = 1;
    settings.dataBitsIndex = 3;
    settings.stopBitsIndex = 0;
    settings.timeoutIndex = timeoutIndex;
    settings.retryIndex = retryIndex;
    return settings;
}

#endif // SIMLINESETTINGS_H
