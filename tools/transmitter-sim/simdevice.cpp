/*
 * Plays the transmitter's side of HART, keeping everything it knows in state. handle checks the
 * checksum and address, and can rewrite the request into another command through answeredAs. It
 * then lets answer produce the data and response code, and wraps them in a slave frame with a
 * status byte and an XOR checksum. answer serves the universal and common commands itself and
 * passes 144 and 145 to readDeviceData and writeDeviceData, which share the head built by
 * deviceDataHead. Readings come from measure, which derives temperature, resistance, millivolts,
 * primary value, percent of range and loop current from the time it is given.
 */
#include "simdevice.h"

#include "sixbittext.h"

#include <QtMath>
#include <cstring>

namespace {

enum Command : uchar {
    ReadUniqueId = 0,
    ReadDynamicVariables = 3,
    WritePollingAddress = 6,
    ReadMessage = 12,
    ReadTagDescriptorDate = 13,
    ReadFinalAssembly = 16,
    WriteMessage = 17,
    WriteTagDescriptorDate = 18,
    WriteFinalAssembly = 19,
    SetUpperRange = 36,
    SetLowerRange = 37,
    FixedCurrent = 40,
    DeviceReset = 42,
    TrimCurrentZero = 45,
    TrimCurrentGain = 46,
    ReadDeviceData = 144,
    WriteDeviceData = 145
};

enum SubCommand : uchar {
    Sensor = 1,
    InputCalibration = 3,
    CalibrationData = 4,
    ColdJunction = 5,
    ProcessValues = 6,
    CurrentCalibrationReset = 7,
    AlarmCurrent = 8,
    DeviceNumber = 9,
    OutputDirection = 10
};

const uchar DataMarker = 0xFE;
const uchar ShortSlaveDelimiter = 0x06;
const uchar LongSlaveDelimiter = 0x86;
const uchar PollAddressMask = 0x0F;
const uchar ShortAddressBase = 0x80;
const uchar StatusLoopCurrentFixed = 0x08;
const uchar StatusRefusedTrim = 9; // what the tool reads as "use the check button first"
const uchar SubStatusOk = 1;
const uchar SubStatusRefused = 0;
const int UnitCelsius = 32;
const int UnitFahrenheit = 33;
const int UnitRankine = 34;
const int UnitKelvin = 35;
const int UnitOhm = 36;
const int UnitMillivolt = 37;
const int UnitPercent = 57;
// Bounds the sensor type. writeDeviceData refuses types at or above it, and measure falls back to
// type 1 instead.
const int SensorTypeCount = 11;
const float ZeroTrimPoint = 4.0f;
const float GainTrimPoint = 20.0f;

// mV per degree of the thermocouple types 2 (B) to 9 (T), near room temperature
const double Seebeck[SensorTypeCount] = { 0, 0, 0.006, 0.068, 0.052, 0.041, 0.027, 0.0065, 0.0065, 0.043, 0 };
// When a point is collected, the stored value is its nominal value plus its deviation. For
// example, point 1 becomes 75 - 0.034 = 74.966.
const float CalibrationNominal[5] = { -10.0f, 75.0f, 0.0f, 200.0f, 400.0f };
const float CalibrationDeviation[5] = { 0.012f, -0.034f, 0.021f, 0.047f, -0.063f };
const float LeadResistance = 0.42f;

// Narrows the value to single precision and sends its IEEE bits most significant byte first. For
// example, 4.0 becomes 40 80 00 00. getFloat reverses this.
void putFloat(QByteArray *out, double value)
{
    const float f = float(value);
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    out->append(char(bits >> 24));
    out->append(char(bits >> 16));
    out->append(char(bits >> 8));
    out->append(char(bits));
}

// Reads four bytes from at onward. Each caller checks the data length before calling.
float getFloat(const QByteArray &data, int at)
{
    const quint32 bits = (quint32(uchar(data[at])) << 24) | (quint32(uchar(data[at + 1])) << 16)
        | (quint32(uchar(data[at + 2])) << 8) | uchar(data[at + 3]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Sends the low 24 bits most significant byte first; any higher bits are dropped.
QByteArray triple(quint32 v)
{
    QByteArray out;
    out.append(char(v >> 16));
    out.append(char(v >> 8));
    out.append(char(v));
    return out;
}

quint32 fromTriple(const QByteArray &data, int at)
{
    return (quint32(uchar(data[at])) << 16) | (quint32(uchar(data[at + 1])) << 8) | uchar(data[at + 2]);
}

// Platinum resistance in ohms for temperatures at or above 0 °C. At 25 °C this is 100 × (1 +
// 0.0977075 - 0.000360938) ≈ 109.73 Ω.
double pt100(double t)
{
    return 100.0 * (1.0 + 3.9083e-3 * t - 5.775e-7 * t * t);
}

} // namespace

// Short frames match on the low four bits of the address byte, so 0x82 reaches polling address 2,
// and a short frame is accepted only for command 0. Long frames compare the low six bits of the
// first byte and the other four bytes exactly. why is written only when the frame is refused.
bool SimDevice::addressedToMe(const RequestFrame &request, QString *why) const
{
    if (!request.longFrame) {
        if ((request.shortAddress & PollAddressMask) != state.pollAddress) {
            *why = QStringLiteral("polling address %1, not mine").arg(request.shortAddress & PollAddressMask);
            return false;
        }
        if (request.command != ReadUniqueId) {
            *why = QStringLiteral("command %1 in a short frame, ignored").arg(request.command);
            return false;
        }
        return true;
    }
    const QByteArray mine = state.longAddress();
    // the master and burst bits of the first address byte are not part of the address
    const bool same = (uchar(request.longAddress[0]) & 0x3F) == (uchar(mine[0]) & 0x3F)
        && request.longAddress.mid(1) == mine.mid(1);
    if (!same)
        *why = QStringLiteral("long address %1, not mine")
                   .arg(QString(request.longAddress.toHex(' ').toUpper()));
    return same;
}

// The request as the device takes it when it answers another command than the one asked;
// the reply goes in that command's own frame.
RequestFrame SimDevice::answeredAs(const RequestFrame &asked, int command, int subCommand) const
{
    RequestFrame request = asked;
    request.command = quint8(command);
    if (subCommand >= 0) {
        // With fewer than two data bytes, the data is replaced by two marker bytes so that byte 1
        // can hold the sub-command.
        if (request.data.size() < 2)
            request.data = QByteArray(2, char(DataMarker));
        request.data[1] = char(subCommand);
    }
    // Only command 0 is answered in a short frame. Switching to a long frame fills in this
    // device's long address, and switching back to a short frame builds the address from 0x80 plus
    // the polling address.
    request.longFrame = command != ReadUniqueId;
    if (request.longFrame && !asked.longFrame)
        request.longAddress = state.longAddress();
    if (!request.longFrame && asked.longFrame)
        request.shortAddress = quint8(ShortAddressBase | state.pollAddress);
    return request;
}

DeviceReply SimDevice::handle(
    const RequestFrame &asked, double nowSeconds, int answerAsCommand, int answerAsSubCommand)
{
    DeviceReply reply;
    // Every request is counted, including those ignored below, so requests minus ignored equals
    // the addressed ones.
    ++state.requests;
    if (!asked.checksumOk) {
        reply.note = QStringLiteral("checksum wrong, ignored");
        ++state.ignored;
        return reply;
    }
    if (!addressedToMe(asked, &reply.note)) {
        ++state.ignored;
        return reply;
    }
    reply.addressed = true;
    const RequestFrame request
        = answerAsCommand >= 0 ? answeredAs(asked, answerAsCommand, answerAsSubCommand) : asked;
    // A reset leaves fixed-current mode and sends no frame: reply.answer stays false.
    if (request.command == DeviceReset) {
        state.fixedCurrent = 0.0f;
        ++state.resets;
        reply.note = QStringLiteral("device reset, no reply");
        return reply;
    }
    int responseCode = Success;
    bool statusNine = false;
    const QByteArray data = answer(request, nowSeconds, &responseCode, &statusNine);
    // Status is 9 when a trim was refused, otherwise 0x08 while a fixed current is set, otherwise
    // 0.
    const uchar status
        = statusNine ? StatusRefusedTrim : (state.fixedCurrent != 0.0f ? StatusLoopCurrentFixed : 0);

    // The address is echoed from the request, so a reply to a command that changes the polling
    // address or device id still goes out under the old one. No preambles are added here.
    QByteArray f;
    if (request.longFrame) {
        f.append(char(LongSlaveDelimiter));
        f.append(request.longAddress);
    } else {
        f.append(char(ShortSlaveDelimiter));
        f.append(char(request.shortAddress));
    }
    f.append(char(request.command));
    // The count includes the response-code and status bytes. For example, command 3 carries 19
    // data bytes, so its count is 21.
    f.append(char(data.size() + 2));
    f.append(char(responseCode));
    f.append(char(status));
    f.append(data);
    // XOR over every byte from the delimiter through the data, as the parser checks on requests.
    uchar x = 0;
    for (char c : f)
        x ^= uchar(c);
    f.append(char(x));
    reply.answer = true;
    reply.frame = f;
    ++state.replies;
    return reply;
}

// The marker, eight single-byte fields and the three-byte device id, 12 bytes in all.
QByteArray SimDevice::identity() const
{
    QByteArray d;
    d.append(char(DataMarker));
    d.append(char(state.manufacturerId));
    d.append(char(state.deviceType));
    d.append(char(state.requestPreambles));
    d.append(char(state.universalRevision));
    d.append(char(state.deviceRevision));
    d.append(char(state.softwareRevision));
    d.append(char(state.hardwareRevision));
    d.append(char(state.deviceFlags));
    d.append(triple(state.deviceId));
    return d;
}

// Unit codes other than the three temperature scales handled here, including ohm and mV, return
// Celsius unchanged. For example, 25 °C gives 77 °F, 298.15 K or 536.67 °R.
double SimDevice::inUnit(double celsius) const
{
    switch (state.unitCode) {
    case UnitFahrenheit:
        return celsius * 1.8 + 32.0;
    case UnitRankine:
        return (celsius + 273.15) * 1.8;
    case UnitKelvin:
        return celsius + 273.15;
    default:
        return celsius;
    }
}

Measurement SimDevice::measure(double t) const
{
    Measurement m;
    const double twoPi = 2.0 * M_PI;
    // Drifts around processTemperature with sines of period 60, 7.3 and 1.1 seconds, at most 1.85
    // degrees away. cjcZero is added to the reported cold junction, but the raw value drives the
    // thermocouple voltage.
    m.temperature = state.processTemperature + 1.5 * std::sin(twoPi * t / 60.0)
        + 0.3 * std::sin(twoPi * t / 7.3) + 0.05 * std::sin(twoPi * t / 1.1);
    const double cjRaw = state.coldJunction + 0.2 * std::sin(twoPi * t / 300.0);
    m.coldJunction = cjRaw + double(state.cjcZero);
    const int type = state.sensorType >= 0 && state.sensorType < SensorTypeCount ? state.sensorType : 1;
    // Type 0 is a linear 50 Ω element, types 1 and 10 follow pt100, and every other type is a
    // thermocouple with fixed wire resistance.
    if (type == 0)
        m.resistance = 50.0 * (1.0 + 4.28e-3 * m.temperature);
    else if (type == 1 || type == 10)
        m.resistance = pt100(m.temperature);
    else
        m.resistance = 10.0; // loop resistance of the thermocouple wires
    // Types with a Seebeck entry produce the voltage across the cold junction. For example, type 3
    // at 25 °C with the junction at 23 °C gives 0.068 × 2 = 0.136 mV. The others report their
    // resistance as millivolts.
    if (Seebeck[type] > 0)
        m.millivolts = Seebeck[type] * (m.temperature - cjRaw);
    else
        m.millivolts = m.resistance * 1.0; // 1 mA excitation
    switch (state.unitCode) {
    case UnitOhm:
        m.pv = m.resistance;
        break;
    case UnitMillivolt:
        m.pv = m.millivolts;
        break;
    default:
        m.pv = inUnit(m.temperature);
    }
    m.pv += double(state.offset);
    const double span = double(state.full) - double(state.zero);
    // A zero span gives 0 %. With the defaults (pv 25 °C, range 0 to 600), percent is 4.17 and the
    // loop current is 4.67 mA.
    m.percent = span != 0.0 ? (m.pv - double(state.zero)) / span * 100.0 : 0.0;
    // A fixed current overrides the measured one; any nonzero value counts as fixed.
    if (state.fixedCurrent != 0.0f) {
        m.loopCurrent = double(state.fixedCurrent);
    } else {
        const double p = qBound(-1.25, m.percent, 103.125); // saturates at 3.8 and 20.5 mA
        // Any nonzero outputDirection reverses the output, so 0 % gives 20 mA.
        m.loopCurrent = state.outputDirection == 0 ? 4.0 + 16.0 * p / 100.0 : 20.0 - 16.0 * p / 100.0;
    }
    return m;
}

QByteArray SimDevice::answer(const RequestFrame &request, double now, int *responseCode, bool *statusNine)
{
    const QByteArray &in = request.data;
    QByteArray out;
    // Sets TooFewDataBytes when fewer than n bytes came. The response code otherwise stays as
    // handle set it, Success.
    auto needs = [&](int n) {
        if (in.size() >= n)
            return true;
        *responseCode = TooFewDataBytes;
        return false;
    };

    switch (request.command) {
    case ReadUniqueId:
        return identity();
    case ReadDynamicVariables: {
        const Measurement m = measure(now);
        // Codes 32 to 35 are temperatures. For ohm or mV, the cold junction is still sent, in
        // Celsius and labelled Celsius.
        const bool temperatureUnit = state.unitCode >= UnitCelsius && state.unitCode <= UnitKelvin;
        putFloat(&out, m.loopCurrent);
        out.append(char(state.unitCode));
        putFloat(&out, m.pv);
        out.append(char(temperatureUnit ? state.unitCode : UnitCelsius));
        putFloat(&out, temperatureUnit ? inUnit(m.coldJunction) : m.coldJunction);
        out.append(char(UnitPercent));
        putFloat(&out, m.percent);
        return out;
    }
    case WritePollingAddress:
        if (!needs(1))
            return out;
        // Addresses above 15 are refused with InvalidSelection, and the unchanged address is
        // echoed.
        if (uchar(in[0]) > PollAddressMask)
            *responseCode = InvalidSelection;
        else
            state.pollAddress = uchar(in[0]);
        out.append(char(state.pollAddress));
        return out;
    case ReadMessage:
        return SixBitText::pack(state.message, 32);
    case ReadTagDescriptorDate:
        // The write side takes 6 bytes for the tag and 12 for the descriptor.
        out = SixBitText::pack(state.tag, 8) + SixBitText::pack(state.descriptor, 16);
        out.append(char(state.day));
        out.append(char(state.month));
        // One byte holds the year as an offset from 1900, so 2017 goes out as 117.
        out.append(char(state.year - 1900));
        return out;
    case ReadFinalAssembly:
        return triple(state.finalAssembly);
    case WriteMessage:
        if (!needs(24))
            return out;
        state.message = SixBitText::unpack(in.left(24));
        // Write commands echo the bytes they stored.
        return in.left(24);
    case WriteTagDescriptorDate:
        if (!needs(21))
            return out;
        state.tag = SixBitText::unpack(in.left(6));
        state.descriptor = SixBitText::unpack(in.mid(6, 12));
        state.day = uchar(in[18]);
        state.month = uchar(in[19]);
        state.year = 1900 + uchar(in[20]);
        return in.left(21);
    case WriteFinalAssembly:
        if (!needs(3))
            return out;
        state.finalAssembly = fromTriple(in, 0);
        return in.left(3);
    // The present primary value becomes the new range end, so percent and loop current shift at
    // once.
    case SetUpperRange:
        state.full = float(measure(now).pv);
        return out;
    case SetLowerRange:
        state.zero = float(measure(now).pv);
        return out;
    case FixedCurrent:
        if (!needs(4))
            return out;
        // Zero leaves fixed-current mode; any other value enters it.
        state.fixedCurrent = getFloat(in, 0);
        putFloat(&out, double(state.fixedCurrent));
        return out;
    case TrimCurrentZero:
    case TrimCurrentGain: {
        if (!needs(4))
            return out;
        const float measured = getFloat(in, 0);
        const float point = request.command == TrimCurrentZero ? ZeroTrimPoint : GainTrimPoint;
        // A trim is accepted only while the fixed current is within 0.01 mA of 4 or 20 mA;
        // otherwise it gets WrongCurrentMode and status 9. A measured 4.02 mA makes trimZero
        // -0.02, and a measured 19.9 mA scales trimGain by about 1.005. A gain measurement of zero
        // or below changes nothing.
        if (std::fabs(state.fixedCurrent - point) > 0.01f) {
            *responseCode = WrongCurrentMode;
            *statusNine = true;
        } else if (request.command == TrimCurrentZero) {
            state.trimZero += point - measured;
        } else if (measured > 0.0f) {
            state.trimGain *= point / measured;
        }
        // The measured value is echoed even when the trim is refused.
        putFloat(&out, double(measured));
        return out;
    }
    case ReadDeviceData:
        return readDeviceData(in, now, responseCode);
    case WriteDeviceData:
        return writeDeviceData(in, now, responseCode);
    default:
        *responseCode = CommandNotImplemented;
        return out;
    }
}

// The head of a 144/145 reply: the marker, the sub-command and the status byte; false (with the
// response code set) when the request has no marker and sub-command.
static bool deviceDataHead(const QByteArray &in, QByteArray *out, int *responseCode)
{
    // Fewer than two bytes gives TooFewDataBytes, and a wrong first byte gives InvalidSelection.
    // In both cases out stays empty.
    if (in.size() < 2 || uchar(in[0]) != DataMarker) {
        *responseCode = in.size() < 2 ? SimDevice::TooFewDataBytes : SimDevice::InvalidSelection;
        return false;
    }
    out->append(char(DataMarker));
    out->append(in[1]);
    out->append(char(SubStatusOk));
    return true;
}

QByteArray SimDevice::readDeviceData(const QByteArray &in, double now, int *responseCode)
{
    QByteArray out;
    if (!deviceDataHead(in, &out, responseCode))
        return out;
    const uchar sub = uchar(in[1]);
    // Relies on the three-byte head being in out already: byte 2 is the sub-status, changed to
    // refused.
    auto refuse = [&](int code) {
        *responseCode = code;
        out[2] = char(SubStatusRefused);
        return out;
    };
    switch (sub) {
    // After the head: type, unit, full, zero, offset, wiring and damping, 19 bytes.
    case Sensor:
        out.append(char(state.sensorType));
        out.append(char(state.unitCode));
        putFloat(&out, double(state.full));
        putFloat(&out, double(state.zero));
        putFloat(&out, double(state.offset));
        out.append(char(state.wiring));
        putFloat(&out, double(state.damping));
        return out;
    case InputCalibration: {
        if (in.size() < 3)
            return refuse(TooFewDataBytes);
        const int point = uchar(in[2]);
        if (point > 4)
            return refuse(InvalidSelection);
        putFloat(&out, double(state.inputCalibration[point]));
        putFloat(&out, double(state.inputCalibrationZero));
        return out;
    }
    case CalibrationData: {
        if (in.size() < 3)
            return refuse(TooFewDataBytes);
        const uchar selector = uchar(in[2]);
        out.append(char(selector));
        // Selector 0 returns the voltage set and selector 1 the resistance set. Any other selector
        // is echoed with no values and no refusal, unlike the write side.
        if (selector == 0) {
            putFloat(&out, double(state.vMinus10mV));
            putFloat(&out, double(state.v75mV));
        } else if (selector == 1) {
            putFloat(&out, double(state.rZero));
            putFloat(&out, double(state.r0Ohm));
            putFloat(&out, double(state.r200Ohm));
            putFloat(&out, double(state.r400Ohm));
        }
        return out;
    }
    case ColdJunction:
        // The cold junction here already includes cjcZero and is always in Celsius, followed by
        // cjcZero itself.
        putFloat(&out, measure(now).coldJunction);
        putFloat(&out, double(state.cjcZero));
        return out;
    case ProcessValues: {
        const Measurement m = measure(now);
        const bool temperatureUnit = state.unitCode >= UnitCelsius && state.unitCode <= UnitKelvin;
        putFloat(&out, m.pv);
        putFloat(&out, temperatureUnit ? inUnit(m.coldJunction) : m.coldJunction);
        putFloat(&out, m.loopCurrent);
        putFloat(&out, m.resistance);
        putFloat(&out, m.percent);
        putFloat(&out, m.millivolts);
        return out;
    }
    case AlarmCurrent:
        putFloat(&out, double(state.alarmCurrent));
        return out;
    case OutputDirection:
        out.append(char(state.outputDirection));
        return out;
    default:
        return refuse(InvalidSelection);
    }
}

QByteArray SimDevice::writeDeviceData(const QByteArray &in, double now, int *responseCode)
{
    Q_UNUSED(now)
    QByteArray out;
    if (!deviceDataHead(in, &out, responseCode))
        return out;
    const uchar sub = uchar(in[1]);
    auto refuse = [&](int code) {
        *responseCode = code;
        out[2] = char(SubStatusRefused);
        return out;
    };
    switch (sub) {
    case Sensor: {
        // 21 bytes: marker, sub-command, type, unit, three floats at 4 to 15, wiring at 16 and
        // damping at 17 to 20.
        if (in.size() < 21)
            return refuse(TooFewDataBytes);
        const int type = uchar(in[2]);
        const int unit = uchar(in[3]);
        // Units 32 to 37 are allowed: the four temperature scales, ohm and mV. Percent (57) is
        // refused.
        if (type >= SensorTypeCount || unit < UnitCelsius || unit > UnitMillivolt)
            return refuse(InvalidSelection);
        state.sensorType = type;
        state.unitCode = unit;
        state.full = getFloat(in, 4);
        state.zero = getFloat(in, 8);
        state.offset = getFloat(in, 12);
        state.wiring = uchar(in[16]);
        state.damping = getFloat(in, 17);
        // The sub-status comes from the sensorWriteStatus setting instead of the usual OK.
        out[2] = char(sensorWriteStatus);
        return out;
    }
    case InputCalibration: {
        if (in.size() < 3)
            return refuse(TooFewDataBytes);
        const int point = uchar(in[2]);
        if (point > 4)
            return refuse(InvalidSelection);
        // the reference input is taken to be applied: the collected value sits near the nominal one
        const float value = CalibrationNominal[point] + CalibrationDeviation[point];
        // The target array maps points 0 to 4 onto the two voltage fields and the 0, 200 and 400 Ω
        // fields. For example, point 3 stores 200.047 in both inputCalibration[3] and r200Ohm.
        state.inputCalibration[point] = value;
        float *target[5] = { &state.vMinus10mV, &state.v75mV, &state.r0Ohm, &state.r200Ohm, &state.r400Ohm };
        *target[point] = value;
        // Collecting the 0 Ω point also records the lead resistance, 0.42 Ω, as the resistance
        // zero.
        if (point == 2) {
            state.inputCalibrationZero = LeadResistance;
            state.rZero = LeadResistance;
        }
        return out;
    }
    case CalibrationData: {
        if (in.size() < 3)
            return refuse(TooFewDataBytes);
        const uchar selector = uchar(in[2]);
        // Selector 0 needs the head plus two floats (11 bytes), and selector 1 needs four floats
        // (19 bytes).
        if (selector == 0) {
            if (in.size() < 11)
                return refuse(TooFewDataBytes);
            state.vMinus10mV = getFloat(in, 3);
            state.v75mV = getFloat(in, 7);
        } else if (selector == 1) {
            if (in.size() < 19)
                return refuse(TooFewDataBytes);
            state.rZero = getFloat(in, 3);
            state.r0Ohm = getFloat(in, 7);
            state.r200Ohm = getFloat(in, 11);
            state.r400Ohm = getFloat(in, 15);
        } else {
            return refuse(InvalidSelection);
        }
        return out;
    }
    case ColdJunction:
        if (in.size() < 6)
            return refuse(TooFewDataBytes);
        state.cjcZero = getFloat(in, 2);
        return out;
    case CurrentCalibrationReset:
        state.trimZero = 0.0f;
        state.trimGain = 1.0f;
        return out;
    case AlarmCurrent:
        if (in.size() < 6)
            return refuse(TooFewDataBytes);
        state.alarmCurrent = getFloat(in, 2);
        return out;
    case DeviceNumber:
        if (in.size() < 5)
            return refuse(TooFewDataBytes);
        // the reply still goes out from the old address: it echoes the request's address
        state.deviceId = fromTriple(in, 2);
        return out;
    case OutputDirection:
        if (in.size() < 3)
            return refuse(TooFewDataBytes);
        // Any byte value is stored; measure treats 0 as direct and every other value as reversed.
        state.outputDirection = uchar(in[2]);
        return out;
    default:
        return refuse(InvalidSelection);
    }
}
