/*
 * Reads or writes the device information as a chain of three transactions: tag, descriptor and
 * date, then message, then final assembly number. Each step goes out through sendRequest as
 * ReqInfoRead or ReqInfoWrite, and requestStep records the step only when the send succeeded.
 * finishInfo sends the next step when each reply completes, and after the last step it returns to
 * idle. showInfoReply decodes the reply of the step named by requestStep into the edits. When
 * chainReadAll is set, the end of the read chain reports a successful online test.
 */
#include "mainwindow/mainwindow.h"
#include "ui_mainwindow.h"

#include "mainwindow/hartformats.h"
#include "mainwindow/requestcodes.h"

namespace {

// The three transactions of a device-information read or write, in order.
enum InfoStep { InfoTagDescriptorDate = 0, InfoMessage = 1, InfoFinalAssembly = 2 };

// Any step other than 0 or 1 is taken as the last one: 5 and -1 both give 2.
int infoStep(int step)
{
    return step == InfoTagDescriptorDate || step == InfoMessage ? step : int(InfoFinalAssembly);
}

} // namespace

void MainWindow::on_pushButton_InfoRead_clicked()
{
    if (busyAfterStop())
        return;
    readInfoStep(InfoTagDescriptorDate);
}

void MainWindow::on_pushButton_InfoEdit_clicked()
{
    if (busyAfterStop())
        return;
    writeInfoStep(InfoTagDescriptorDate);
}

void MainWindow::readInfoStep(int step)
{
    step = infoStep(step);
    uchar command = CmdReadFinalAssembly;
    QString statusText = tr(" HART信息-最终装配号读取中,请等待...");
    if (step == InfoTagDescriptorDate) {
        command = CmdReadTagDescDate;
        statusText = tr(" HART信息-标签,描述,日期读取中,请等待...");
    } else if (step == InfoMessage) {
        command = CmdReadMessage;
        statusText = tr(" HART信息-消息读取中,请等待...");
    }
    // requestStep changes only on a successful send, so finishInfo and showInfoReply read the
    // reply as belonging to the step that actually went out.
    if (sendRequest(command, QVector<HartDataItem>(), ReqInfoRead, statusText))
        requestStep = step;
}

void MainWindow::writeInfoStep(int step)
{
    step = infoStep(step);
    uchar command = CmdWriteFinalAssembly;
    QString statusText = tr(" HART信息-最终装配号修改中,请等待...");
    QVector<HartDataItem> items;
    if (step == InfoTagDescriptorDate) {
        command = CmdWriteTagDescDate;
        statusText = tr(" HART信息-标签,描述,日期修改中,请等待...");
        // The date edit's day, month and year are packed into the last three bytes of the command
        // data.
        const QDate date = ui->dateEdit_InfoDate->date();
        items = tagDescriptorDateItems(ui->lineEdit_InfoType->text(), ui->lineEdit_InfoDepict->text(),
            date.day(), date.month(), date.year());
    } else if (step == InfoMessage) {
        command = CmdWriteMessage;
        statusText = tr(" HART信息-消息修改中,请等待...");
        items = messageItems(ui->lineEdit_Information->text());
    } else {
        // Text that is not a number sends 0; a number outside 0..0xFFFFFF sends 0xFFFFFF.
        items = finalAssemblyItems(finalAssemblyFromText(ui->lineEdit_FinalId->text()));
    }
    if (sendRequest(command, items, ReqInfoWrite, statusText))
        requestStep = step;
}

void MainWindow::finishInfo(const HartResult &result)
{
    if (PendingRequest == ReqInfoRead) {
        // requestStep still names the step just answered while the reply is shown; the next
        // readInfoStep overwrites it.
        showReply(result);
        if (requestStep == InfoTagDescriptorDate) {
            readInfoStep(InfoMessage);
        } else if (requestStep == InfoMessage) {
            readInfoStep(InfoFinalAssembly);
        } else {
            PendingRequest = ReqIdle;
            // The online test's success message appears only after all three reads have completed.
            if (chainReadAll) {
                // The end of the online test's read-back.
                chainReadAll = false;
                ui->label_Status->setText(tr(" 准备就绪..."));
                warn(tr("仪表联机成功!              "));
            } else {
                ui->label_Status->setText(tr(" 准备就绪..."));
            }
        }
        return;
    }

    // Every pending request other than ReqInfoRead is handled as the write chain; write replies
    // are not displayed.
    if (requestStep == InfoTagDescriptorDate) {
        writeInfoStep(InfoMessage);
    } else if (requestStep == InfoMessage) {
        writeInfoStep(InfoFinalAssembly);
    } else {
        ui->label_Status->setText(tr(" 准备就绪..."));
        PendingRequest = ReqIdle;
    }
}

void MainWindow::showInfoReply(const HartResult &result)
{
    const QVector<HartDataItem> &items = result.data;

    // Each decoder returns false, writing nothing, when the reply holds too few items.
    if (requestStep == InfoTagDescriptorDate) {
        QString tag;
        QString descriptor;
        QDate date;
        if (!decodeTagDescriptorDate(items, &tag, &descriptor, &date))
            return;
        ui->lineEdit_InfoType->setText(tag);
        ui->lineEdit_InfoDepict->setText(descriptor);
        ui->dateEdit_InfoDate->setDate(date);
    } else if (requestStep == InfoMessage) {
        QString message;
        if (decodeMessage(items, &message))
            ui->lineEdit_Information->setText(message);
    } else {
        quint32 finalAssembly = 0;
        // The final assembly number is the first three items, high byte first.
        if (decodeUint24(items, 0, &finalAssembly))
            ui->lineEdit_FinalId->setText(QString::number(finalAssembly));
    }
}
