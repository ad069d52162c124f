#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"

namespace {

// The transmitter collects the point first; its values are read back after this pause.
const int ReadBackDelayMs = 1000;

// Values of calPoint: which reference input a collect button stands for.
enum CalibrationPoint { PointMinus10mV = 0, Point75mV = 1, Point0Ohm = 2, Point200Ohm = 3, Point400Ohm = 4 };

// Phases of the collect request (requestStep while the code is ReqCalibrationPoint).
enum CalibrationPhase { PhaseCollect = 0, PhaseReadBack = 1 };

// Process values of sub-command 6, in reply order, with their decimals.
const int ProcessValueItems = 6;
const int ProcessValueDecimals[ProcessValueItems] = { 2, 1, 3, 2, 1, 2 };

// The edit's number as it goes on the wire; checkNumberEdit has accepted it.
HartDataItem floatOf(const QLineEdit *edit)
{
    float value = 0;
    toWireFloat(edit->text(), &value);
    return HartDataItem::real(value);
}

// Shows float item index of the result in edit; nothing when the result is shorter.
void showFloatItem(const HartResult &result, int index, QLineEdit *edit, int decimals)
{
    if (index < result.data.size())
        edit->setText(QString::number(result.data.at(index).toFloat(), 'f', decimals));
}

} // namespace

void MainWindow::on_pushButton_Para_Read_clicked()
{
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubProcessValues) };
    sendRequest(CmdReadDeviceData, items, ReqProcessRead, tr(" 过程变量数据读取中,请等待..."));
}

void MainWindow::on_pushButton_A2_N10mA_clicked()
{
    inputCalibrate(PhaseCollect, PointMinus10mV);
}

void MainWindow::on_pushButton_A2_P80mA_clicked()
{
    inputCalibrate(PhaseCollect, Point75mV);
}

void MainWindow::on_pushButton_V_Read_clicked()
{
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubCalibrationData), HartDataItem::byte(CalibrationSetVoltage) };
    sendRequest(CmdReadDeviceData, items, ReqVoltageRead, tr(" 电压校准数据读取中,请等待..."));
}

void MainWindow::on_pushButton_V_Edit_clicked()
{
    if (!checkNumberEdit(ui->lineEdit_A2_N10mA) || !checkNumberEdit(ui->lineEdit_A2_P75mA))
        return;
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubCalibrationData), HartDataItem::byte(CalibrationSetVoltage),
        floatOf(ui->lineEdit_A2_N10mA), floatOf(ui->lineEdit_A2_P75mA) };
    sendRequest(CmdWriteDeviceData, items, ReqVoltageWrite, tr(" 电压校准数据修改中,请等待..."));
}

void MainWindow::on_pushButton_V_Clean_clicked()
{
    ui->lineEdit_A2_N10mA->setText(QString());
    ui->lineEdit_A2_P75mA->setText(QString());
}

void MainWindow::on_pushButton_A1_0ohm_clicked()
{
    inputCalibrate(PhaseCollect, Point0Ohm);
}

void MainWindow::on_pushButton_A1_200ohm_clicked()
{
    inputCalibrate(PhaseCollect, Point200Ohm);
}

void MainWindow::on_pushButton_A1_400ohm_clicked()
{
    inputCalibrate(PhaseCollect, Point400Ohm);
}

void MainWindow::on_pushButton_R_Read_clicked()
{
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubCalibrationData), HartDataItem::byte(CalibrationSetResistance) };
    sendRequest(CmdReadDeviceData, items, ReqResistanceRead, tr(" 电阻校准数据读取中,请等待..."));
}

void MainWindow::on_pushButton_R_Edit_clicked()
{
    if (!checkNumberEdit(ui->lineEdit_A1_0ohm) || !checkNumberEdit(ui->lineEdit_A1_200ohm)
        || !checkNumberEdit(ui->lineEdit_A1_400ohm) || !checkNumberEdit(ui->lineEdit_A1_Zero))
        return;
    if (busyAfterStop())
        return;
    // L goes first on the wire, ahead of the three points.
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubCalibrationData), HartDataItem::byte(CalibrationSetResistance),
        floatOf(ui->lineEdit_A1_Zero), floatOf(ui->lineEdit_A1_0ohm), floatOf(ui->lineEdit_A1_200ohm),
        floatOf(ui->lineEdit_A1_400ohm) };
    sendRequest(CmdWriteDeviceData, items, ReqResistanceWrite, tr(" 电阻校准数据修改中,请等待..."));
}

