/*
 * Handles the transmitter's alarm current and output direction. Each button builds a command 144
 * (read) or 145 (write) request led by the 0xFE marker and a sub-command byte, and hands it to
 * sendRequest under a request code. finishAlarmDirection later acts on the reply according to
 * PendingRequest. The two preset buttons fill the edit and reuse the write path, so presets pass
 * the same checks as typed values. In a chained read-all, the direction read leads to the alarm
 * read, which leads to the info read.
 */
#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"

namespace {

// The test takes the value narrowed to a float, so 3.8 passes and 3.79 itself fails.
const double AlarmLowest = 3.79;
// The upper bound equals the high preset, so 21.0 itself is accepted.
const double AlarmHighest = 21.0;
const double AlarmPresetLow = 3.8;
const double AlarmPresetHigh = 21.0;
const int AlarmDecimals = 1;

enum OutputDirection { DirectionNormal = 0, DirectionReverse = 1 };

} // namespace

// Writes the low preset as "3.8" (one decimal) through the normal write handler, including its
// busy check and range test.
void MainWindow::on_pushButton_Alarm_39mA_clicked()
{
    ui->lineEdit_Alarm->setText(QString::number(AlarmPresetLow, 'f', AlarmDecimals));
    on_pushButton_Alarm_Write_clicked();
}

void MainWindow::on_pushButton_Alarm_210mA_clicked()
{
    ui->lineEdit_Alarm->setText(QString::number(AlarmPresetHigh, 'f', AlarmDecimals));
    on_pushButton_Alarm_Write_clicked();
}

void MainWindow::on_pushButton_Alarm_Read_clicked()
{
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubAlarmCurrent) };
    sendRequest(CmdReadDeviceData, items, ReqAlarmRead, tr(" 报警输出值读取中,请等待..."));
}

void MainWindow::on_pushButton_Alarm_Write_clicked()
{
    if (busyAfterStop())
        return;
    QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubAlarmCurrent) };

    // NaN would pass both comparisons below: it counts as not a number, as any non-finite float.
    float value = 0;
    // Parses the text into the float that goes on the wire; on failure nothing is sent.
    if (!toWireFloat(ui->lineEdit_Alarm->text(), &value)) {
        refuseInput(ui->lineEdit_Alarm, tr("报警输出数据有误!           "));
        return;
    }
    // The float is widened to double for the test: "21.05" exceeds 21.0 and is refused, while
    // "21.0" passes.
    if (value < AlarmLowest || value > AlarmHighest) {
        refuseInput(ui->lineEdit_Alarm, tr("报警输出数据有误(3.8mA-21.0mA)!"));
        return;
    }
    items.append(HartDataItem::real(value));

    sendRequest(CmdWriteDeviceData, items, ReqAlarmWrite, tr(" 报警输出值修改中,请等待..."));
}

void MainWindow::on_pushButton_Dir_Read_clicked()
{
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubOutputDirection) };
    // The direction read shows the alarm read's text: it has none of its own.
    sendRequest(CmdReadDeviceData, items, ReqDirRead, tr(" 报警输出值读取中,请等待..."));
}

void MainWindow::on_pushButton_Dir_Write_clicked()
{
    if (busyAfterStop())
        return;
    // The third byte is the combo index masked to 8 bits; with no selection the index -1 becomes
    // 0xFF.
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubOutputDirection),
        HartDataItem::byte(uint(ui->comboBox_Curr_Dir->currentIndex()) & 0xFF) };
    sendRequest(CmdWriteDeviceData, items, ReqDirWrite, tr(" 电流输出方向修改中,请等待..."));
}

void MainWindow::finishAlarmDirection(const HartResult &result)
{
    const QVector<HartDataItem> &items = result.data;

    switch (PendingRequest) {
    case ReqAlarmRead:
        // A reply without items leaves the edit unchanged but still ends the request.
        if (!items.isEmpty())
            ui->lineEdit_Alarm->setText(QString::number(items.at(0).toFloat(), 'f', AlarmDecimals));
        PendingRequest = ReqIdle;
        if (chainReadAll)
            on_pushButton_InfoRead_clicked();
        else
            ui->label_Status->setText(tr(" 准备就绪..."));
        break;
    case ReqDirRead:
        if (!items.isEmpty())
            ui->comboBox_Curr_Dir->setCurrentIndex(
                items.at(0).toByte() != 0 ? DirectionReverse : DirectionNormal);
        PendingRequest = ReqIdle;
        // With chainReadAll set, the status text is left alone and the alarm read follows at once.
        if (chainReadAll)
            on_pushButton_Alarm_Read_clicked();
        else
            ui->label_Status->setText(tr(" 准备就绪..."));
        break;
    default:
        // The writes: the reply's status byte is not judged.
        ui->label_Status->setText(tr(" 准备就绪..."));
        PendingRequest = ReqIdle;
        break;
    }
}
