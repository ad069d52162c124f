#ifndef INITRECORD_H
#define INITRECORD_H

#include <QString>
#include <QtGlobal>

// One stored initial-value set for a production download.
struct InitRecord
{
    int sensorType = 0;
    float zero = 0.0f;
    float full = 0.0f;
    float offset = 0.0f;
    int unit = 0;
    int wiring = 0;
    float damping = 0.0f;
    float alarm = 0.0f;
    int currDir = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    QString tag;
    QString descriptor;
    QString message;
    int finalId = 0;
    float r0Ohm = 0.0f;
    float r200Ohm = 0.0f;
    float r400Ohm = 0.0f;
    float rZero = 0.0f;
    float vMinus10mV = 0.0f;
    float v75mV = 0.0f;
    float cjcZero = 0.0f;
};

const int InitRecordCount = 5;

// Download steps 0 to 13 send; index 14 stays 0.
const int DownloadStepFlagCount = 15;
// No download step is waiting for its result.
const int NoDownloadStep = -1;

// Per download step, nonzero when the transmitter accepted the step's reply.
struct DownloadStepFlags
{
    uchar step[DownloadStepFlagCount] = {};
};

#endif // INITRECORD_H
