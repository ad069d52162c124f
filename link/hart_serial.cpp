#include "hart_serial.h"

#include "hart_frame.h"
#include "portnames.h"
#include "serialline.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

const int TickMs = 10;
const int LineSettleMs = 2; // after RTS up, before the write
const int MsPerFrameByte = 10; // wire time allowed per byte, whatever the baud rate
const int PortTimeoutMs = 5000; // the port's own read/write timeout
const int FlushEmptyReads = 20;
const int FlushLimitMs = 1000; // a line that never falls silent must not hold the window
const int HartSilenceTicks = 10;
const int TwoWireSilenceTicks = 48;
const int HartGapStopTicks = 12;
const int MinReplyLength = 8;
const int LastDelimiterPosition = 25;
const int LongStatusOffset = 9;
const int ShortStatusOffset = 5;
const int LongCommandOffset = 6;
const int ShortCommandOffset = 2;
const int LongByteCountOffset = 7;
const int LongDataOffset = 10;
const int ShortDataOffset = 6;
const int StatusBytes = 2;
const int SubCommandIndex = 1; // data byte of a 144/145 reply
const int IdentityLength = 14; // byte count of a command-0 reply

// Positions of the long address and the preamble count in command-0 reply data.
const int IdManufacturer = 1;
const int IdDeviceType = 2;
const int IdPreambles = 3;
const int IdDeviceId = 9;

} // namespace

HartDataItem HartDataItem::byte(uint b)
{
    HartDataItem item;
    item.type = ItemByte;
    item.value = b;
    return item;
}

HartDataItem HartDataItem::real(float f)
{
    HartDataItem item;
    item.type = ItemFloat;
    std::memcpy(&item.value, &f, sizeof(f));
    return item;
}

float HartDataItem::toFloat() const
{
    float f;
    std::memcpy(&f, &value, sizeof(f));
    return f;
}

Hart_serial::Hart_serial(QObject *parent)
    : QObject(parent)
{
    // The tick runs only while a transaction is armed or awaits its reply: a send starts it,
    // the end of the transaction or a flush stops it.
    timer = new QTimer(this);
    timer->setInterval(TickMs);
    connect(timer, &QTimer::timeout, this, &Hart_serial::onTimerTimeout);

    port = new QSerialPort();
    connect(port, &QSerialPort::readyRead, this, &Hart_serial::onReadyReadSerial);
    // A vanished device (modem unplugged, peer gone) makes the port raise read
    // errors in a tight loop: close it; the next send reopens it.
    connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
            return;
        const int opening = portOpenings;
        QMetaObject::invokeMethod(
            this,
            [this, opening]() {
                if (opening == portOpenings && port->isOpen())
                    port->close();
            },
            Qt::QueuedConnection);
    });
}

Hart_serial::~Hart_serial()
{
    timer->stop();
    if (port->isOpen())
        port->close();
    delete port;
}

bool Hart_serial::openPort()
{
    if (port->isOpen())
        port->close();
    const QString device = PortNames::systemDevice(portName);
    if (device.isEmpty())
        return false;
    port->setPortName(device);
    ++portOpenings;
    if (!port->open(QIODevice::ReadWrite))
        return false;
    port->setBaudRate(SerialLine::baudRate(baudIndex));
    port->setParity(SerialLine::parity(parityIndex));
    port->setDataBits(SerialLine::dataBits(dataBitsIndex));
    port->setStopBits(SerialLine::stopBits(stopBitsIndex));
    port->setFlowControl(QSerialPort::NoFlowControl);
    // Settings the port refuses go unnoticed; do not let them linger as the port's error.
    port->clearError();
    return port->isOpen();
}

bool Hart_serial::probePort(QString name)
{
    if (port->isOpen())
        port->close();
    const QString device = PortNames::systemDevice(name);
    if (device.isEmpty())
        return false;
    port->setPortName(device);
    const bool opened = port->open(QIODevice::ReadWrite);
    if (opened)
        port->close();
    return opened;
}

