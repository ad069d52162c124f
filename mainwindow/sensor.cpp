/*
 * Sensor-settings group of the main window: it keeps the type, unit, range, offset, wiring and
 * damping edits consistent as the operator changes type or unit, sends the read request, builds
 * and sends the write request, and fills the form from the read reply. Choosing a type loads
 * defaults from the sensortypes table, while changing the unit converts zero and full through
 * Celsius via the link and converts the offset as a difference. currentUnitIndex is the shared
 * state, the unit the edits are currently expressed in, and every code path that moves the unit
 * combo sets it first. Results reach finishSensor through handleResult, which shows the reply,
 * returns to idle and, during read-all, goes on to the direction read.
 */
#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"
#include "mainwindow/sensortypes.h"

namespace {

// Decimals used for zero and full, for the offset and for damping; an offset of 0.05 shows as
// 0.050.
const int RangeDecimals = 1;
const int OffsetDecimals = 3;
const int DampingDecimals = 1;

// Items of the sensor-settings read reply (command 144, sub-command 1).
enum SensorReplyItem {
    // Position in result.data of each field in reply order; SensorReplyItems is the count
    // showSensorReply needs before it reads any field.
    SensorReplyType = 0,
    SensorReplyUnit = 1,
    SensorReplyFull = 2,
    SensorReplyZero = 3,
    SensorReplyOffset = 4,
    SensorReplyWiring = 5,
    SensorReplyDamping = 6,
    SensorReplyItems = 7
};

// Fixed-point text, for example fixed(12.345, 1) gives "12.3" and fixed(0.0, 3) gives "0.000".
QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

void MainWindow::on_comboBox_SensorType_currentIndexChanged(int index)
{
    // An index outside 0..10, such as -1 from a cleared combo, has no row, and the form is left as
    // it is.
    const SensorTypeInfo *info = sensorTypeInfo(index);
    if (!info)
        return;
    // Set before the combo, so that the unit handler it fires finds nothing to convert.
    currentUnitIndex = info->unit;
    ui->comboBox_SensorUnit->setCurrentIndex(info->unit);
    // Thermocouple rows carry WiringNone (-1), which leaves the wiring combo with no selection.
    ui->comboBox_SensorLine->setCurrentIndex(info->wiring);
    ui->lineEdit_SensorZero->setText(QString::fromLatin1(info->zeroText));
    ui->lineEdit_SensorFull->setText(QString::fromLatin1(info->fullText));
    // The offset is reset to zero, not converted, because the new type starts from its own
    // defaults.
    ui->lineEdit_SensorOffset->setText(fixed(0.0, OffsetDecimals));
}

void MainWindow::on_comboBox_SensorUnit_currentIndexChanged(int index)
{
    // The resistance input accepts only Ohm: any other choice is put back to Ohm with a warning,
    // and the call that setCurrentIndex fires returns at the first test.
    if (ui->comboBox_SensorType->currentIndex() == SensorResistance) {
        if (index == UnitOhm)
            return;
        currentUnitIndex = UnitOhm;
        ui->comboBox_SensorUnit->setCurrentIndex(UnitOhm);
        warn(tr("当前输入类型只支持0hm单位!   "));
        return;
    }
    // Units past Kelvin (Ohm, mV) are refused for temperature types, and the combo goes back to
    // the unit the edits are in.
    if (index > UnitKelvin) {
        ui->comboBox_SensorUnit->setCurrentIndex(currentUnitIndex);
        warn(tr("你选择了不支持的单位类型!     "));
        return;
    }
    if (index == currentUnitIndex)
        return;

    double zero = 0;
    double full = 0;
    double offset = 0;
    QLineEdit *failed = nullptr;
    QString text;
    // All three edits must parse before anything is converted, so one bad entry leaves every edit
    // and currentUnitIndex unchanged; the first bad edit gets the focus.
    if (!parseOperatorNumber(ui->lineEdit_SensorZero->text(), &zero)) {
        failed = ui->lineEdit_SensorZero;
        text = tr("零点数据有误!              ");
    } else if (!parseOperatorNumber(ui->lineEdit_SensorFull->text(), &full)) {
        failed = ui->lineEdit_SensorFull;
        text = tr("满点数据有误!              ");
    } else if (!parseOperatorNumber(ui->lineEdit_SensorOffset->text(), &offset)) {
        failed = ui->lineEdit_SensorOffset;
        text = tr("偏移值数据有误!              ");
    }
    if (failed) {
        ui->comboBox_SensorUnit->setCurrentIndex(currentUnitIndex);
        failed->setFocus();
        warn(text);
        return;
    }

    // The lambda reads currentUnitIndex through this, so it converts from the old unit; it must
    // run before currentUnitIndex is updated below.
    const auto convert = [this, index](double value) {
        return link->celsiusToUnit(index, link->unitToCelsius(currentUnitIndex, value));
    };
    ui->lineEdit_SensorZero->setText(fixed(convert(zero), RangeDecimals));
    ui->lineEdit_SensorFull->setText(fixed(convert(full), RangeDecimals));
    // The offset is added to the reading: a difference, so 0 stays 0 in every unit.
    ui->lineEdit_SensorOffset->setText(
        fixed(temperatureDifferenceToUnit(currentUnitIndex, index, offset), OffsetDecimals));
    // Updated only after all three edits have been rewritten, so from here on they are in the unit
    // of index.
    currentUnitIndex = index;
}

void MainWindow::on_pushButton_SensorRead_clicked()
{
    if (busyAfterStop())
        return;
    // The read payload is only the marker and SubSensor; the fields come back in the reply handled
    // by showSensorReply.
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubSensor) };
    sendRequest(CmdReadDeviceData, items, ReqSensorRead, tr(" 传感器设置读取中,请等待..."));
}