void MainWindow::on_pushButton_R_Clean_clicked()
{
    ui->lineEdit_A1_0ohm->setText(QString());
    ui->lineEdit_A1_200ohm->setText(QString());
    ui->lineEdit_A1_400ohm->setText(QString());
    ui->lineEdit_A1_Zero->setText(QString());
}

bool MainWindow::checkNumberEdit(QLineEdit *edit)
{
    if (toWireFloat(edit->text(), nullptr))
        return true;
    refuseInput(edit, tr("校验数据有误!              "));
    return false;
}

// Phase 0 (a collect button) tells the transmitter to take the applied input as the point;
// phase 1 (the tick, after phase 0 succeeded) reads the collected values back 1000 ms later.
void MainWindow::inputCalibrate(int phase, int point)
{
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubInputCalibration), HartDataItem::byte(uint(point)) };
    const QString status = tr(" 电压输入校准中,请等待...");

    if (phase == PhaseCollect) {
        if (busyAfterStop())
            return;
        if (!sendRequest(CmdWriteDeviceData, items, ReqCalibrationPoint, status))
            return;
        calPoint = point;
        requestStep = PhaseCollect;
        return;
    }

    // A read-back that cannot go out leaves the code set: the stop action clears it.
    if (sendRequest(CmdReadDeviceData, items, ReqCalibrationPoint, status, ReadBackDelayMs))
        requestStep = PhaseReadBack;
}

void MainWindow::finishCalibration(const HartResult &result)
{
    if (PendingRequest == ReqCalibrationPoint && requestStep == PhaseCollect) {
        inputCalibrate(PhaseReadBack, calPoint);
        return;
    }
    switch (PendingRequest) {
    case ReqCalibrationPoint:
    case ReqVoltageRead:
    case ReqResistanceRead:
    case ReqProcessRead:
        showReply(result);
        break;
    default:
        break; // writes: the reply's status byte is not judged
    }
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}

void MainWindow::showCalibrationReply(const HartResult &result)
{
    switch (PendingRequest) {
    case ReqCalibrationPoint:
        switch (calPoint) {
        case PointMinus10mV:
            showFloatItem(result, 0, ui->lineEdit_A2_N10mA, 1);
            break;
        case Point75mV:
            showFloatItem(result, 0, ui->lineEdit_A2_P75mA, 1);
            break;
        case Point0Ohm:
            showFloatItem(result, 0, ui->lineEdit_A1_0ohm, 1);
            showFloatItem(result, 1, ui->lineEdit_A1_Zero, 1);
            break;
        case Point200Ohm:
            showFloatItem(result, 0, ui->lineEdit_A1_200ohm, 1);
            break;
        case Point400Ohm:
            showFloatItem(result, 0, ui->lineEdit_A1_400ohm, 1);
            break;
        default:
            break;
        }
        break;
    case ReqVoltageRead:
        // Item 0 is the selector byte of the reply; it is not compared with the one sent.
        showFloatItem(result, 1, ui->lineEdit_A2_N10mA, 1);
        showFloatItem(result, 2, ui->lineEdit_A2_P75mA, 1);
        break;
    case ReqResistanceRead:
        showFloatItem(result, 1, ui->lineEdit_A1_Zero, 1);
        showFloatItem(result, 2, ui->lineEdit_A1_0ohm, 1);
        showFloatItem(result, 3, ui->lineEdit_A1_200ohm, 1);
        showFloatItem(result, 4, ui->lineEdit_A1_400ohm, 1);
        break;
    case ReqProcessRead: {
        QLineEdit *const edits[ProcessValueItems] = { ui->lineEdit_Para_Pv, ui->lineEdit_Para_Cjc,
            ui->lineEdit_Para_Curr, ui->lineEdit_Para_Ohm, ui->lineEdit_Para_Parent, ui->lineEdit_Para_mV };
        for (int i = 0; i < ProcessValueItems; ++i)
            showFloatItem(result, i, edits[i], ProcessValueDecimals[i]);
        break;
    }
    default:
        break;
    }
}