void Hart_serial::applySettings(const SerialSettings &settings)
{
    closePort();
    portName = settings.portName;
    baudIndex = settings.baudIndex;
    parityIndex = settings.parityIndex;
    dataBitsIndex = settings.dataBitsIndex;
    stopBitsIndex = settings.stopBitsIndex;
    timeoutTicks = SerialLine::timeoutTicks(settings.timeoutIndex);
    maxAttempts = settings.retryIndex + 1;
    longAddressValid = false;
}

void Hart_serial::stopAndFlush()
{
    busy = false;
    sendPending = false;
    waitingReply = false;
    resultReady = false;
    timer->stop();
    if (port->isOpen()) {
        // waitForReadyRead hands arriving bytes to onReadyReadSerial at once, so
        // arrivals are seen through the running byte count, not a return value.
        QElapsedTimer flushing;
        flushing.start();
        int emptyReads = 0;
        while (emptyReads < FlushEmptyReads && flushing.elapsed() < FlushLimitMs) {
            QElapsedTimer waited;
            waited.start();
            const qint64 before = bytesReceived;
            if (port->isOpen())
                port->waitForReadyRead(TickMs);
            if (port->isOpen())
                collectReceived();
            if (bytesReceived != before) {
                emptyReads = 0;
                continue;
            }
            ++emptyReads;
            const qint64 rest = TickMs - waited.elapsed();
            if (rest > 0)
                QThread::msleep(ulong(rest));
        }
        // Whatever the line still delivers is dropped unread.
        if (port->isOpen())
            port->clear(QSerialPort::Input);
    }
    rxLen = 0;
}

void Hart_serial::closePort()
{
    stopAndFlush();
    if (port->isOpen())
        port->close();
}

void Hart_serial::transmitFrame(const uchar *data, int length)
{
    const QByteArray frame(reinterpret_cast<const char *>(data), length);
    const bool open = port->isOpen();
    // A pseudo-terminal has no RTS/DTR: the failure is ignored, as any line-control failure.
    if (open) {
        if (!port->setRequestToSend(true))
            port->clearError();
        if (!port->setDataTerminalReady(false))
            port->clearError();
    }
    QThread::msleep(LineSettleMs);
    if (open) {
        port->write(frame);
        port->waitForBytesWritten(PortTimeoutMs);
    }
    QThread::msleep(ulong(MsPerFrameByte * length));
    if (open && port->isOpen()) {
        if (!port->setRequestToSend(false))
            port->clearError();
        if (!port->setDataTerminalReady(true))
            port->clearError();
    }
}

void Hart_serial::onReadyReadSerial()
{
    collectReceived();
}

// The one receive path: the readyRead slot and the flush both come here.
void Hart_serial::collectReceived()
{
    const QByteArray chunk = port->readAll();
    if (chunk.isEmpty())
        return;
    rxLen = HartFrame::appendReceived(rxBuf, rxLen, chunk.constData(), chunk.size());
    bytesReceived += chunk.size();
    gapTicks = 0;
    bytesArrived = true;
}

bool Hart_serial::beginSend(int sendMode, QString *errorText)
{
    // Stored before the busy test: a refused send still switches the running reply handling.
    mode = sendMode;
    if (waitingReply || sendPending || busy) {
        if (errorText)
            *errorText = tr("系统忙,请等待!");
        return false;
    }
    if (!port->isOpen() && !openPort()) {
        if (errorText)
            *errorText = tr("串行口打开失败!");
        return false;
    }
    return true;
}

