/*
 * Checks the dialog that reports which of fifteen initial-value flags succeeded: its fixed form
 * and layout, the text and colour of each of its eleven lines, and that its OK button accepts. The
 * Lines table maps each label to the one flag it reads, so flags 1, 11, 13 and 14 have no line.
 * Each test builds a QByteArray of flags and passes it as a raw pointer, so every array must hold
 * exactly FlagCount bytes.
 */
#include "dialoginitreport.h"
#include "fixedformcheck.h"
#include "ui_dialoginitreport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QtTest>

using Flags = QByteArray;

namespace {
// Number of bytes the dialog reads through the pointer it is given.
const int FlagCount = 15;
const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);

// Line order from the top: label, flag index, success text, failure text.
struct Line
{
    const char *label;
    int flag;
    const char *ok;
    const char *failed;
};
// Entries are kept top down, because form() checks layout positions by index and each success
// vector lines up with this order.
const Line Lines[] = {
    { "label_10", 0, "01: 复位电流校准置成功", "01: 复位电流校准设置失败" },
    { "label", 2, "02: 传感器设置成功", "02: 传感器设置失败" },
    { "label_2", 3, "03: HART信息设置成功", "03: HART信息设置失败" },
    { "label_3", 4, "04: HART消息设置成功", "04: HART消息设置失败" },
    { "label_4", 5, "05: 最终装置号设置成功", "05: 最终装置号设置失败" },
    { "label_5", 6, "06: 电压校准数据设置成功", "06: 电压校准数据设置失败" },
    { "label_6", 7, "07: 电阻校准数据设置成功", "07: 电阻校准数据设置失败" },
    { "label_7", 8, "08: 冷端温度校准设置成功", "08: 冷端温度校准设置失败" },
    { "label_8", 9, "09: 报警输出值设置成功", "09: 报警输出值设置失败" },
    { "label_9", 10, "10: 电流输出方向设置成功", "10: 电流输出方向设置失败" },
    { "label_11", 12, "11: 设备序列号设置成功", "11: 设备序列号设置失败" },
};

// Fills all fifteen bytes with value, then puts setValue at each listed index; for example,
// flagsWith(0, {0, 12}) sets only the first and last bytes to 1, which turns only the first and
// last lines into successes.
Flags flagsWith(char value, std::initializer_list<int> set = {}, char setValue = 1)
{
    Flags f(FlagCount, value);
    for (int i : set)
        f[i] = setValue;
    return f;
}
}

class TestDialogInitReport : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void lines_data();
    void lines();
    void okButtonAccepts();
};

void TestDialogInitReport::form()
{
    QWidget owner;
    const Flags flags = flagsWith(0);
    DialogInitReport d(reinterpret_cast<const uchar *>(flags.constData()), &owner);
    QCOMPARE(d.objectName(), QStringLiteral("DialogInitReport"));
    QCOMPARE(d.parent(), &owner);
    QVERIFY(d.isWindow());
    QCOMPARE(d.windowTitle(), QStringLiteral("初始值下载完成报告"));
    QVERIFY(!d.testAttribute(Qt::WA_SetWindowIcon));
    // Fixed in size: the form's 352 x 270, grown only where the fonts need more room.
    checkFixedForm<Ui::DialogInitReport>(d, QSize(352, 270));
    // QCOMPARE inside checkFixedForm returns only from that template, so form() has to stop here
    // itself once a size check has failed.
    if (QTest::currentTestFailed())
        return;

    auto *layout = d.findChild<QVBoxLayout *>("verticalLayout");
    QVERIFY(layout);
    // Eleven labels followed by the button row.
    QCOMPARE(layout->count(), 12);
    for (int i = 0; i < 11; ++i)
        QCOMPARE(layout->itemAt(i)->widget()->objectName(), QString(Lines[i].label));
    auto *row = d.findChild<QHBoxLayout *>("horizontalLayout");
    QVERIFY(row);
    QCOMPARE(layout->itemAt(11)->layout(), row);
    QCOMPARE(row->count(), 2);
    QSpacerItem *spacer = row->itemAt(0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    auto *button = d.findChild<QPushButton *>("pushButton");
    QCOMPARE(row->itemAt(1)->widget(), button);
    QCOMPARE(button->text(), QStringLiteral("确定"));
}

void TestDialogInitReport::lines_data()
{
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QVector<bool>>("success"); // per line, top down

    const QVector<bool> allFailed(11, false);
    const QVector<bool> allOk(11, true);
    QTest::newRow("all zero") << flagsWith(0) << allFailed;
    QTest::newRow("all one") << flagsWith(1) << allOk;
    // Any non-zero byte counts as success, not just 1, as the 0xFF and 0x80 rows show.
    QTest::newRow("all 0xFF") << flagsWith('\xFF') << allOk;
    QTest::newRow("any non-zero value")
        << flagsWith(0, { 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 }, '\x80') << allOk;
    // Flags that have no line change nothing in either direction.
    QTest::newRow("only unshown flags set") << flagsWith(0, { 1, 11, 13, 14 }) << allFailed;
    QTest::newRow("only unshown flags clear") << flagsWith(1, { 1, 11, 13, 14 }, 0) << allOk;
    QTest::newRow("alternate lines") << flagsWith(0, { 0, 3, 5, 7, 9, 12 },
        2) << QVector<bool> { true, false, true, false, true, false, true, false, true, false, true };
    QTest::newRow("first and last only")
        << flagsWith(0, { 0, 12 })
        << QVector<bool> { true, false, false, false, false, false, false, false, false, false, true };
}

void TestDialogInitReport::lines()
{
    QFETCH(Flags, flags);
    QFETCH(QVector<bool>, success);
    QCOMPARE(flags.size(), FlagCount);
    QWidget owner;
    DialogInitReport d(reinterpret_cast<const uchar *>(flags.constData()), &owner);
    // Overwritten after construction, so the checks below prove that the texts were set from a
    // copy taken at construction.
    flags.fill('\x55'); // nothing of the flags is kept
    for (int i = 0; i < 11; ++i) {
        auto *label = d.findChild<QLabel *>(Lines[i].label);
        QVERIFY2(label, Lines[i].label);
        const bool ok = success[i];
        QCOMPARE(label->text(), QString::fromUtf8(ok ? Lines[i].ok : Lines[i].failed));
        QCOMPARE(label->styleSheet(),
            ok ? QStringLiteral("color: rgb(0, 0, 0);") : QStringLiteral("color: rgb(255, 0, 0);"));
        // Polishing applies the style sheet to the palette, so the colour check sees the sheet's
        // colour.
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText), ok ? Black : Red);
    }
}

void TestDialogInitReport::okButtonAccepts()
{
    QWidget owner;
    const Flags flags = flagsWith(1);
    DialogInitReport d(reinterpret_cast<const uchar *>(flags.constData()), &owner);
    // The queued call runs inside exec's event loop and waits until the dialog is the active modal
    // widget before clicking, so that exec can return Accepted.
    QTimer::singleShot(0, &d, [&d] {
        QTRY_VERIFY(QApplication::activeModalWidget() == &d);
        QTest::mouseClick(d.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
}

QTEST_MAIN(TestDialogInitReport)
#include "tst_dialoginitreport.moc"