void MainWindow::on_pushButton_SensorEdit_clicked()
{
    if (busyAfterStop())
        return;

    // Payload order is marker, SubSensor, type, unit code, full, zero, offset, wiring, damping;
    // after the header this is the same order in which showSensorReply reads type through damping.
    const int type = ui->comboBox_SensorType->currentIndex();
    const int unit = ui->comboBox_SensorUnit->currentIndex();
    // The unit goes out as its index plus 32, so Kelvin (3) is sent as 35.
    QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubSensor),
        HartDataItem::byte(uint(type) & 0xFF), HartDataItem::byte(uint(unit + UnitCodeOffset) & 0xFF) };

    // Limits are shown in the type's base unit whatever unit is selected. Without a type there
    // is no range to check against: an empty one (0-0) refuses every value.
    const SensorTypeInfo *info = sensorTypeInfo(type);
    const double lower = info ? info->lowerLimit : 0.0;
    const double upper = info ? info->upperLimit : 0.0;
    // Each float is checked as it goes on the wire: one that is not finite is not a number.
    const auto appendFloat = [this, &items](double value, QLineEdit *edit, const QString &notANumber) {
        float wire = 0;
        if (!toWireFloat(value, &wire)) {
            refuseInput(edit, notANumber);
            return false;
        }
        items.append(HartDataItem::real(wire));
        return true;
    };

    const QString fullWrong = tr("满点数据有误!              ");
    double full = 0;
    // Full is handled before zero, and each is parsed, range-checked in the base unit after
    // conversion from the selected unit, then appended; the first failure returns with nothing
    // sent.
    if (!parseOperatorNumber(ui->lineEdit_SensorFull->text(), &full)) {
        refuseInput(ui->lineEdit_SensorFull, fullWrong);
        return;
    }
    // For example, a Pt100 full of 1000 ℃ lies outside -200..850 and is refused.
    if (!sensorValueInRange(type, link->unitToCelsius(unit, full))) {
        refuseInput(ui->lineEdit_SensorFull, tr("满点数据范围有误(%1-%2)!").arg(lower).arg(upper));
        return;
    }
    if (!appendFloat(full, ui->lineEdit_SensorFull, fullWrong))
        return;

    const QString zeroWrong = tr("零点数据有误!              ");
    double zero = 0;
    if (!parseOperatorNumber(ui->lineEdit_SensorZero->text(), &zero)) {
        refuseInput(ui->lineEdit_SensorZero, zeroWrong);
        return;
    }
    if (!sensorValueInRange(type, link->unitToCelsius(unit, zero))) {
        refuseInput(ui->lineEdit_SensorZero, tr("零点数据范围有误(%1-%2)!").arg(lower).arg(upper));
        return;
    }
    if (!appendFloat(zero, ui->lineEdit_SensorZero, zeroWrong))
        return;

    const QString offsetWrong = tr("偏移值数据有误!              ");
    double offset = 0;
    if (!parseOperatorNumber(ui->lineEdit_SensorOffset->text(), &offset)) {
        refuseInput(ui->lineEdit_SensorOffset, offsetWrong);
        return;
    }
    // The offset gets no range check, only the finite-value check in appendFloat.
    if (!appendFloat(offset, ui->lineEdit_SensorOffset, offsetWrong))
        return;

    // A combo index outside 0..2 becomes 1, so a thermocouple, whose wiring combo sits at -1,
    // sends 1.
    items.append(HartDataItem::byte(uint(sensorWiringByte(ui->comboBox_SensorLine->currentIndex()))));

    const QString dampingWrong = tr("阻尼时间数据有误!           ");
    double damping = 0;
    if (!parseOperatorNumber(ui->lineEdit_SensorDump->text(), &damping)) {
        refuseInput(ui->lineEdit_SensorDump, dampingWrong);
        return;
    }
    // Out-of-range damping is not refused: 7 becomes 1.0 and the edit shows 1.0. A NaN passes both
    // comparisons and is refused by appendFloat.
    if (damping < DampingMin || damping > DampingMax) {
        damping = DampingDefault;
        ui->lineEdit_SensorDump->setText(fixed(damping, DampingDecimals));
    }
    if (!appendFloat(damping, ui->lineEdit_SensorDump, dampingWrong))
        return;

    // sendRequest can still refuse, for example on a bad address, and PendingRequest then stays
    // idle.
    sendRequest(CmdWriteDeviceData, items, ReqSensorWrite, tr(" 传感器设置修改中,请等待..."));
}