bool Hart_serial::sendCommand0(
    uchar pollAddress, QString *errorText, int sendMode, int fastProbe, int chained)
{
    if (!beginSend(sendMode, errorText))
        return false;
    chainPending = chained == 1;
    noReplyPending = false;
    requestOnLine = false;
    const int preambles = mode == ModelTwoWire ? HartFrame::TwoWirePreambles : HartFrame::HartShortPreambles;
    txLen = HartFrame::buildShortFrame(txBuf, preambles, pollAddress);
    delayTicks = 0;
    attempts = (fastProbe == 1 && maxAttempts > 1) ? maxAttempts - 1 : 0;
    busy = true;
    sendPending = true;
    waitingReply = false;
    resultReady = false;
    errorCode = ErrTimeout;
    startTick();
    return true;
}

bool Hart_serial::sendCommand(uchar command, const QVector<HartDataItem> &data, QString *errorText,
    int sendMode, uchar pollAddress, int delayMs)
{
    if (!beginSend(sendMode, errorText))
        return false;
    chainPending = false;
    // The long address belongs to the transmitter at the polling address that taught it; at any
    // other polling address it is fetched anew, so that no frame reaches the wrong device.
    const uchar pollByte = uchar(HartFrame::PollAddressBase + pollAddress) & HartFrame::PollAddressMask;
    if (!longAddressValid || pollByte != learntPollAddress) {
        // Fetch the long address first; the tick sends the kept command after it.
        chainedCommand = command;
        chainedData = data;
        chainedErrorText = errorText ? *errorText : QString();
        chainedPollAddress = pollAddress;
        chainedDelayMs = delayMs;
        sendCommand0(pollAddress, errorText, mode, 0, 1);
        return true;
    }
    if (mode == ModelTwoWire)
        preambleCount = HartFrame::TwoWirePreambles;
    else if (preambleCount < HartFrame::MinPreambles || preambleCount > HartFrame::MaxPreambles)
        preambleCount = HartFrame::MinPreambles;
    noReplyPending = command == CmdDeviceReset;
    // Writing the device number changes the long address: re-learn it before the next long frame.
    if (command == CmdWriteDeviceData && data.size() >= 2 && data.at(1).toByte() == SubDeviceNumber)
        longAddressValid = false;
    txLen = HartFrame::buildLongFrame(txBuf, preambleCount, longAddress, command, data);
    requestOnLine = false;
    attempts = 0;
    busy = true;
    delayTicks = delayMs / TickMs;
    sendPending = true;
    waitingReply = false;
    resultReady = false;
    errorCode = ErrTimeout;
    startTick();
    return true;
}

// The first tick comes one interval after arming, as with a free-running tick; a send from within
// the tick (the kept command after command 0) leaves the running timer as it is.
void Hart_serial::startTick()
{
    if (!timer->isActive())
        timer->start();
}

bool Hart_serial::takeResult(HartResult *out)
{
    if (!resultReady)
        return false;
    if (out)
        *out = result;
    busy = false;
    resultReady = false;
    return true;
}

void Hart_serial::finishTransaction(bool ok, const QString &message)
{
    result.ok = ok;
    result.message = message;
    resultReady = true;
    sendPending = false;
    waitingReply = false;
    // The result waits for the owner without a tick; the link stays busy until it is taken.
    timer->stop();
}

