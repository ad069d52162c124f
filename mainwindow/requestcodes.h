#ifndef REQUESTCODES_H
#define REQUESTCODES_H

// Values of MainWindow::PendingRequest: the request whose result the window's tick waits for.
// During an initial-value download the member holds the download step instead.
enum RequestCode {
    ReqIdle = 0,
    ReqReset = 1,
    ReqOnline = 2,
    ReqSearch = 3,
    ReqSensorRead = 4,
    ReqSensorWrite = 5,
    ReqFixedCurrent = 6,
    ReqFixedCurrentExit = 7,
    ReqInfoRead = 8,
    ReqInfoWrite = 9,
    ReqMonitor = 10,
    ReqPollAddressWrite = 11,
    ReqCalibrationPoint = 12,
    ReqVoltageRead = 13,
    ReqVoltageWrite = 14,
    ReqCurrentTrim = 15,
    ReqCurrentTrimReset = 16,
    ReqResistanceRead = 17,
    ReqResistanceWrite = 18,
    ReqCjcRead = 19,
    ReqCjcWrite = 20,
    ReqProcessRead = 21,
    ReqAlarmRead = 22,
    ReqAlarmWrite = 23,
    ReqRangeFromInput = 24,
    ReqProductInfo = 25,
    ReqSerialIdRead = 26,
    ReqSerialIdWrite = 27,
    ReqDirRead = 28,
    ReqDirWrite = 29
};

// Polling addresses the window takes in its address edit and searches: 0 to this.
const int MaxPollAddress = 15;

#endif // REQUESTCODES_H
