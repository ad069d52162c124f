#ifndef HART_SERIAL_H
#define HART_SERIAL_H

#include <QObject>
#include <QString>
#include <QVector>

class QTimer;
class QSerialPort;

// One data item of a HART request or reply.
enum HartItemType { ItemByte = 0, ItemFloat = 1 };

// One data item of a HART request or reply: a byte (low byte of value) or an
// IEEE single float (its bit pattern in value, big-endian on the wire).
struct HartDataItem
{
    int type = ItemByte;
    quint32 value = 0;

    static HartDataItem byte(uint b);
    static HartDataItem real(float f);
    float toFloat() const;
    uchar toByte() const { return uchar(value & 0xFF); }
};

// Outcome of one transaction.
struct HartResult
{
    bool ok = false;
    QString message;
    QVector<HartDataItem> data;
};

// What the owner hands to the link: the port name and six choice indexes.
struct SerialSettings
{
    QString portName;
    int baudIndex = 0;
    int parityIndex = 0;
    int dataBitsIndex = 0;
    int stopBitsIndex = 0;
    int timeoutIndex = 0;
    int retryIndex = 0;
};

enum LinkMode { ModelHart = 0, ModelTwoWire = 1 };

// Byte after the 0xFE marker of the transmitter's own commands 144/145.
enum DeviceSubCommand {
    SubSensor = 1,
    SubInputCalibration = 3,
    SubCalibrationData = 4,
    SubCjc = 5,
    SubProcessValues = 6,
    SubCurrentCalibrationReset = 7,
    SubAlarmCurrent = 8,
    SubDeviceNumber = 9,
    SubOutputDirection = 10
};

// Why the latest transaction failed.
enum HartError {
    ErrTimeout = 0,
    ErrLength = 1,
    ErrPreamble = 2,
    ErrStartByte = 3,
    ErrAddress = 4,
    ErrChecksum = 5,
    ErrCommand = 6,
    ErrData = 7
};

enum UnitIndex {
    UnitCelsius = 0,
    UnitFahrenheit = 1,
    UnitRankine = 2,
    UnitKelvin = 3,
    UnitOhm = 4,
    UnitMillivolt = 5
};

// HART command numbers the tool sends.
enum HartCommand : uchar {
    CmdReadUniqueId = 0,
    CmdReadDynamicVars = 3,
    CmdWritePollAddress = 6,
    CmdReadMessage = 12,
    CmdReadTagDescDate = 13,
    CmdReadFinalAssembly = 16,
    CmdWriteMessage = 17,
    CmdWriteTagDescDate = 18,
    CmdWriteFinalAssembly = 19,
    CmdSetUpperRange = 36,
    CmdSetLowerRange = 37,
    CmdFixedCurrent = 40,
    CmdDeviceReset = 42,
    CmdTrimCurrentZero = 45,
    CmdTrimCurrentGain = 46,
    CmdReadDeviceData = 144,
    CmdWriteDeviceData = 145
};

const uchar DeviceDataMarker = 0xFE;

// Master side of the HART link: owns the serial port, frames requests, runs
// each transaction on its own 10 ms tick and holds one result for its owner.
// It never calls its owner and shows nothing.
class Hart_serial : public QObject
{
    Q_OBJECT

public:
    explicit Hart_serial(QObject *parent = nullptr);
    ~Hart_serial() override;

    bool probePort(QString portName);
    void applySettings(const SerialSettings &settings);
    void stopAndFlush();

    bool sendCommand0(uchar pollAddress, QString *errorText, int mode, int fastProbe, int chained);
    bool sendCommand(uchar command, const QVector<HartDataItem> &data, QString *errorText, int mode,
                     uchar pollAddress, int delayMs);
    bool takeResult(HartResult *result);
    bool isBusy() const { return busy; }
    // The latest transaction the owner armed has put its own request on the line at least once
    // (for a kept command, the kept command's frame, not the command 0 before it). Kept when the
    // transaction is dropped, so the owner can still ask after a stop or a settings change.
    bool requestSent() const { return requestOnLine; }

    double celsiusToUnit(int unit, double celsius);
    double unitToCelsius(int unit, double value);

public slots:
    void onReadyReadSerial();
    void onTimerTimeout();

private:
    friend class HartSerialProbe; // test access to the transaction internals

    bool openPort();
    void closePort();
    void transmitFrame(const uchar *data, int length);
    bool parseReply(const uchar *bytes, int length);
    bool beginSend(int sendMode, QString *errorText);
    void startTick();
    void collectReceived();
    void finishTransaction(bool ok, const QString &message);
    bool reject(int code);

    int mode = ModelHart;
    QTimer *timer = nullptr;
    QSerialPort *port = nullptr;
    QString portName;
    int baudIndex = 0;
    int parityIndex = 0;
    int dataBitsIndex = 0;
    int stopBitsIndex = 0;
    int timeoutTicks = 0;
    int maxAttempts = 0;
    HartResult result;
    bool longAddressValid = false;
    int preambleCount = 0;
    uchar longAddress[5] = {0, 0, 0, 0, 0};
    uchar learntPollAddress = 0; // polling address of the command 0 that taught longAddress
    uchar txBuf[1024] = {};
    int txLen = 0;
    uchar rxBuf[1024] = {};
    int rxLen = 0;
    int delayTicks = 0;
    int ticksSinceSend = 0;
    int attempts = 0;
    bool noReplyPending = false;
    bool busy = false;
    bool sendPending = false;
    bool waitingReply = false;
    bool bytesArrived = false;
    uchar gapTicks = 0;
    bool resultReady = false;
    int errorCode = 0;
    int replyCommand = 0;
    uchar deviceStatus = 0;
    bool chainPending = false;
    int chainedCommand = 0;
    QVector<HartDataItem> chainedData;
    QString chainedErrorText;
    uchar chainedPollAddress = 0;
    int chainedDelayMs = 0;
    qint64 bytesReceived = 0; // running count; lets the flush see bytes the readyRead slot took
    int portOpenings = 0;     // a close queued after a read error applies only to the opening it saw
    bool requestOnLine = false; // see requestSent()
};

#endif // HART_SERIAL_H