void Hart_serial::onTimerTimeout()
{
    if (sendPending) {
        if (attempts > maxAttempts) {
            QString message;
            switch (errorCode) {
            case ErrLength:
                message = tr("接收到的数据长度错误!");
                break;
            case ErrPreamble:
                message = tr("前导码错误!");
                break;
            case ErrStartByte:
                message = tr("起始位错误!");
                break;
            case ErrAddress:
                message = tr("地址错误!");
                break;
            case ErrChecksum:
                message = tr("校验错误!");
                break;
            case ErrCommand:
                message = tr("命令错误!");
                break;
            case ErrData:
                message = tr("数据错误!");
                break;
            default:
                message = tr("连接超时!");
                break;
            }
            finishTransaction(false, message);
            return;
        }
        if (delayTicks > 0) {
            --delayTicks;
            return;
        }
        // Emptied before the write: what arrives while the frame goes out (the
        // two-wire echo) is kept from the start of the buffer.
        rxLen = 0;
        bytesArrived = false;
        if (!chainPending && port->isOpen())
            requestOnLine = true;
        transmitFrame(txBuf, txLen);
        sendPending = false;
        waitingReply = true;
        ticksSinceSend = 0;
        return;
    }
    if (!waitingReply)
        return;

    if (noReplyPending) {
        noReplyPending = false;
        finishTransaction(true, tr("接收完成!"));
        return;
    }
    ++ticksSinceSend;
    if (ticksSinceSend > timeoutTicks) {
        ++attempts;
        waitingReply = false;
        sendPending = true;
        return;
    }
    if (bytesArrived) {
        ++gapTicks;
        // Only after a switch from two-wire to HART mode during the reply.
        if (mode == ModelHart && gapTicks > HartGapStopTicks)
            bytesArrived = false;
    }
    if (gapTicks != (mode == ModelTwoWire ? TwoWireSilenceTicks : HartSilenceTicks))
        return;

    bytesArrived = false;
    gapTicks = 0;
    int start = 0;
    if (mode == ModelTwoWire) {
        // The line returns our own frame ahead of the reply.
        if (rxLen <= txLen) {
            ++attempts;
            sendPending = true;
            waitingReply = false;
            return;
        }
        start = txLen;
        if (rxBuf[start] != HartFrame::Preamble) {
            int i = start + 1;
            while (i < rxLen && rxBuf[i] != HartFrame::Preamble)
                ++i;
            start = i;
        }
    }
    const bool accepted = parseReply(rxBuf + start, rxLen - start);
    if (accepted && chainPending) {
        chainPending = false;
        waitingReply = false;
        busy = false;
        if (!sendCommand(uchar(chainedCommand), chainedData, &chainedErrorText, mode, chainedPollAddress,
                chainedDelayMs)) {
            // The port went away between the two exchanges: report it instead of dropping the transaction.
            busy = true;
            finishTransaction(false, chainedErrorText);
        }
        return;
    }
    if (accepted) {
        finishTransaction(true, tr("接收完成!"));
        return;
    }
    ++attempts;
    sendPending = true;
    waitingReply = false;
}

bool Hart_serial::reject(int code)
{
    errorCode = code;
    return false;
}

