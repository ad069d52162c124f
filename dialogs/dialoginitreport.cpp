/*
 * Builds the report that closes an initial-value download. Each listed step's flag picks its
 * label's text and colour: black for a nonzero flag, red for zero. The form is then grown where
 * the platform's fonts need more room.
 */
#include "dialoginitreport.h"
#include "ui_dialoginitreport.h"

#include "fixedform.h"

namespace {
const char OkStyle[] = "color: rgb(0, 0, 0);";
const char FailedStyle[] = "color: rgb(255, 0, 0);";
}

DialogInitReport::DialogInitReport(const uchar *downloadOk, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::DialogInitReport)
{
    ui->setupUi(this);

    // Steps 1, 11 and 13 only prepare the others, step 14 never sends; they are not reported.
    struct Line
    {
        QLabel *label;
        int step;
        QString okText;
        QString failedText;
    };
    const Line lines[] = {
        { ui->label_10, 0, tr("01: 复位电流校准置成功"), tr("01: 复位电流校准设置失败") },
        { ui->label, 2, tr("02: 传感器设置成功"), tr("02: 传感器设置失败") },
        { ui->label_2, 3, tr("03: HART信息设置成功"), tr("03: HART信息设置失败") },
        { ui->label_3, 4, tr("04: HART消息设置成功"), tr("04: HART消息设置失败") },
        { ui->label_4, 5, tr("05: 最终装置号设置成功"), tr("05: 最终装置号设置失败") },
        { ui->label_5, 6, tr("06: 电压校准数据设置成功"), tr("06: 电压校准数据设置失败") },
        { ui->label_6, 7, tr("07: 电阻校准数据设置成功"), tr("07: 电阻校准数据设置失败") },
        { ui->label_7, 8, tr("08: 冷端温度校准设置成功"), tr("08: 冷端温度校准设置失败") },
        { ui->label_8, 9, tr("09: 报警输出值设置成功"), tr("09: 报警输出值设置失败") },
        { ui->label_9, 10, tr("10: 电流输出方向设置成功"), tr("10: 电流输出方向设置失败") },
        { ui->label_11, 12, tr("11: 设备序列号设置成功"), tr("11: 设备序列号设置失败") },
    };

    for (const Line &line : lines) {
        // Any nonzero flag counts as success, not only 1.
        if (downloadOk[line.step] != 0) {
            line.label->setStyleSheet(QLatin1String(OkStyle));
            line.label->setText(line.okText);
        } else {
            line.label->setStyleSheet(QLatin1String(FailedStyle));
            line.label->setText(line.failedText);
        }
    }

    // Runs after all texts are set, so the longest text decides whether the fixed form has to
    // grow.
    growFixedForm(this);
}

DialogInitReport::~DialogInitReport()
{
    delete ui;
}
