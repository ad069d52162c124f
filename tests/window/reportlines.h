/*
 * Lists the report labels in their order from top to bottom, each with the text it shows on
 * success and on failure, and reads a shown report dialog's labels back in that same order.
 */
#ifndef REPORTLINES_H
#define REPORTLINES_H

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

// Report lines from the top: label name, success text, failure text.
struct ReportLine
{
    const char *label;
    const char *ok;
    const char *failed;
};
const ReportLine Lines[] = {
    { "label_10", "01: 复位电流校准置成功", "01: 复位电流校准设置失败" },
    { "label", "02: 传感器设置成功", "02: 传感器设置失败" },
    { "label_2", "03: HART信息设置成功", "03: HART信息设置失败" },
    { "label_3", "04: HART消息设置成功", "04: HART消息设置失败" },
    { "label_4", "05: 最终装置号设置成功", "05: 最终装置号设置失败" },
    { "label_5", "06: 电压校准数据设置成功", "06: 电压校准数据设置失败" },
    { "label_6", "07: 电阻校准数据设置成功", "07: 电阻校准数据设置失败" },
    { "label_7", "08: 冷端温度校准设置成功", "08: 冷端温度校准设置失败" },
    { "label_8", "09: 报警输出值设置成功", "09: 报警输出值设置失败" },
    { "label_9", "10: 电流输出方向设置成功", "10: 电流输出方向设置失败" },
    { "label_11", "11: 设备序列号设置成功", "11: 设备序列号设置失败" },
};
const int LineCount = int(sizeof Lines / sizeof Lines[0]);
// These are the style sheets that a report line's collected style is compared with; a failed line
// is expected to equal Red.
const QString Black = QStringLiteral("color: rgb(0, 0, 0);");
const QString Red = QStringLiteral("color: rgb(255, 0, 0);");

// Text and style sheet of each line of a shown download report, from the top.
inline void readReport(const QWidget *dialog, QStringList *texts, QStringList *styles)
{
    texts->clear();
    styles->clear();
    for (const ReportLine &line : Lines) {
        // A label missing from the dialog adds an empty text and style at its place. Both lists
        // therefore always have LineCount entries, each index matching Lines.
        const QLabel *label = dialog->findChild<QLabel *>(QString::fromLatin1(line.label));
        *texts << (label ? label->text() : QString());
        *styles << (label ? label->styleSheet() : QString());
    }
}

#endif // REPORTLINES_H