void MainWindow::finishSensor(const HartResult &result)
{
    // Called while PendingRequest still names the request, because showSensorReply branches on it;
    // clearing it first would show nothing.
    showReply(result);
    ui->label_Status->setText(tr(" 准备就绪..."));
    const bool read = PendingRequest == ReqSensorRead;
    PendingRequest = ReqIdle;
    // During read-all the sensor read passes on to the direction read, whose busy test passes
    // because PendingRequest is already idle.
    if (read && chainReadAll)
        on_pushButton_Dir_Read_clicked();
}

void MainWindow::showSensorReply(const HartResult &result)
{
    const QVector<HartDataItem> &items = result.data;

    if (PendingRequest == ReqSensorWrite) {
        if (!sensorWriteAccepted(items))
            warn(tr("修改数据失败!               "));
        return;
    }

    // A reply decoded as another command may carry fewer items: show nothing then.
    if (PendingRequest != ReqSensorRead || items.size() < SensorReplyItems)
        return;

    // The combo changes below fire both handlers; each finds currentUnitIndex already set.
    const int type = sensorTypeFromReply(items.at(SensorReplyType).toByte());
    ui->comboBox_SensorType->setCurrentIndex(type);

    // The resistance type always shows Ohm; any other code outside 32..35 shows ℃.
    const int unit = sensorUnitFromReply(type, items.at(SensorReplyUnit).toByte());
    currentUnitIndex = unit;
    ui->comboBox_SensorUnit->setCurrentIndex(unit);

    // Full and zero show one decimal and the offset three, the same as after a unit change.
    ui->lineEdit_SensorFull->setText(fixed(items.at(SensorReplyFull).toFloat(), RangeDecimals));
    ui->lineEdit_SensorZero->setText(fixed(items.at(SensorReplyZero).toFloat(), RangeDecimals));
    ui->lineEdit_SensorOffset->setText(fixed(items.at(SensorReplyOffset).toFloat(), OffsetDecimals));

    // Thermocouples get -1, which clears the wiring combo.
    ui->comboBox_SensorLine->setCurrentIndex(
        sensorWiringFromReply(type, items.at(SensorReplyWiring).toByte()));

    ui->lineEdit_SensorDump->setText(fixed(items.at(SensorReplyDamping).toFloat(), DampingDecimals));
}
