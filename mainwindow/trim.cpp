#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"

namespace {

// The two trim points: fixed current of the check, in mA.
const float TrimLowMa = 4.0f;
const float TrimHighMa = 20.0f;
// Field-device status of a trim the transmitter refused because it is not at the trim point.
const uchar TrimNotChecked = 9;
const int TrimStatusItem = 1;

} // namespace

void MainWindow::Curr_4mA_Check()
{
    if (busyAfterStop())
        return;
    sendRequest(CmdFixedCurrent, { HartDataItem::real(TrimLowMa) }, ReqFixedCurrent,
        tr(" 电流输出校准检测中,请等待..."));
}

// index 0: the edit of the production page; any other: the one of the configuration page.
void MainWindow::Curr_4mA_Edit(int index)
{
    trimCurrent(index == 0 ? ui->lineEdit_Curr_4mA : ui->lineEdit_Curr_4mA_2, CmdTrimCurrentZero,
        tr("4mA校准数据有误!           "));
}

void MainWindow::on_pushButton_Curr_4mA_Check_clicked()
{
    Curr_4mA_Check();
}

void MainWindow::on_pushButton_Curr_4mA_Edit_clicked()
{
    Curr_4mA_Edit(0);
}

void MainWindow::on_pushButton_Curr_4mA_Check_2_clicked()
{
    Curr_4mA_Check();
}

void MainWindow::on_pushButton_Curr_4mA_Edit_2_clicked()
{
    Curr_4mA_Edit(1);
}

void MainWindow::Curr_20mA_Check()
{
    if (busyAfterStop())
        return;
    sendRequest(CmdFixedCurrent, { HartDataItem::real(TrimHighMa) }, ReqFixedCurrent,
        tr(" 电流输出校准检测中,请等待..."));
}

// index 0: the edit of the production page; any other: the one of the configuration page.
void MainWindow::Curr_20mA_Edit(int index)
{
    trimCurrent(index == 0 ? ui->lineEdit_Curr_20mA : ui->lineEdit_Curr_20mA_2, CmdTrimCurrentGain,
        tr("20mA校准数据有误!          "));
}

// Sends the current measured at a trim point (the edit's number) with the trim command of that point.
void MainWindow::trimCurrent(QLineEdit *edit, uchar command, const QString &invalidText)
{
    if (busyAfterStop())
        return;
    float measured = 0;
    if (!toWireFloat(edit->text(), &measured)) {
        refuseInput(edit, invalidText);
        return;
    }
    sendRequest(
        command, { HartDataItem::real(measured) }, ReqCurrentTrim, tr(" 电流输出校准修改中,请等待..."));
}

void MainWindow::on_pushButton_Curr_20mA_Check_clicked()
{
    Curr_20mA_Check();
}

void MainWindow::on_pushButton_Curr_20mA_Edit_clicked()
{
    Curr_20mA_Edit(0);
}

void MainWindow::on_pushButton_Curr_20mA_Check_2_clicked()
{
    Curr_20mA_Check();
}

void MainWindow::on_pushButton_Curr_20mA_Edit_2_clicked()
{
    Curr_20mA_Edit(1);
}

void MainWindow::Curr_Result()
{
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker),
        HartDataItem::byte(SubCurrentCalibrationReset) };
    sendRequest(CmdWriteDeviceData, items, ReqCurrentTrimReset, tr(" 电流输出校准参数复位中,请等待..."));
}

void MainWindow::on_pushButton_Curr_Result_clicked()
{
    Curr_Result();
}

void MainWindow::on_pushButton_Curr_Result_2_clicked()
{
    Curr_Result();
}

void MainWindow::on_pushButton_CJC_Read_clicked()
{
    if (busyAfterStop())
        return;
    const QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubCjc) };
    sendRequest(CmdReadDeviceData, items, ReqCjcRead, tr(" 冷端温度读取中,请等待..."));
}

void MainWindow::on_pushButton_CJC_Edit_clicked()
{
    if (busyAfterStop())
        return;
    QVector<HartDataItem> items { HartDataItem::byte(DeviceDataMarker), HartDataItem::byte(SubCjc) };
    float zero = 0;
    if (!toWireFloat(ui->lineEdit_CjcZero->text(), &zero)) {
        refuseInput(ui->lineEdit_CjcZero, tr("冷端温度数据有误!          "));
        return;
    }
    items.append(HartDataItem::real(zero));
    sendRequest(CmdWriteDeviceData, items, ReqCjcWrite, tr(" 冷端温度校验中,请等待..."));
}

void MainWindow::finishTrim(const HartResult &result)
{
    if (PendingRequest == ReqCjcRead) {
        if (result.data.size() > 0)
            ui->lineEdit_CJC->setText(QString::number(result.data.at(0).toFloat(), 'f', 1));
        if (result.data.size() > 1)
            ui->lineEdit_CjcZero->setText(QString::number(result.data.at(1).toFloat(), 'f', 1));
    }
    const bool trimRefused = PendingRequest == ReqCurrentTrim && result.data.size() > TrimStatusItem
        && result.data.at(TrimStatusItem).toByte() == TrimNotChecked;

    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;

    // No failure of the transaction: the request has ended before the operator is told.
    if (trimRefused)
        warn(tr("请先操作检测按钮           "));
}
