#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"

namespace {

// Range of a typed fixed current in mA, both ends allowed.
const double FixedCurrentLowest = 3.8;
const double FixedCurrentHighest = 20.8;
// Command 40 with this current leaves fixed-current mode.
const float FixedCurrentOff = 0.0f;

} // namespace

// The send button and the seven preset radio buttons: the first checked radio gives the current.
void MainWindow::on_pushButton_CurrSend_clicked()
{
    if (busyAfterStop())
        return;

    const struct
    {
        QRadioButton *button;
        float milliamps;
    } presets[] = {
        { ui->radioButton_Curr38mA, 3.8f },
        { ui->radioButton_Curr4mA, 4.0f },
        { ui->radioButton_Curr8mA, 8.0f },
        { ui->radioButton_Curr12mA, 12.0f },
        { ui->radioButton_Curr16mA, 16.0f },
        { ui->radioButton_Curr20mA, 20.0f },
        { ui->radioButton_Curr208mA, 20.8f },
    };

    bool chosen = false;
    float current = 0.0f;
    for (const auto &preset : presets) {
        if (preset.button->isChecked()) {
            current = preset.milliamps;
            chosen = true;
            break;
        }
    }
    if (!chosen && ui->radioButton_CurrOther->isChecked()) {
        // NaN would pass the range test: it counts as not a number, as any non-finite float.
        double typed = 0;
        if (!parseOperatorNumber(ui->lineEdit_CurrOther->text(), &typed)) {
            refuseInput(ui->lineEdit_CurrOther, tr("常值电流数据有误!           "));
            return;
        }
        if (typed < FixedCurrentLowest || typed > FixedCurrentHighest) {
            refuseInput(ui->lineEdit_CurrOther, tr("常值电流不在(3.8-20.8)范围内!"));
            return;
        }
        if (!toWireFloat(typed, &current)) {
            refuseInput(ui->lineEdit_CurrOther, tr("常值电流数据有误!           "));
            return;
        }
        chosen = true;
    }
    if (!chosen)
        return; // the form keeps one radio of the group checked

    sendRequest(CmdFixedCurrent, { HartDataItem::real(current) }, ReqFixedCurrent,
        tr(" 常值电流输出发送中,请等待..."));
}

void MainWindow::on_radioButton_Curr38mA_clicked()
{
    on_pushButton_CurrSend_clicked();
}

void MainWindow::on_radioButton_Curr4mA_clicked()
{
    on_pushButton_CurrSend_clicked();
}

void MainWindow::on_radioButton_Curr8mA_clicked()
{
    on_pushButton_CurrSend_clicked();
}

void MainWindow::on_radioButton_Curr12mA_clicked()
{
    on_pushButton_CurrSend_clicked();
}

void MainWindow::on_radioButton_Curr16mA_clicked()
{
    on_pushButton_CurrSend_clicked();
}

void MainWindow::on_radioButton_Curr20mA_clicked()
{
    on_pushButton_CurrSend_clicked();
}

void MainWindow::on_radioButton_Curr208mA_clicked()
{
    on_pushButton_CurrSend_clicked();
}

void MainWindow::on_pushButton_CurrExit_clicked()
{
    if (busyAfterStop())
        return;
    sendRequest(CmdFixedCurrent, { HartDataItem::real(FixedCurrentOff) }, ReqFixedCurrentExit,
        tr(" 常值电流退出中,请等待..."));
}

void MainWindow::on_pushButton_Curr_Exit_clicked()
{
    on_pushButton_CurrExit_clicked();
}

void MainWindow::on_pushButton_Curr_Exit_2_clicked()
{
    on_pushButton_CurrExit_clicked();
}

void MainWindow::on_pushButton_GongWeiEdit_clicked()
{
    if (busyAfterStop())
        return;
    // The combo's items are the addresses 0 to 15 in order.
    const uint newAddress = uint(ui->comboBox_ChangeGongWei->currentIndex());
    sendRequest(CmdWritePollAddress, { HartDataItem::byte(newAddress) }, ReqPollAddressWrite,
        tr(" 工位号修改中,请等待..."));
}

void MainWindow::on_pushButton_MoveZero_clicked()
{
    if (busyAfterStop())
        return;
    sendRequest(
        CmdSetLowerRange, QVector<HartDataItem>(), ReqRangeFromInput, tr(" 量程下限设置中,请等待..."));
}

void MainWindow::on_pushButton_MoveFull_clicked()
{
    if (busyAfterStop())
        return;
    sendRequest(
        CmdSetUpperRange, QVector<HartDataItem>(), ReqRangeFromInput, tr(" 量程上限设置中,请等待..."));
}

void MainWindow::finishRangeCurrent(const HartResult &result)
{
    // The transmitter reports the address it answers to now; later requests go there.
    if (PendingRequest == ReqPollAddressWrite && !result.data.isEmpty())
        ui->lineEdit_NowGongWei->setText(QString::number(uint(result.data.at(0).toByte())));
    ui->label_Status->setText(tr(" 准备就绪..."));
    PendingRequest = ReqIdle;
}