// Nothing at or beyond length is read: a test that needs a byte that was not
// received rejects the reply as too short, each test running as far as the
// received bytes allow. A reply must answer the request that went out: its
// command, the sub-command of 144/145 and the polling address of command 0.
bool Hart_serial::parseReply(const uchar *p, int length)
{
    if (length < MinReplyLength)
        return reject(ErrLength);
    if (p[1] != HartFrame::Preamble || p[2] != HartFrame::Preamble)
        return reject(ErrPreamble);

    int d = 0;
    for (int i = 1; i <= LastDelimiterPosition; ++i) {
        if (i >= length)
            return reject(ErrLength);
        if (p[i] != HartFrame::Preamble) {
            d = i;
            break;
        }
    }
    const uchar delimiter = p[d];
    if (!HartFrame::isReplyDelimiter(delimiter))
        return reject(ErrStartByte);

    HartFrame::RequestHeader request;
    HartFrame::readRequest(txBuf, txLen, &request);
    const bool longReply = delimiter & HartFrame::LongFrameBit;
    if (longReply) {
        if (d + HartFrame::AddressLength >= length)
            return reject(ErrLength);
        if (std::memcmp(p + d + 1, longAddress, HartFrame::AddressLength) != 0)
            return reject(ErrAddress);
    } else if (request.shortFrame) {
        if (d + 1 >= length)
            return reject(ErrLength);
        if ((p[d + 1] & HartFrame::PollAddressMask) != request.pollAddress)
            return reject(ErrAddress);
    }

    const int headerLength = longReply ? HartFrame::LongHeaderLength : HartFrame::ShortHeaderLength;
    if (d + headerLength > length)
        return reject(ErrLength);
    const int byteCount = p[d + headerLength - 1];
    const int checksumAt = d + headerLength + byteCount;
    if (checksumAt >= length)
        return reject(ErrLength);
    if (HartFrame::checksum(p + d, headerLength + byteCount) != p[checksumAt])
        return reject(ErrChecksum);

    // With a byte count below 2 the status position lies past the checksum: read it only when it came.
    const int statusAt = d + (longReply ? LongStatusOffset : ShortStatusOffset);
    if (statusAt < length)
        deviceStatus = p[statusAt];
    replyCommand = p[d + (longReply ? LongCommandOffset : ShortCommandOffset)];
    if (replyCommand != request.command)
        return reject(ErrCommand);

    int dataAt = 0;
    int dataLength = 0;
    if (replyCommand == CmdReadUniqueId) {
        if (byteCount != IdentityLength)
            return reject(ErrData);
        dataAt = d + (longReply ? LongDataOffset : ShortDataOffset);
        dataLength = byteCount - StatusBytes;
    } else {
        // Every other decoder takes the long layout, whatever the delimiter says.
        if (d + LongByteCountOffset >= length) {
            // That byte count never came: only a decoder that reads no data can still decide.
            QVector<HartDataItem> none;
            switch (HartFrame::decodeReplyData(replyCommand, p, 0, 0, deviceStatus, &none)) {
            case HartFrame::DecodeUnknownCommand:
                return reject(ErrCommand);
            case HartFrame::DecodeKept:
                return true;
            default:
                return reject(ErrLength);
            }
        }
        dataAt = d + LongDataOffset;
        dataLength = p[d + LongByteCountOffset] - StatusBytes;
        if ((replyCommand == CmdReadDeviceData || replyCommand == CmdWriteDeviceData)
            && request.subCommand >= 0 && dataLength > SubCommandIndex) {
            if (dataAt + SubCommandIndex >= length)
                return reject(ErrLength);
            if (p[dataAt + SubCommandIndex] != request.subCommand)
                return reject(ErrCommand);
        }
    }

    const int received = qMax(0, length - dataAt);
    QVector<HartDataItem> items;
    switch (HartFrame::decodeReplyData(
        replyCommand, p + qMin(dataAt, length), dataLength, received, deviceStatus, &items)) {
    case HartFrame::DecodeUnknownCommand:
        return reject(ErrCommand);
    case HartFrame::DecodeRefused:
        return reject(ErrData);
    case HartFrame::DecodeCutShort:
        return reject(ErrLength);
    case HartFrame::DecodeKept:
        return true;
    case HartFrame::DecodeReplaced:
        break;
    }
    result.data = items;
    if (replyCommand == CmdReadUniqueId) {
        const uchar *id = p + dataAt;
        longAddressValid = true;
        if (request.shortFrame)
            learntPollAddress = request.pollAddress;
        longAddress[0] = id[IdManufacturer];
        longAddress[1] = id[IdDeviceType];
        longAddress[2] = id[IdDeviceId];
        longAddress[3] = id[IdDeviceId + 1];
        longAddress[4] = id[IdDeviceId + 2];
        const int announced = id[IdPreambles];
        preambleCount = (announced >= HartFrame::MinPreambles && announced <= HartFrame::MaxPreambles)
            ? announced
            : HartFrame::MinPreambles;
    }
    return true;
}

double Hart_serial::celsiusToUnit(int unit, double celsius)
{
    switch (unit) {
    case UnitFahrenheit:
        return celsius * 1.8 + 32;
    case UnitRankine:
        return (celsius + 273.15) * 1.8;
    case UnitKelvin:
        return celsius + 273.15;
    default:
        return celsius;
    }
}

double Hart_serial::unitToCelsius(int unit, double value)
{
    switch (unit) {
    case UnitFahrenheit:
        return (value - 32) / 1.8;
    case UnitRankine:
        return value / 1.8 - 273.15;
    case UnitKelvin:
        return value - 273.15;
    default:
        return value;
    }
}
